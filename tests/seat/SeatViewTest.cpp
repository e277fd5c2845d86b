// The seat view as the table builds it, binds users to it and resets it.
#include <functional>

#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "seat/SeatTestWorld.h"
#include "seat/WeaveActionRecords.h"

namespace seattest {
namespace {

using SeatView = SeatFixture;

// A null node counts as hidden, so EXPECT_FALSE(shown(x)) also passes for a widget that was never
// found. Tests that must tell the two apart assert the pointer first, as the one below does for
// the head node.
bool shown(const engine::Node* node) {
    return node != nullptr && node->isVisible();
}

TEST_F(SeatView, ASeatMadeWithTheTableShowsNothingAndKeepsItsTemplates) {
    for (int i = 0; i < 3; ++i) {
        ZKMJPlayer& view = seat(i);
        SCOPED_TRACE(i);
        ASSERT_NE(view.m_pHeadNode, nullptr);
        EXPECT_FALSE(shown(view.m_pHeadNode));
        EXPECT_FALSE(shown(view.m_pSeatNode->getChildByName("bg")));
        EXPECT_FALSE(shown(view.m_pFoulNode));
        EXPECT_FALSE(shown(view.m_pWeaveNode));
        EXPECT_FALSE(shown(view.m_pHeadNode->getChildByName("imgFangzhu")));
        EXPECT_FALSE(shown(view.m_pDangdiImg));
        EXPECT_FALSE(shown(view.m_pPlayerInfoBg));
        EXPECT_FALSE(shown(view.m_pVoiceBg));
        // VoiceTest works out the place of the time text from this size: it uses the width of 150
        // for x and half of the height, 33.5, for y.
        EXPECT_EQ(view.m_pVoiceBg->getContentSize(), engine::Size(150, 67));
        // The templates live on outside the tree; a column shows only its touch area.
        ASSERT_TRUE(view.m_pWeaveItem);
        ASSERT_TRUE(view.m_pFoulItem);
        // No parent, and no child of that name under the seat node, means that the templates were
        // detached and not merely hidden.
        EXPECT_EQ(view.m_pWeaveItem->getParent(), nullptr);
        EXPECT_EQ(view.m_pSeatNode->getChildByName("wearItem"), nullptr);
        EXPECT_EQ(view.m_pSeatNode->getChildByName("foulItem"), nullptr);
        for (engine::Node* child : view.m_pWeaveItem->getChildren()) {
            EXPECT_EQ(child->isVisible(), child->getName() == "btnCheck") << child->getName();
        }
    }
    EXPECT_FALSE(shown(local().m_pHandNode));
    EXPECT_EQ(seat(1).m_pHandNode, nullptr) << "only the local seat holds a hand";
}

// The expected values derive from one another: the frame's width less 10 gives 86 - 10 = 76, and
// half of that is m_fOrgPosX, 38. The base height is a quarter of the card plus the strip, 116 / 4
// + 40 = 69, so other art for either changes these numbers.
TEST_F(SeatView, HandGeometryComesFromTheNormalCardFrameAndTheSeatBackground) {
    // "b_card1.png" is 86 x 116 and the local seat's "bg" strip 40 high.
    EXPECT_FLOAT_EQ(local().m_CardSize.width, 76.0f);
    EXPECT_FLOAT_EQ(local().m_CardSize.height, 116.0f);
    EXPECT_FLOAT_EQ(local().m_fLayerHeight, static_cast<float>(116.0 * 7.0 / 12.0));
    EXPECT_FLOAT_EQ(local().m_fOrgPosX, 38.0f);
    EXPECT_FLOAT_EQ(local().m_fBasePosY, 116.0f / 4 + 40.0f);
}

// PlayerLeave is called twice for the same seated user, with the table's reconnecting flag as the
// difference, so the first call has to leave everything in place for the second to clear.
TEST_F(SeatView, EnteringShowsTheSeatAndLeavingEmptiesItUnlessTheRoomReconnects) {
    sitDown(1, SeatUser(7, 1).named("lefty"));
    ZKMJPlayer& view = seat(1);
    EXPECT_TRUE(shown(view.m_pHeadNode));
    EXPECT_TRUE(shown(view.m_pSeatNode->getChildByName("bg")));
    EXPECT_TRUE(shown(view.m_pFoulNode));
    EXPECT_TRUE(shown(view.m_pWeaveNode));
    EXPECT_EQ(view.m_pNameTxt->getString(), "lefty");

    view.m_cbWeaveCount = 2;
    table->reconnecting = true;
    view.PlayerLeave();
    EXPECT_TRUE(shown(view.m_pHeadNode)) << "a reconnect keeps the seat on screen";
    EXPECT_EQ(view.m_cbWeaveCount, 2);
    EXPECT_EQ(view.m_pNameTxt->getString(), "lefty");

    table->reconnecting = false;
    view.PlayerLeave();
    EXPECT_FALSE(shown(view.m_pHeadNode));
    EXPECT_FALSE(shown(view.m_pSeatNode->getChildByName("bg")));
    EXPECT_EQ(view.m_cbWeaveCount, 0);
}

TEST_F(SeatView, UserStatusDrivesTheReadyAndOfflineMarks) {
    engine::RefPtr<IClientUserItem> user = sitDown(2, SeatUser(9, 2));
    ZKMJPlayer& view = seat(2);
    // A row's marks are those expected after its status is applied to the state the row before it
    // left, so the rows cannot be reordered. Offline, for example, shows both marks in the third
    // row but the offline mark alone in the fifth, because playing has cleared the ready mark
    // between them.
    struct Step {
        uint8_t status;
        bool ready;
        bool offline;
    };
    // Look-on changes nothing; offline after ready shows both until playing or a reset.
    const Step steps[] = {{US_READY, true, false},   {US_LOOKON, true, false},
                          {US_OFFLINE, true, true},  {US_PLAYING, false, false},
                          {US_OFFLINE, false, true}, {US_READY, true, false}};
    for (const Step& step : steps) {
        user->GetUserInfo()->cbUserStatus = step.status;
        view.upPlayerState();
        // The cast makes a failure print the status as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(shown(view.m_pReadySp), step.ready) << int(step.status);
        EXPECT_EQ(shown(view.m_pLeaveImg), step.offline) << int(step.status);
    }
    table->reconnecting = true;
    // Playing cleared the ready mark in the fourth step, so a mark that is still there shows that
    // the call was skipped, not that the status has no effect.
    user->GetUserInfo()->cbUserStatus = US_PLAYING;
    view.upPlayerState();
    EXPECT_TRUE(shown(view.m_pReadySp)) << "nothing changes while the room reconnects";
}

TEST_F(SeatView, DefaultStateClearsWeavesHandDragAndBubbleThenRefreshesTheMarks) {
    sitDown(0, SeatUser(1, 0).withStatus(US_READY));
    table->prepareGameStart();
    setHand({small(1), small(2), small(3), big(4), big(5)});
    local().resetHandCards();
    for (int i = 0; i < 7; ++i) {
        local().m_WeaveItemArray[i].dwWeaveKind = 0x20;
        local().m_WeaveItemArray[i].cbCardCount = 3;
    }
    local().m_cbWeaveCount = 7;
    // The row has to be drawn first, otherwise the zero child count after the reset would prove
    // nothing.
    local().updateShowWeaveCards(false, false);
    harness.touchDown(world(local().m_HandCards[0]->getPosition()));
    ASSERT_NE(local().m_pTouchCard, nullptr);
    local().playVoiceAction(3.0f);
    ASSERT_TRUE(shown(local().m_pVoiceBg));

    local().defaultState(0);
    EXPECT_EQ(local().m_cbWeaveCount, 0);
    EXPECT_EQ(local().m_pWeaveNode->getChildrenCount(), 0u);
    EXPECT_EQ(local().m_HandCards.size(), 0u);
    EXPECT_EQ(local().m_pHandNode->getChildrenCount(), 0u);
    for (uint8_t count : local().m_cbCardIndex) {
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(local().m_pTouchCard, nullptr);
    EXPECT_FALSE(shown(local().m_pVoiceBg));
    EXPECT_EQ(local().m_bVoicePlaying, 0);
    EXPECT_TRUE(shown(local().m_pReadySp)) << "ends by showing the user's status again";
    // Lifts the finger that has been down since before the reset, now that no card is held.
    harness.touchUp(world({0, 0}));
}

// Unlike defaultState, which takes the weave count and the card counts to 0, recoverGame has to
// keep both and drop the flags and the running picture.
TEST_F(SeatView, RecoverKeepsWeavesAndHandCountsAndDropsFlagsAndEffects) {
    local().m_cbWeaveCount = 2;
    local().m_cbCardIndex[3] = 2;
    local().m_bHandLocked = 1;
    local().m_bTouching = 1;
    local().m_bOperateWait = 1;
    local().showAnimation("kv_game_res/peng.png");
    local().recoverGame();
    EXPECT_EQ(local().m_cbWeaveCount, 2);
    EXPECT_EQ(local().m_cbCardIndex[3], 2);
    EXPECT_EQ(local().m_bHandLocked, 0);
    EXPECT_EQ(local().m_bTouching, 0);
    EXPECT_EQ(local().m_bOperateWait, 0);
    EXPECT_FALSE(shown(local().m_pAnimationSp));
}

// A stand-in scene may lack any widget: the seat checks each one before it uses it.
TEST_F(SeatView, APanelWithoutItsWidgetsIsSafeForEveryOperation) {
    engine::RefPtr<engine::Node> bare(engine::Node::create());
    engine::RefPtr<engine::Node> headOnly(engine::Node::create());
    headOnly->addChild(engine::Sprite::create(), 0, "headEmpty");
    harness.scene()->addChild(bare.get());
    harness.scene()->addChild(headOnly.get());
    // Six of the 21 places are written and the language zeroes the other 15, so startGame meets a
    // zero byte between cards as well as a run of them at the end.
    uint8_t cards[21] = {small(1), small(2), 0x00, big(3), big(3), big(3)};
    // The three messages name chair 0, the chair of the user bound in the loop. A message for
    // another chair changes nothing and would test nothing here.
    const CMD_S_UserPaoCard pao{0, small(1), 3, 0};
    const CMD_S_UserWeiCard wei{0, small(2), 0x04, 0};
    const CMD_S_UserChiCard chi{0, small(3), 1, {{small(3), small(4), small(5)}}, 0};
    // The operations run in this order on one view, so a later one meets the state that the
    // earlier ones left, such as whatever weaves the messages added before the redraw.
    const std::vector<std::function<void(ZKMJPlayer&)>> operations = {
        [](ZKMJPlayer& v) { v.defaultState(0); },
        [](ZKMJPlayer& v) { v.cleanDeskInfo(); },
        [](ZKMJPlayer& v) { v.setFreeInfo(); },
        [](ZKMJPlayer& v) { v.recoverGame(); },
        [](ZKMJPlayer& v) {
            v.PlayerEnter();
            v.upPlayerInfo();
            v.upPlayerState();
            v.PlayerLeave();
        },
        [](ZKMJPlayer& v) { v.playVoiceAction(2.0f); },
        [](ZKMJPlayer& v) {
            v.showAnimation("kv_game_res/hu.png");
            v.showDangDi();
            v.showDianPao();
        },
        [](ZKMJPlayer& v) {
            v.setScoreValue(5);
            v.setTotalScore(3);
            v.setBanker(true, 0);
        },
        [](ZKMJPlayer& v) {
            v.showFangzhu();
            v.setLeaveImg(true);
            v.showHeadInfo(nullptr);
        },
        [&](ZKMJPlayer& v) {
            v.startGame(cards, table.get(), 21, {0, 0});
        },
        [](ZKMJPlayer& v) {
            v.addFoulCard(small(4));
            v.showFoulCards();
            v.showHideCard(small(1), true);
        },
        [&](ZKMJPlayer& v) {
            v.setPaoCardResoult(&pao);
            v.setWeiCardResoult(&wei, true, false);
        },
        [&](ZKMJPlayer& v) {
            v.setChiCardResoult(&chi);
            v.updateShowWeaveCards(true, true);
        },
        [](ZKMJPlayer& v) {
            v.resetHandCards();
            v.updateHandCard({indexOf(small(1))});
        },
    };
    engine::RefPtr<IClientUserItem> user =
        makeUser(SeatUser(3, 0).withHead("http://127.0.0.1:9/h/0"));
    // The cast is needed: a range-for over a braced list deduces one element type, and a plain
    // nullptr is not of type Node*.
    for (engine::Node* panel : {bare.get(), headOnly.get(), static_cast<engine::Node*>(nullptr)}) {
        ZKMJPlayer view(0, panel, 0);
        view.m_pGameScence = table.get();
        view.setUserItem(user.get());
        for (const auto& operation : operations) {
            operation(view);
        }
        // Lets the two-second bubble and the pictures run out while the view still exists; it is
        // destroyed at the end of this round.
        harness.advance(3.0);
    }
}

TEST_F(SeatView, TheHeadButtonReachesTheTableSetAfterConstruction) {
    sitDown(1, SeatUser(42, 1).named("x"));
    auto* head = ui::findChild<ui::Button>(seat(1).m_pHeadNode, "head_btn");
    ASSERT_NE(head, nullptr);
    harness.tap(head->convertToWorldSpace({50, 50}));
    EXPECT_TRUE(shown(seat(1).m_pPlayerInfoBg));
    EXPECT_EQ(table->queries, 1) << "the popup asks the table for fresh player information";
}

}  // namespace
}  // namespace seattest
