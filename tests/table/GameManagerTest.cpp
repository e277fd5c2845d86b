// The game manager and the table's visits: the same table shown in a fresh scene for every
// seat, the notice banner moved onto it, the resets of each entry and exit.

#include "platform/engine/AudioPlayer.h"
#include "platform/framework/GameDescription.h"
#include "platform/framework/LoadingOverlay.h"
#include "table/ZKSetScence.h"
#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;

TEST_F(TableFixture, SeatingShowsTheOneTableInAFreshSceneEachTime) {
    ZKMJGameScence* built = manager->getTable();
    // The spinner of the room connect blocks every touch until the table takes it away.
    LoadingOverlay::getInstance()->show();
    seatPlayers();
    EXPECT_FALSE(LoadingOverlay::getInstance()->isShown());
    const engine::RefPtr<engine::Scene> first(engine::Director::getInstance()->getRunningScene());
    EXPECT_EQ(built->getParent(), first.get());
    EXPECT_EQ(NoticeMsg::getInstance()->getParent(), built);
    EXPECT_EQ(NoticeMsg::getInstance()->getLocalZOrder(), 1000);
    EXPECT_EQ(lobby.hidden, 1);
    EXPECT_EQ(built->getTag(), ZKMJGameScence::kTableTag);
    EXPECT_EQ(built->m_isFirstGame, 1);
    EXPECT_EQ(server.countOf(100, 1), 1u) << "the game is reported ready once";

    // Back to the lobby and into a second room: the same object, a new scene, entered again.
    built->ExitGame();
    run(2);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->getName(), "lobbyRoot");
    EXPECT_EQ(built->m_isFirstGame, 0);
    seatPlayers();
    engine::Scene* second = engine::Director::getInstance()->getRunningScene();
    EXPECT_NE(second, first.get());
    EXPECT_EQ(manager->getTable(), built);
    EXPECT_EQ(built->getParent(), second);
    EXPECT_EQ(NoticeMsg::getInstance()->getParent(), built);
    EXPECT_EQ(built->m_isFirstGame, 1);
    EXPECT_EQ(lobby.hidden, 2);
}

TEST_F(TableFixture, AnotherKindGetsNoTableAndKeepsTheLobbyOnScreen) {
    engine::Scene* lobbyScene = engine::Director::getInstance()->getRunningScene();
    EXPECT_EQ(manager->CreateGame(406), nullptr);
    run(2);
    EXPECT_EQ(lobby.hidden, 0) << "the lobby stays: nothing would replace it";
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), lobbyScene);
    engine::Node* back = ui::XmlLayout::find(NoticeMsg::getInstance(), "TopNoticeMsgBack");
    auto* message = ui::XmlLayout::find<ui::Text>(NoticeMsg::getInstance(), "TopMsg");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(message->getString(), ui::scriptText(ZKGameManager::kNoTableTextKey));
    EXPECT_FALSE(message->getString().empty());
}

TEST_F(TableFixture, ATableThatCouldNotBeBuiltRefusesTheSeatWithAWord) {
    manager->release();
    manager = nullptr;
    BrokenAsset broken("kv_game_res/GameScene.json");
    manager = new ZKGameManager();
    manager->setLobbyHooks(&lobby);
    EXPECT_EQ(manager->getTable(), nullptr);
    engine::Scene* lobbyScene = engine::Director::getInstance()->getRunningScene();
    EXPECT_EQ(manager->CreateGame(ZKGameManager::kGameKind), nullptr);
    run(2);
    EXPECT_EQ(lobby.hidden, 0);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), lobbyScene);
    auto* message = ui::XmlLayout::find<ui::Text>(NoticeMsg::getInstance(), "TopMsg");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getString(), ui::scriptText(ZKGameManager::kNoTableTextKey));
}

TEST_F(TableFixture, TheGameDescriptionIsRecordedOnlyForThisGame) {
    GameDescription::getInstance()->setGameDescription(1, 4, 7, "Other");
    manager->loadGameBaseData(406);
    EXPECT_EQ(GameDescription::getInstance()->GetKindID(), 1);
    manager->loadGameBaseData(407);
    EXPECT_EQ(GameDescription::getInstance()->GetKindID(), 407);
    EXPECT_EQ(GameDescription::getInstance()->GetPlayerCount(), 3);
    EXPECT_EQ(GameDescription::getInstance()->GetGameVersion(), 0x06060003u);
    EXPECT_EQ(GameDescription::getInstance()->GetGameName(), "Game");
}

TEST_F(TableFixture, BuildingTheTableStoresTheDefaultSettings) {
    // A fresh data folder: the table's settings layer wrote the defaults when it was made.
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    EXPECT_FLOAT_EQ(store->getFloat("Music", -1.0f), 1.0f);
    EXPECT_FLOAT_EQ(store->getFloat("Effect", -1.0f), 1.0f);
    EXPECT_EQ(store->getInt("mandarin", -1), 1);
    auto* layer = dynamic_cast<ZKSetScence*>(table().getChildByTag(ZKMJGameScence::kSettingsTag));
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(TableFixture, EnteringTheTableFadesInStartsTheMusicAndEmptiesLeftovers) {
    seatPlayers();
    engine::Node* fade = table().getChildByTag(ZKMJGameScence::kFadeLayerTag);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(engine::AudioPlayer::getInstance()->musicFile(), "sound/background.mp3");
    runFor(1.1);
    EXPECT_EQ(table().getChildByTag(ZKMJGameScence::kFadeLayerTag), nullptr);
    // Every seat's head address came with the individual answers: the head poll is done.
    EXPECT_FALSE(table().isScheduled(ZKMJGameScence::kHeadScheduleKey));

    // A summary left from the last visit goes when the table is shown again.
    engine::Node* leftover = engine::Node::create();
    table().addChild(leftover, 0, ZKMJGameScence::kMatchSummaryTag);
    table().m_pUpdateData[0] = 9;
    table().ExitGame();
    run(2);
    EXPECT_EQ(table().getChildByTag(ZKMJGameScence::kMatchSummaryTag), nullptr);
    for (int view = 0; view < 3; ++view) {
        EXPECT_EQ(seat(view).getUserItem(), nullptr) << "view " << view;
    }
    seatPlayers();
    EXPECT_EQ(table().m_pUpdateData[0], 0);
    EXPECT_EQ(seat(1).GetUserID(), 1002u);
}

}  // namespace
