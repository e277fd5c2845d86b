// The end of one game at the table: the winner and the hu card at once, the xing cards
// revealed one every 2 s, the other hands and the undrawn cards laid open, and, 6 s after
// them, the game result with its ready and share callbacks and the 8 s automatic ready.
//
// The steps belong to the game's ending phase (GameLifeCycle): a deal, a status record or a
// second game end that comes meanwhile ends the phase, and its steps with it. Each step owns
// what it needs of the record (a shared copy), so the last one to go frees it.

#include <algorithm>
#include <limits>

#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/AudioPlayer.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "rules/CGameLogic.h"
#include "seat/WinLayer.h"
#include "seat/ZKMJPlayer.h"
#include "services/MissionWeiXin.h"
#include "table/RoomRequests.h"
#include "table/ZKMJGameScence.h"

namespace {

// The steps overlap on one timeline that starts with the message. With three xing cards, a local
// winner's hand opens at 1.5 s, the reveals start at 2, 4 and 6 s, the undrawn cards come at 6 + 3
// = 9 s, the result at 15 s, and its automatic ready at 23 s. Without xing cards the last three
// fall at 3, 9 and 17 s.
constexpr double kHandStepDelay = 1.5;
constexpr double kXingInterval = 2.0;
constexpr double kXingFlightSeconds = 0.6;
constexpr double kLeftCardsAfterXing = 3.0;
constexpr double kResultAfterLeftCards = 6.0;
constexpr double kAutoReadyDelay = 8.0;
constexpr engine::Color3B kRevealedXingColour{112, 112, 112};
constexpr uint8_t kMaxCopiesOfACard = 4;
constexpr const char* kScreenshotFile = "screenshot.png";

CGameLogic& logic() { return *CGameLogic::getInstance(); }

// The frame of an undrawn card in the left-card row: "s1.png" to "s10.png", "b1.png" to
// "b10.png".
std::string leftCardFrame(uint8_t card) {
    // Indexes 0 to 9 give the s frames and the higher ones the b frames, both counted from 1:
    // index 9 becomes "s10.png", index 10 "b1.png" and index 19 "b10.png".
    const int index = logic().SwitchToCardIndex(card);
    std::string frame(1, index < 10 ? 's' : 'b');
    return frame.append(std::to_string(index < 10 ? index + 1 : index - 9)).append(".png");
}

// Sums are kept in 64 bits and narrowed here. A value out of range sticks at the limit instead of
// wrapping to the other sign: 3,000,000,000 becomes 2,147,483,647.
int32_t saturated(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A game end's chair may be one no seat has (the record is shown as far as it can be).
int32_t scoreOfChair(const CMD_S_GameEnd& end, unsigned chair) {
    return game_records::isChair(chair) ? end.lScore[chair] : 0;
}

// The whole value is compared, not single bits. A kind without a case of its own, such as
// kHuSanLongWuKan, gets the general hu picture.
const char* huPictureOf(uint32_t kind) {
    switch (kind) {
        case game_cmd::kHuZimo: return "kv_game_res/zimo.png";
        case game_cmd::kHuTianHu: return "kv_game_res/tianhu.png";
        case game_cmd::kHuDiHu: return "kv_game_res/dihu.png";
        default: return "kv_game_res/hu.png";
    }
}

// A fresh column copy shows whatever the template shows, so all four slots are hidden first and
// showCardImage turns on just the slots in use. A short group then leaves its remaining slots
// blank.
void hideAllCardImages(engine::Node* column) {
    for (int i = 0; i < 4; ++i) {
        if (engine::Node* image = ui::childByName(column, "card_" + std::to_string(i))) {
            image->setVisible(false);
        }
    }
}

// Takes a card index, not a card value, so callers holding a card convert it with
// SwitchToCardIndex first. A slot the column lacks is skipped.
void showCardImage(engine::Node* column, int slot, uint8_t index) {
    if (auto* image = ui::findChild<ui::ImageView>(column, "card_" + std::to_string(slot))) {
        image->loadTexture(logic().getCardNameByIndex(index, CARD_SIZE_SMALL), ui::ImageSource::Frame);
        image->setVisible(true);
    }
}

}  // namespace

// The message -------------------------------------------------------------------------------

void ZKMJGameScence::OnSubGameEnd(void* data, int size) {
    auto end = std::make_shared<CMD_S_GameEnd>();
    if (!game_records::read(data, size, *end)) {
        return;
    }
    ZK_LOGD("OnSubGameEnd");
    // Nothing of the finished game may still go out or land, and a game end that comes again
    // starts its own chain over this one.
    // Ending the game's phase has hidden the operate panel, the chi choice and the timer.
    moveLife(GameLifeCycle::Event::GameEnd);
    setGameState(kStateEnded);
    m_pSelfPlayer->removeHideCard();
    m_bLuoSelect = 0;
    showHuCard(*end);
    showWinnerAndVoices(*end);
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->updateShowWeaveCards(true, true);
    }
    std::vector<uint8_t> xingCards;
    std::vector<int32_t> xingValues;
    for (std::size_t i = 0; i < CMD_S_GameEnd::kMaxXingCards && end->cbXingCards[i] != 0; ++i) {
        xingCards.push_back(end->cbXingCards[i]);
        xingValues.push_back(end->lXingValues[i]);
    }
    if (end->wHuUser != game_cmd::kNoChair && isLocalChair(end->wHuUser)) {
        std::vector<tagWeaveItem> weaves(end->WeaveItems, end->WeaveItems + end->cbWeaveCount);
        m_kLife.after(kHandStepDelay, 0, [this, weaves] {
            m_pSelfPlayer->showHuHandCards(weaves);
            m_bOutCardData = 0;
            updateCardInfoCard(false);
        });
    }
    const float lastReveal = showFanxing(xingCards, xingValues, static_cast<int>(xingCards.size()),
                                         end->wHuUser);
    showAllHandCards(*end);
    const double leftCardsAt = lastReveal + kLeftCardsAfterXing;
    m_kLife.after(leftCardsAt, 0, [this, end, xingCards] { showLeftCards(*end, xingCards); });
    m_kLife.after(leftCardsAt + kResultAfterLeftCards, 0,
                  [this, end, xingCards, xingValues] { showWinLayer(end, xingCards, xingValues); });
    m_bOutCardData = end->cbHuCard;
    m_vecGameScores.push_back({end->lScore[0], end->lScore[1], end->lScore[2]});
    ZK_LOGD("GameEnd");
}

