/*
 * Checks how the ServerList picks a room server for a game kind, how long its entries stay valid,
 * and what its receiver is told. The tests fill the list directly with records from a small
 * helper, so no server or network loop is involved.
 */
#include <gtest/gtest.h>

#include "platform/framework/ServerList.h"
#include "support/EngineHarness.h"
#include "peers/FakePlazaServer.h"

namespace {

using peers::FakePlazaServer;

// The record starts from the fake plaza's defaults, and the fields that decide the choice are then
// overwritten: sort order, players online and the number at which the server counts as full.
tagGameServer entry(uint16_t id, uint16_t kind, uint16_t sort, uint32_t online, uint32_t full) {
    tagGameServer server = FakePlazaServer::server(id, kind, 9000);
    server.wSortID = sort;
    server.dwOnLineCount = online;
    server.dwFullCount = full;
    return server;
}

// The list is a singleton, and the harness is declared first so that it exists when getInstance
// runs.
class ServerListTest : public ::testing::Test {
protected:
    testing_support::EngineHarness engine;
    ServerList& list = *ServerList::getInstance();
};

TEST_F(ServerListTest, ChoosesTheFirstServerOfTheKindInSortOrderThatIsNotFull) {
    list.insertOrUpdate(entry(7, 407, 3, 0, 100));
    list.insertOrUpdate(entry(4, 407, 1, 100, 100));  // full
    list.insertOrUpdate(entry(9, 406, 0, 0, 100));
    list.insertOrUpdate(entry(6, 407, 3, 5, 100));  // same sort as 7, lower id
    // Server 4 has the lowest sort number but is full with 100 of 100. Servers 6 and 7 share sort
    // 3, so the lower id wins although 6 was inserted last and has more players.
    EXPECT_EQ(list.chooseServerForKind(407)->GetServerID(), 6);
    EXPECT_EQ(list.chooseServerForKind(406)->GetServerID(), 9);
    EXPECT_EQ(list.chooseServerForKind(405), nullptr);
    list.remove(6);
    list.remove(7);
    EXPECT_EQ(list.chooseServerForKind(407)->GetServerID(), 4) << "all full: the first of them";
}

// Callers may hold a GameServerItem pointer across updates and removal, so an update must not
// replace the object and a removal must not free it at once.
TEST_F(ServerListTest, AnUpdateRewritesTheEntryInPlaceAndARemovedEntryStaysValid) {
    GameServerItem* held = list.insertOrUpdate(entry(2, 407, 0, 0, 0));
    tagGameServer changed = entry(2, 407, 0, 0, 0);
    changed.wServerType = GameServerItem::kPrivateRoomType;
    EXPECT_EQ(list.insertOrUpdate(changed), held);
    EXPECT_TRUE(held->IsPrivateRoom());
    EXPECT_EQ(list.servers().size(), 1u);
    list.remove(2);
    EXPECT_EQ(list.SearchGameServer(2), nullptr);
    EXPECT_EQ(held->GetServerID(), 2) << "a retired entry is still readable";
    list.insertOrUpdate(entry(2, 407, 0, 0, 0));
    EXPECT_NE(list.SearchGameServer(2), nullptr);
}

TEST_F(ServerListTest, TheOneReceiverHearsInsertsUpdatesDeletesAndTheFinish) {
    struct Receiver : IServerListDataSink {
        std::vector<std::string> heard;
        void OnGameItemInsert(GameServerItem* item) override {
            heard.push_back("insert " + std::to_string(item->GetServerID()));
        }
        void OnGameItemUpdate(GameServerItem* item) override {
            heard.push_back("update " + std::to_string(item->GetServerID()));
        }
        void OnGameItemDelete(GameServerItem* item) override {
            heard.push_back("delete " + std::to_string(item->GetServerID()));
        }
        void OnGameItemFinish() override { heard.push_back("finish"); }
    } first, second;
    // From here the first receiver hears the insert. After the switch it hears nothing more, and
    // the second gets the rest, including an update whose values did not change.
    list.setSink(&first);
    list.insertOrUpdate(entry(1, 407, 0, 0, 0));
    list.setSink(&second);  // replaces the first
    list.insertOrUpdate(entry(1, 407, 0, 0, 0));
    list.remove(1);
    list.finishList();
    EXPECT_EQ(first.heard, std::vector<std::string>{"insert 1"});
    EXPECT_EQ(second.heard, (std::vector<std::string>{"update 1", "delete 1", "finish"}));
}

}  // namespace
