/*
 * Checks that a singleton's pointer follows its object's lifetime, whether the object is
 * constructed directly, made by getInstance() or derived from the singleton base.
 */
#include "common/FvSingleton.h"

#include <gtest/gtest.h>

namespace {

struct Service : FvSingleton<Service> {
    int value = 7;
};

struct ManagerBase : FvSingletonBase<ManagerBase> {
    virtual ~ManagerBase() = default;
    virtual int kind() const = 0;
};

struct Manager : ManagerBase {
    int kind() const override { return 407; }
};

TEST(FvSingletonTest, ConstructorPublishesAndDestructorClears) {
    EXPECT_EQ(Service::pInstance(), nullptr);
    {
        Service s;
        EXPECT_EQ(Service::pInstance(), &s);
    }
    EXPECT_EQ(Service::pInstance(), nullptr);
}

TEST(FvSingletonTest, GetInstanceMakesOneOnFirstUse) {
    Service* made = Service::getInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Service::getInstance(), made);
    EXPECT_EQ(made->value, 7);
    // The test deletes what getInstance() made: left alive, it would stay published and fail the
    // null check that opens the first test in a later repeat.
    delete made;
    EXPECT_EQ(Service::pInstance(), nullptr);
}

TEST(FvSingletonTest, BaseReachesTheDerivedObject) {
    EXPECT_EQ(ManagerBase::pInstance(), nullptr);
    Manager m;
    ASSERT_EQ(ManagerBase::pInstance(), &m);
    EXPECT_EQ(ManagerBase::pInstance()->kind(), 407);
}

}  // namespace