void ZKMJGameScence::showHuCard(const CMD_S_GameEnd& end) {
    // Card 0 means there is no winning card, so neither the big card nor the local hand is
    // touched.
    if (end.cbHuCard == 0) {
        return;
    }
    if (auto* bigCard = cardInfoChild<ui::ImageView>("bigCard")) {
        bigCard->loadTexture(largeFaceOf(end.cbHuCard), ui::ImageSource::Frame);
        bigCard->setVisible(true);
    }
    if (isLocalChair(end.wHuUser)) {
        // The winning card joins the local hand, never beyond the copies the deck has.
        uint8_t& count = m_pSelfPlayer->m_cbCardIndex[logic().SwitchToCardIndex(end.cbHuCard)];
        // The sum is formed as an int and capped before it goes back into the byte: a count of 3
        // becomes 4, and a count of 4 stays 4.
        count = static_cast<uint8_t>(std::min<int>(count + 1, kMaxCopiesOfACard));
    }
}

// A seat without a user is passed over even if its chair number matches. The result is null when
// nobody sits on the chair, so callers must test it.
ZKMJPlayer* ZKMJGameScence::seatHoldingChair(int chair) const {
    for (ZKMJPlayer* seat : m_pPlayers) {
        if (seat->getUserItem() != nullptr && seat->GetChairID() == chair) {
            return seat;
        }
    }
    return nullptr;
}

