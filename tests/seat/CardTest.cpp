// The card sprite and the weave-action records the seats apply. ("+field" reads a field of a
// packed record by value: gtest binds references, which a packed field cannot take.)
#include "seat/SeatTestWorld.h"
#include "seat/WeaveActionRecords.h"

namespace seattest {
namespace {

// The code and the picture are independent: a new card knows what it is but has no image name and
// therefore no size, while the tree dump can already identify it.
TEST(CardSprite, CarriesItsCodeAndShowsNoFaceUntilGivenOne) {
    testing_support::EngineHarness harness;
    Card* card = Card::create(0x15);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->m_cbCardData, 0x15);
    EXPECT_EQ(card->getPictureName(), "");
    EXPECT_EQ(card->getContentSize(), engine::Size());
    EXPECT_NE(testing_support::dumpTree(card).find("card=0x15"), std::string::npos);
}

TEST(WeaveActionRecords, AreReadFieldByFieldAndOnlyAtTheirExactSize) {
    // Fields follow each other without padding, low byte first: 0x34, 0x12 reads as 0x1234.
    const std::vector<uint8_t> tiBody = {0x02, 0x00, 0x15, 0x03, 0x34, 0x12, 0x01, 0x01};
    CMD_S_UserTiCard ti;
    ASSERT_TRUE(readUserTiCard(tiBody.data(), tiBody.size(), ti));
    EXPECT_EQ(+ti.wActionUser, 2);
    EXPECT_EQ(ti.cbActionCard, 0x15);
    EXPECT_EQ(ti.cbRemoveCount, 3);
    EXPECT_EQ(+ti.wActionExtra, 0x1234);
    EXPECT_EQ(ti.cbTurnFlag, 1);
    EXPECT_EQ(ti.isHaveTwo, 1);

    // The four-byte operate code starts at offset 3, so it has to be assembled from bytes 00 00 01
    // 00.
    const std::vector<uint8_t> weiBody = {0x01, 0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF};
    CMD_S_UserWeiCard wei;
    ASSERT_TRUE(readUserWeiCard(weiBody.data(), weiBody.size(), wei));
    EXPECT_EQ(+wei.wActionUser, 1);
    EXPECT_EQ(+wei.wActionOperate, 0x10000u) << "a kan, at an odd offset";
    EXPECT_EQ(+wei.wActionExtra, 0xFFFF);

    // The rows of three cards start at offset 4. The third row is sent as zeros even when the
    // count is 2, which keeps the record at 15 bytes.
    const std::vector<uint8_t> chiBody = {0x00, 0x00, 0x02, 0x02, 0x02, 0x07, 0x0A, 0x12,
                                          0x02, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00};
    CMD_S_UserChiCard chi;
    ASSERT_TRUE(readUserChiCard(chiBody.data(), chiBody.size(), chi));
    EXPECT_EQ(chi.cbChiCount, 2);
    EXPECT_EQ(chi.cbChiCardData[0][2], 0x0A);
    EXPECT_EQ(chi.cbChiCardData[1][0], 0x12);
    EXPECT_EQ(+chi.wActionExtra, 5);

    const std::vector<uint8_t> paoBody = {0x00, 0x00, 0x11, 0x03, 0x00, 0x00};
    CMD_S_UserPaoCard pao;
    ASSERT_TRUE(readUserPaoCard(paoBody.data(), paoBody.size(), pao));
    EXPECT_EQ(pao.cbActionCard, 0x11);
    EXPECT_EQ(pao.cbRemoveCount, 3);

    // One byte short or long: refused, the record kept as it was.
    CMD_S_UserTiCard kept = ti;
    EXPECT_FALSE(readUserTiCard(tiBody.data(), 7, kept));
    std::vector<uint8_t> longer = tiBody;
    longer.push_back(0);
    EXPECT_FALSE(readUserTiCard(longer.data(), longer.size(), kept));
    EXPECT_EQ(kept.cbActionCard, 0x15);
    // The stated size is 10 but nine bytes exist, so the size must be refused before anything is
    // read.
    EXPECT_FALSE(readUserWeiCard(weiBody.data(), 10, wei));
    // The size is right here; the null pointer alone must cause the refusal.
    EXPECT_FALSE(readUserChiCard(nullptr, 15, chi));
    EXPECT_FALSE(readUserPaoCard(paoBody.data(), 5, pao));
}

}  // namespace
}  // namespace seattest