void ZKMJGameScence::showWinnerAndVoices(const CMD_S_GameEnd& end) {
    ZKMJPlayer* winner = seatHoldingChair(end.wHuUser);
    if (winner != nullptr) {
        winner->showAnimation(huPictureOf(end.dwHuKind));
    }
    if (game_records::isChair(end.wDianPaoUser)) {
        getPlayerByChairID(end.wDianPaoUser)->showAnimation("kv_game_res/fangPao.png");
    }
    if (end.wHuUser == game_cmd::kNoChair) {
        m_pSelfPlayer->showAnimation("kv_game_res/huangz_text.png");
    } else if (isLocalChair(end.wDianPaoUser)) {
        engine::AudioPlayer::getInstance()->playEffect(getSoundName() + "dianpao.mp3", false, 1.0f,
                                                       0.0f, 1.0f);
    } else if (winner != nullptr) {
        winner->playSound(end.dwHuKind, true);
    }
}

// The xing cards ------------------------------------------------------------------------------

float ZKMJGameScence::showFanxing(const std::vector<uint8_t>& cards,
                                  const std::vector<int32_t>& values, int count, int winnerChair) {
    count = std::clamp(count, 0, static_cast<int>(std::min(cards.size(), values.size())));
    if (count == 0) {
        return 0.0f;
    }
    if (winnerChair != game_cmd::kNoChair) {
        m_kLife.after(kXingInterval, 0, [this, winnerChair] {
            if (ZKMJPlayer* winner = seatHoldingChair(winnerChair)) {
                winner->showAnimation("kv_game_res/fanxing.png");
            }
        });
    }
    double at = 0.0;
    int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        at += kXingInterval;
        total += values[static_cast<std::size_t>(i)];
        const uint8_t card = cards[static_cast<std::size_t>(i)];
        m_kLife.after(at, 0, [this, card, total, i] { showOnceFanXing(card, total, i); });
    }
    return static_cast<float>(at);
}

void ZKMJGameScence::showOnceFanXing(uint8_t card, int64_t runningTotal, int) {
    auto* bigCard = cardInfoChild<ui::ImageView>("bigCard");
    if (bigCard == nullptr) {
        return;
    }
    bigCard->setVisible(false);
    auto* back = cardInfoChild<ui::ImageView>("bigCardBack");
    if (back == nullptr) {
        return;
    }
    ui::Widget* flying = back->clone();
    if (flying == nullptr) {
        return;
    }
    m_pCardInfo->addChild(flying, back->getLocalZOrder());
    m_kLife.own(flying);
    flying->setPosition(back->getPosition());
    flying->runAction(engine::Sequence::create(
        {engine::MoveTo::create(kXingFlightSeconds, bigCard->getPosition()),
         engine::CallFunction::create([this, bigCard, card] {
             bigCard->setVisible(true);
             m_bOutCardData = card;
             bigCard->loadTexture(largeFaceOf(card), ui::ImageSource::Frame);
         }),
         engine::CallFunction::create([this, runningTotal] {
             setRootText("textFanxing",
                         std::to_string(runningTotal) + " " + ui::scriptText("XingChater"));
         }),
         // Last: removing the clone ends its actions.
         engine::RemoveSelf::create()}));
}

// The open hands and the undrawn cards --------------------------------------------------------

void ZKMJGameScence::showAllHandCards(const CMD_S_GameEnd& end) {
    engine::Node* columnTemplate = ui::childByName(m_pRootNode, "cardItem");
    for (int view = 1; view <= 2; ++view) {
        const int chair = m_pPlayers[static_cast<std::size_t>(view)]->GetChairID();
        // The chair is about to index the counts, so a seat without a valid one is skipped. Cast
        // to unsigned, a negative chair turns into a large number and fails the same test.
        if (!game_records::isChair(static_cast<unsigned>(chair))) {
            continue;
        }
        // The hands lie back to back in chair order without gaps, so a hand starts after the sum
        // of the counts below its chair. With counts 5, 8 and 3, the hand of chair 2 starts at
        // entry 13.
        std::size_t offset = 0;
        for (int below = 0; below < chair; ++below) {
            offset += end.cbHandCount[below];
        }
        const uint8_t count = end.cbHandCount[chair];
        uint8_t cards[kMaxHandCardCount] = {};
        std::copy_n(end.cbHandCards + offset, count, cards);
        showPlayerHandCard(view, columnTemplate, cards, count);
    }
}

void ZKMJGameScence::showPlayerHandCard(int viewIndex, engine::Node* columnTemplate,
                                        const uint8_t* cards, uint8_t count) {
    const std::string name = "handCardLayout_" + std::to_string(viewIndex);
    ZK_LOGD("layoutName:%s", name.c_str());
    auto* layout = ui::findChild<ui::Layout>(m_pRootNode, name);
    auto* column = dynamic_cast<ui::Widget*>(columnTemplate);
    if (layout == nullptr) {
        return;
    }
    // Emptied even if no column template is found, so the cards of an earlier game do not stay in
    // view.
    layout->removeAllChildren();
    layout->setVisible(true);
    if (column == nullptr) {
        return;
    }
    uint8_t counts[kCardIndexCount] = {};
    logic().SwitchToCardIndex(cards, std::min<uint8_t>(count, kMaxHandCardCount), counts);
    std::vector<tagWeaveItem> groups;
    // The leftover columns are drawn from what counts holds after this call. Grouped cards have to
    // be out of it by then, or they would be shown twice.
    logic().getHandWeaveCards(counts, groups);

    const float width = column->getContentSize().width * column->getScaleX();
    int columns = 0;
    // Places a column by the number already added, each overlapping its neighbour by 3: at a width
    // of 40 they stand at 0, 37 and 74. A failed clone returns null and uses up no place.
    auto addColumn = [&]() -> engine::Node* {
        ui::Widget* copy = column->clone();
        if (copy == nullptr) {
            return nullptr;
        }
        copy->setVisible(true);
        hideAllCardImages(copy);
        copy->setPosition(static_cast<float>(columns) * (width - 3.0f), 0.0f);
        layout->addChild(copy);
        ++columns;
        return copy;
    };
    for (const tagWeaveItem& group : groups) {
        engine::Node* copy = addColumn();
        // A column has just four images, card_0 to card_3, so a longer group is cut there.
        for (int j = 0; copy != nullptr && j < std::min<int>(group.cbCardCount, 4); ++j) {
            showCardImage(copy, j, logic().SwitchToCardIndex(group.cbCardData[j]));
        }
    }
    engine::Node* leftovers = addColumn();
    int slot = 0;
    for (uint8_t index = 0; index < kCardIndexCount && leftovers != nullptr; ++index) {
        if (counts[index] == 0) {
            continue;
        }
        ZK_LOGD("cbCardIndexTemp[%d]=%d", index, counts[index]);
        for (int copyOf = 0; copyOf < counts[index] && leftovers != nullptr; ++copyOf) {
            // A new column is opened only when a fifth card actually needs it. Five leftovers fill
            // slots 0 to 3 and then slot 0 of a second column, while exactly four leave no empty
            // column behind.
            if (slot == 4) {
                leftovers = addColumn();
                slot = 0;
                if (leftovers == nullptr) {
                    break;
                }
            }
            showCardImage(leftovers, slot, index);
            ZK_LOGD("iCount:%d", slot);
            ++slot;
        }
        counts[index] = 0;
    }
    // The slot is still 0 here only if no leftover card was drawn, so the column added in advance
    // is taken out again.
    if (slot == 0 && leftovers != nullptr) {
        leftovers->removeFromParent();
    }
}

void ZKMJGameScence::showLeftCards(const CMD_S_GameEnd& end, std::vector<uint8_t> xingCards) {
    cleanLeftCards();
    if (m_pLeftCardsLayout == nullptr) {
        return;
    }
    m_pLeftCardsLayout->setVisible(true);
    auto* cardImage = dynamic_cast<ui::ImageView*>(m_pLeftCardTemplate);
    if (cardImage == nullptr) {
        return;
    }
    const float width = cardImage->getBoundingBox().size.width - 3.0f;
    const float rowTop = m_pLeftCardsLayout->getBoundingBox().size.height;
    // Bounded by the size of the record's array, since the entries are read backwards from this
    // count: with 5 cards, the first image shows entry 4.
    const int count = std::min<int>(end.wLeftCount, CMD_S_GameEnd::kMaxLeftCards);
    for (int i = 0; i < count; ++i) {
        // Laid out from the last entry to the first.
        const uint8_t card = end.cbLeftCards[count - 1 - i];
        ui::Widget* copy = cardImage->clone();
        auto* image = dynamic_cast<ui::ImageView*>(copy);
        if (image == nullptr) {
            continue;
        }
        image->loadTexture(leftCardFrame(card), ui::ImageSource::Frame);
        image->setVisible(true);
        m_pLeftCardsLayout->addChild(image);
        // The xing list is this call's own copy and is used up from the front. Each match greys
        // one image, so one xing card does not grey all its copies, and the next xing card is
        // looked for only after the current one was found.
        if (!xingCards.empty() && card == xingCards.front()) {
            image->setColor(kRevealedXingColour);
            xingCards.erase(xingCards.begin());
        }
        const float height = image->getBoundingBox().size.height;
        // The first ten cards form the upper row and all others the lower one: card 10 starts
        // again at x 0, one card height down, and card 12 stands at twice the width.
        if (i < 10) {
            image->setPosition(static_cast<float>(i) * width, rowTop);
        } else {
            image->setPosition(static_cast<float>(i - 10) * width, rowTop - height);
        }
    }
}

void ZKMJGameScence::cleanHandCards() {
    for (const char* name : {"handCardLayout_1", "handCardLayout_2"}) {
        if (engine::Node* layout = ui::childByName(m_pRootNode, name)) {
            layout->removeAllChildren();
            layout->setVisible(false);
        }
    }
}

void ZKMJGameScence::cleanLeftCards() {
    if (m_pLeftCardsLayout == nullptr) {
        return;
    }
    // The laid-out cards are copies of the template and carry its name: only the template
    // itself stays, or the cards of every game would pile up.
    const std::vector<engine::RefPtr<engine::Node>> children(
        m_pLeftCardsLayout->getChildren().begin(), m_pLeftCardsLayout->getChildren().end());
    // Walks over a copy of the child list, because removing a child changes the original. The
    // references keep each node alive until the loop is done with it.
    for (const engine::RefPtr<engine::Node>& child : children) {
        if (child.get() != m_pLeftCardTemplate) {
            child->removeFromParent();
        }
    }
    m_pLeftCardsLayout->setVisible(false);
}

void ZKMJGameScence::cleanGameEndInfo() {
    // A result still up is the result phase's: it and its ready button go with the phase (a
    // ready, its time-out, a new game), not with a lost link, so the player can still ready by
    // its "ok".
    if (m_kLife.phase() != GameLifeCycle::Phase::Result) {
        showReadyButton(false);
    }
    cleanHandCards();
    cleanLeftCards();
}

// The game result ---------------------------------------------------------------------------

void ZKMJGameScence::showWinLayer(std::shared_ptr<const CMD_S_GameEnd> end,
                                  const std::vector<uint8_t>& xingCards,
                                  const std::vector<int32_t>& xingValues) {
    // The result and its automatic ready belong to the result phase: a deal or a status
    // record that comes meanwhile takes both away, and a ready spends them.
    moveLife(GameLifeCycle::Event::ResultShown);
    cleanDeskInfo();
    // A result that cannot be made still leaves the ready button and the automatic ready,
    // so the next game is never blocked by it.
    WinLayer* result = engine::createObject<WinLayer>();
    if (result != nullptr) {
        addChild(result, 0, kWinLayerName);
        m_kLife.own(result);
    } else {
        ZK_LOGW("ZKMJGameScence: the game result could not be made");
    }
    m_kLife.after(kAutoReadyDelay, kWinLayerTimeoutTag, [this] { winLayerTimeout(); });
    showReadyButton(true);
    if (result != nullptr) {
        fillWinLayer(*result, *end, xingCards, xingValues);
    }
}

void ZKMJGameScence::fillWinLayer(WinLayer& result, const CMD_S_GameEnd& end,
                                  const std::vector<uint8_t>& xingCards,
                                  const std::vector<int32_t>& xingValues) {
    result.m_kReadyCallback = [this] { winLayerReady(); };
    result.m_kShareCallback = [this] { winLayerShare(); };
    result.setRootInfo(std::to_string(m_dwRoomNumber), "", "",
                       std::to_string(m_iPlayCount) + "/" + std::to_string(m_iTotalCount));
    result.showLeftCards(end.cbLeftCards, end.wLeftCount, xingCards, xingValues);
    const int32_t winnerScore = scoreOfChair(end, end.wHuUser);  // 0 for a draw
    result.showWeaveCards(end.WeaveItems, winnerScore, end.cbWeaveCount);

    ZKMJPlayer* seats[3] = {};
    std::string names[3];
    int32_t scores[3] = {};
    WinLayer::WinState states[3] = {};
    for (int view = 0; view < 3; ++view) {
        ZKMJPlayer* seat = m_pPlayers[static_cast<std::size_t>(view)];
        const int chair = seat->GetChairID();
        seats[view] = seat;
        names[seat->getIdex()] = seat->GetNickName();
        scores[view] = scoreOfChair(end, static_cast<unsigned>(chair));
        states[view] = chair == end.wHuUser         ? WinLayer::WinStateWinner
                       : chair == end.wDianPaoUser ? WinLayer::WinStateProvider
                                                    : WinLayer::WinStateLoser;
    }
    result.showPlayerInfo(seats, names, scores, states, 3, end.dwHuKind == game_cmd::kHuZimo);
    // The counts are the server's: their difference may not fit the line's number.
    result.showCurrentInfo(gettimecurrent(false), saturated(static_cast<int64_t>(m_iTotalCount) - m_iPlayCount));
    showHuStatistics(result, end, xingValues);
}

void ZKMJGameScence::showHuStatistics(WinLayer& result, const CMD_S_GameEnd& end,
                                      const std::vector<int32_t>& xingValues) {
    int64_t xingTotal = 0;
    for (int32_t value : xingValues) {
        xingTotal += value;
    }
    const int64_t bonus = static_cast<int64_t>(end.lTotalHuDuo) - end.lHuDuo - xingTotal;
    const int32_t rate = (m_dwPlayRule & kRoomRuleZimoDouble) != 0 ? 2 : 1;
    const int32_t score = scoreOfChair(end, end.wHuUser);
    const int32_t special = saturated(bonus);
    const int32_t diHu = end.dwHuKind == game_cmd::kHuDiHu ? special : 0;
    const int32_t zimo = end.dwHuKind == game_cmd::kHuZimo ? special : 0;
    const int32_t tianHu = end.dwHuKind == game_cmd::kHuTianHu ? special : 0;
    const int32_t sanLong = end.dwHuKind == game_cmd::kHuSanLongWuKan ? special : 0;
    result.showHuStatis(end.lHuDuo, diHu, zimo, tianHu, saturated(xingTotal), sanLong, rate, score);
}

void ZKMJGameScence::winLayerReady() {
    standUpInPublicRoom();
    showReadyButton(false);
    sendReady();
    readiedAfterResult();
}

// The ready that the player did not give in time; the result goes with its phase.
void ZKMJGameScence::winLayerTimeout() { winLayerReady(); }

// The result is over however the player readied: the automatic ready is spent (no second
// ready, no stand-up in the next game), and an ended match goes on to its summary.
void ZKMJGameScence::readiedAfterResult() {
    moveLife(GameLifeCycle::Event::Ready);
    if (m_bPrivateEnd != 0) {
        showGameEndLayer();
    }
}

void ZKMJGameScence::standUpInPublicRoom() {
    // Does nothing for other game types or without a room connection, so both ready paths can call
    // it unconditionally.
    if (m_cbGameType == 1 && room_requests::hasRoomConnection()) {
        room_requests::standUp();
    }
}

void ZKMJGameScence::shareScreenshot() {
    // The capture reports back later, so the callback holds a reference that keeps the table alive
    // until then.
    engine::RefPtr<ZKMJGameScence> table(this);
    engine::captureScreen(
        [table](bool saved, const std::string& path) {
            if (saved && table) {
                MissionWeiXin::getInstance()->shareScreenWeiXin(path, 0);
            }
        },
        kScreenshotFile);
}

void ZKMJGameScence::winLayerShare() { shareScreenshot(); }

void ZKMJGameScence::WinLayer_WeiXinImagic(engine::Node*) { shareScreenshot(); }

void ZKMJGameScence::autoSendReady(float) {
    sendReady();
    showReadyButton(false);
    // Unscheduled from within its own call, so it sends one ready even if it was scheduled to
    // repeat.
    unschedule(kAutoReadyKey);
}
