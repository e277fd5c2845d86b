// The table scene's operate panel: the chi, peng, hu and pass buttons for an offer of the
// server, the rows of chi ways and of luo (bi) groups, and the 6-byte answer on every path.

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Widget.h"
#include "rules/CGameLogic.h"
#include "seat/ZKMJPlayer.h"
#include "table/ZKMJGameScence.h"

namespace {

// Seconds between an empty offer and the pass that is then sent for the player. An offer that
// arrives sooner cancels the pending pass.
constexpr double kAutoPassDelay = 3.0;
constexpr engine::Color3B kPickedRowColour{125, 125, 125};

// The answer carries one chi code: kActionChiBi when the mask holds it, even if kActionChi is set
// as well, and kActionChi in all other cases. It does not test whether chi was offered at all, so
// it is meant for a chi row that has been picked.
uint32_t chiCodeFor(uint32_t mask) { return (mask & kActionChiBi) != 0 ? kActionChiBi : kActionChi; }

// A missing button is skipped, so the callers need no null checks of their own. Shown and enabled
// are separate: peng and chi can stay in sight while they take no press.
void showButton(ui::Button* button, bool shown, bool enabled) {
    if (button != nullptr) {
        button->setVisible(shown);
        button->setEnabled(enabled);
    }
}

// Both ways of answering build their bytes here: sendOperate sends them at once, setOperateAnswer
// keeps them for chiEnded. Three zeros are the pass.
std::array<uint8_t, CMD_C_OperateCard::kSize> operateAnswerBytes(uint8_t chiKind, uint32_t code,
                                                                  uint8_t luoKind) {
    CMD_C_OperateCard answer;
    answer.cbChiKind = chiKind;
    answer.dwOperateCode = code;
    answer.cbLuoKind = luoKind;
    return game_records::write(answer);
}

// The rows of a choice panel: its children but the close button, in child order.
std::vector<engine::Node*> rowsOf(engine::Node* panel, const engine::Node* closeButton) {
    // The rows go into a list of their own, so a caller can remove them from the panel while
    // walking the result; removing them while walking getChildren() would change the list under
    // the loop. A row's place in this list is also the index of its option in chiBegan and
    // luoBegan.
    std::vector<engine::Node*> rows;
    if (panel == nullptr) {
        return rows;
    }
    for (engine::Node* child : panel->getChildren()) {
        if (child != closeButton) {
            rows.push_back(child);
        }
    }
    return rows;
}

// The touch is converted to the panel's space because the rows' bounding boxes are in the space of
// their parent. The first row hit wins, and -1 means none. The panel must not be null here; both
// callers test it first.
int hitRow(const std::vector<engine::Node*>& rows, engine::Node* panel, engine::Touch* touch) {
    const engine::Vec2 point = panel->convertToNodeSpace(touch->getLocation());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->getBoundingBox().containsPoint(point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

// The offer is read from m_dwActionMask, not from the argument, so the mask must be stored before
// this call. For a mask of kActionPeng alone, peng and guo can be pressed, chi is visible but
// disabled, and hu is hidden.
void ZKMJGameScence::operateNotifyShow(uint8_t) {
    // Whatever is still waiting to answer an earlier offer would answer this one.
    m_kLife.cancel(kAutoPassTag);
    closeChiChoice();
    if (m_dwActionMask == 0) {
        // An empty offer replaces the one before it: its buttons go now, and only the
        // automatic pass answers.
        if (m_pOperateNode != nullptr) {
            m_pOperateNode->setVisible(false);
        }
        m_kLife.after(kAutoPassDelay, kAutoPassTag, [this] { autoPassOperate(); });
        return;
    }
    // Hu starts hidden with its enabled state kept, and only the hu branch below brings it back.
    // Peng and chi start disabled, so nothing from the offer before stays pressable.
    showButton(m_pBtnHu, false, m_pBtnHu && m_pBtnHu->isEnabled());
    showButton(m_pBtnPeng, true, false);
    showButton(m_pBtnChi, true, false);
    showButton(m_pBtnGuo, true, true);
    if (m_pOperateNode != nullptr) {
        m_pOperateNode->setVisible(true);
    }
    // Hu outranks the rest: a mask with both hu and peng shows the hu button alone, without a
    // pass.
    if ((m_dwActionMask & kActionHu) != 0) {
        // A hu offer can only be taken.
        showButton(m_pBtnHu, true, true);
        showButton(m_pBtnGuo, false, true);
        showButton(m_pBtnPeng, false, false);
        showButton(m_pBtnChi, false, false);
    } else {
        showButton(m_pBtnPeng, true, (m_dwActionMask & kActionPeng) != 0);
        showButton(m_pBtnChi, true, (m_dwActionMask & (kActionChi | kActionChiBi)) != 0);
    }
    ZK_LOGD("UserAction = %u", m_dwActionMask);
}

// Puts both choice panels away without touching the operate buttons. This is for a new offer or a
// pass; closeChiSelect is the variant that returns the player to the buttons of the same offer.
void ZKMJGameScence::closeChiChoice() {
    if (m_pSelectChiBg != nullptr) {
        m_pSelectChiBg->setVisible(false);
        m_cbChiCount = 0;
    }
    if (m_pSelectLuoBg) {
        m_pSelectLuoBg->setVisible(false);
        m_bLuoSelect = 0;
        m_cbChiCount = 0;
    }
}

// Sends at once and changes no state. The button handlers and the automatic pass call answered()
// after it, which closes the offer.
void ZKMJGameScence::sendOperate(uint8_t chiKind, uint32_t code, uint8_t luoKind) {
    const auto bytes = operateAnswerBytes(chiKind, code, luoKind);
    SendSocketData(game_cmd::SUB_C_OPERATE_CARD, bytes.data(), static_cast<int>(bytes.size()));
}

// Only stores the answer: chiBegan and luoBegan write it while the player picks, and chiEnded
// sends it.
void ZKMJGameScence::setOperateAnswer(uint8_t chiKind, uint32_t code, uint8_t luoKind) {
    const auto bytes = operateAnswerBytes(chiKind, code, luoKind);
    std::memcpy(m_pOperateCard, bytes.data(), sizeof(m_pOperateCard));
}

void ZKMJGameScence::answered() {
    // An offer is answered once: an automatic pass still pending is spent.
    m_kLife.cancel(kAutoPassTag);
    // With the mask at zero, chiEnded refuses to send, so a row picked late cannot answer the same
    // offer a second time.
    m_dwActionMask = 0;
    if (m_pOperateNode != nullptr) {
        m_pOperateNode->setVisible(false);
    }
}

void ZKMJGameScence::autoPassOperate() {
    sendOperate(0, 0, 0);
    answered();
}

void ZKMJGameScence::onBtnPeng(engine::Node*) {
    sendOperate(0, kActionPeng, 0);
    answered();
}

void ZKMJGameScence::onBtnHu(engine::Node*) {
    sendOperate(0, kActionHu, 0);
    answered();
}

void ZKMJGameScence::onBtnGuo(engine::Node*) {
    sendOperate(0, 0, 0);
    answered();
    closeChiChoice();
}

// Pressing chi does not answer yet. It works out the possible ways, hands them to chiStart as rows
// and hides the buttons; the mask stays set, because chiEnded needs it to send the choice.
void ZKMJGameScence::onBtnChi(engine::Node*) {
    ZK_LOGD("OnBtnChi");
    m_vecChiItems.clear();
    // A zero operate code means that nothing has been picked, so chiEnded sends nothing until
    // chiBegan has stored a new answer. Without this an earlier chi could go out again.
    std::memset(m_pOperateCard, 0, sizeof(m_pOperateCard));
    if (!m_pChiCardInfo) {
        m_pChiCardInfo = std::make_unique<std::array<tagChiCardInfo, kMaxChiCount>>();
    }
    if (m_bOutCardData == 0) {
        // No card to eat (a restored offer can name none): there are no rows to choose from,
        // so the panel stays and the offer can still be passed or otherwise answered. Hiding
        // it would leave the server waiting for an answer that can no longer be given.
        ZK_LOGW("ZKMJGameScence: chi pressed with no centre card; the offer stays open");
        return;
    }
    ZK_LOGD("onBtnchi:chiStart");
    // The array is kept between presses, so the ways of the last press are wiped before the new
    // ones are written.
    std::memset(m_pChiCardInfo->data(), 0, sizeof(tagChiCardInfo) * kMaxChiCount);
    const uint8_t count = CGameLogic::getInstance()->GetActionChiCard(
        m_pSelfPlayer->m_cbCardIndex, m_bOutCardData, m_pChiCardInfo->data());
    ZK_LOGD("ChiCount:%d", count);
    chiStart(m_pChiCardInfo->data(), count);
    if (m_pOperateNode != nullptr) {
        m_pOperateNode->setVisible(false);
    }
}

// The rows ----------------------------------------------------------------------------------

void ZKMJGameScence::fillChoiceRow(engine::Node* row, const uint8_t (&cards)[3], uint8_t centre,
                                   bool moreChoices) {
    CGameLogic* logic = CGameLogic::getInstance();
    ui::ImageView* images[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The three images are found by name, card_0 to card_2. A row that lacks one still shows
        // the others.
        images[i] = ui::findChild<ui::ImageView>(row, "card_" + std::to_string(i));
    }
    auto show = [&](ui::ImageView* image, uint8_t card) {
        if (image != nullptr) {
            image->loadTexture(m_pSelfPlayer->getCardNameByIndex(logic->SwitchToCardIndex(card),
                                                                 CARD_SIZE_SMALL),
                               ui::ImageSource::Frame);
        }
    };
    for (int i = 0; i < 3; ++i) {
        show(images[i], cards[i]);
    }
    // For a chi row the arrow tells that a luo group has to be picked next; luo rows pass true
    // throughout.
    if (engine::Node* arrow = ui::childByName(row, "imgArrow")) {
        arrow->setVisible(moreChoices);
    }
    // The offered card stands first in its row.
    for (int j = 1; j <= 2; ++j) {
        if (cards[j] == centre) {
            show(images[j], cards[0]);
            show(images[0], cards[j]);
        }
    }
}

engine::Node* ZKMJGameScence::layOutChoicePanel(engine::Node* panel, ui::Button* closeButton,
                                                int rows) {
    auto* rowTemplate = ui::findChild<ui::Widget>(m_pRootNode, "selectChiItem");
    if (rowTemplate == nullptr) {
        return nullptr;
    }
    const engine::Size row = rowTemplate->getContentSize();
    const float cw = m_sizeSmallCard.width;
    // The width is the rows plus one card width between neighbours and four more for the ends.
    // With cards 40 wide and 2 rows of 50 it is 5 * 40 + 2 * 50 = 300. addChoiceRow uses the same
    // gaps, so the two formulas must change together.
    panel->setContentSize({(rows + 3) * cw + rows * row.width, row.height});
    panel->setVisible(true);
    if (closeButton != nullptr) {
        closeButton->setPosition(panel->getContentSize().width, row.height * 1.5f);
        closeButton->setVisible(true);
    }
    return rowTemplate;
}

engine::Node* ZKMJGameScence::addChoiceRow(engine::Node* panel, engine::Node* rowTemplate, int i) {
    // The template must be a ui::Widget, since the result of the cast is used without a test.
    // layOutChoicePanel returns only such a node or null, and its callers stop on null.
    auto* copy = dynamic_cast<ui::Widget*>(rowTemplate)->clone();
    if (copy == nullptr) {
        return nullptr;
    }
    const engine::Size row = rowTemplate->getContentSize();
    const float cw = m_sizeSmallCard.width;
    copy->setVisible(true);
    // With cards 40 wide and rows of 50, row 0 stands at x = 80 and row 1 at 80 + 90 = 170.
    copy->setPosition(2 * cw + static_cast<float>(i) * (row.width + cw), row.height / 3.0f);
    panel->addChild(copy);
    return copy;
}

void ZKMJGameScence::chiStart(const tagChiCardInfo* options, uint8_t count) {
    if (m_pSelectChiBg == nullptr) {
        return;
    }
    // Rows of the last choice go first. Left in place they would come before the new ones in child
    // order, and a touch would pick the wrong option. Cloning new rows also drops the tint that
    // pickRow gave.
    for (engine::Node* row : rowsOf(m_pSelectChiBg, m_pBtnSelectClose)) {
        row->removeFromParent();
    }
    const int rows = std::min<int>(count, kMaxChiCount);
    m_cbChiCount = rows;
    // luoStart moves this panel down to make room, so it starts from its stored place again;
    // otherwise the shifts would add up from one chi to the next.
    m_pSelectChiBg->setPosition(m_posSelectChi);
    engine::Node* rowTemplate = layOutChoicePanel(m_pSelectChiBg, m_pBtnSelectClose, rows);
    if (rowTemplate == nullptr) {
        return;
    }
    for (int i = 0; i < rows; ++i) {
        if (engine::Node* row = addChoiceRow(m_pSelectChiBg, rowTemplate, i)) {
            fillChoiceRow(row, options[i].cbCardData, options[i].cbChiCard, options[i].cbLuoCount != 0);
        }
    }
}

void ZKMJGameScence::luoStart(const tagChiCardInfo& option, uint8_t count) {
    if (m_pSelectChiBg == nullptr) {
        return;
    }
    // One luo panel at a time: an earlier one goes.
    if (m_pSelectLuoBg) {
        // The old panel has to leave the scene before the pointer to it is replaced below, as
        // nothing here could reach it afterwards.
        m_pSelectLuoBg->removeFromParent();
    }
    m_pSelectLuoBg = m_pSelectChiBg->clone();
    // The clone brings copies of the chi rows and of the close button. The button is looked up
    // inside the clone because m_pBtnSelectClose belongs to the chi panel, and rowsOf would take
    // the copy for a row.
    m_pBtnLuoClose = ui::findChild<ui::Button>(m_pSelectLuoBg.get(), "btnSelectClose");
    for (engine::Node* child : rowsOf(m_pSelectLuoBg.get(), m_pBtnLuoClose)) {
        child->removeFromParent();
    }
    // Drawn under the chi panel: the chi panel's close button stands above its top edge, on the
    // luo panel's free right end, and stays in sight.
    m_pRootNode->addChild(m_pSelectLuoBg.get(), m_pSelectChiBg->getLocalZOrder() - 1);
    const int rows = std::min<int>(count, kMaxLuoCount);
    engine::Node* rowTemplate = layOutChoicePanel(m_pSelectLuoBg.get(), m_pBtnLuoClose, rows);
    if (m_pBtnLuoClose != nullptr) {
        m_pBtnLuoClose->setPressedZoomEnabled(true);
        m_pBtnLuoClose->addClickEventListener([this](engine::Node* sender) { closeChiSelect(sender); });
    }
    // The luo rows sit right above the chi rows.
    const float luoHeight = m_pSelectLuoBg->getContentSize().height;
    // The chi panel drops by half the luo height and the luo panel goes on top, centre to centre.
    // With both 60 high and the chi panel at y = 300, chi moves to 270 and luo to 270 + 30 + 30 =
    // 330, so the pair stays centred on 300.
    const engine::Vec2 chi = m_pSelectChiBg->getPosition();
    m_pSelectChiBg->setPosition(chi.x, chi.y - luoHeight / 2.0f);
    const engine::Vec2 moved = m_pSelectChiBg->getPosition();
    m_pSelectLuoBg->setPosition(moved.x, moved.y + m_pSelectChiBg->getContentSize().height / 2.0f +
                                             luoHeight / 2.0f);
    if (rowTemplate == nullptr) {
        return;
    }
    for (int k = 0; k < rows; ++k) {
        if (engine::Node* row = addChoiceRow(m_pSelectLuoBg.get(), rowTemplate, k)) {
            fillChoiceRow(row, option.LuoItemArray[k].cbLuoCard[0], option.cbChiCard, true);
        }
    }
}

// Remembers the children of the picked row in m_vecChiItems, in place of an earlier pick, and
// tints them.
void ZKMJGameScence::pickRow(engine::Node* row) {
    m_vecChiItems.clear();
    for (engine::Node* child : row->getChildren()) {
        m_vecChiItems.emplace_back(child);
        child->setColor(kPickedRowColour);
    }
}

// Returns true only when the touch completes an answer, that is, when it hits a way without luo
// groups. A miss returns false, and so does a way that still needs its luo group.
bool ZKMJGameScence::chiBegan(engine::Touch* touch, const tagChiCardInfo* options, uint8_t count) {
    const std::vector<engine::Node*> rows = rowsOf(m_pSelectChiBg, m_pBtnSelectClose);
    ZK_LOGD("chiBegan");
    ZK_LOGD("size:%zu", rows.size());
    const int i = m_pSelectChiBg ? hitRow(rows, m_pSelectChiBg, touch) : -1;
    // Only the first count options were filled in, so a row index past them must not reach the
    // array.
    if (i < 0 || i >= count) {
        ZK_LOGD("return false");
        return false;
    }
    ZK_LOGD("rectContainPoint");
    const tagChiCardInfo& option = options[i];
    // The luo kind is 0 for now. If this way has luo groups, luoBegan writes the whole answer
    // again with the group picked.
    setOperateAnswer(static_cast<uint8_t>(option.dwChiKind & 0xFF), chiCodeFor(m_dwActionMask), 0);
    pickRow(rows[static_cast<std::size_t>(i)]);
    if (option.cbLuoCount == 0) {
        return true;
    }
    // The touch is not claimed: the next one picks the luo group.
    m_pSelectChi = option;
    ZK_LOGD("LuoCount:%d", option.cbLuoCount);
    luoStart(option, option.cbLuoCount);
    m_bLuoSelect = 1;
    ZK_LOGD("rect.containsPoint:return false");
    // The stored answer already has a non-zero code. Ending this touch in chiEnded would send the
    // chi without its luo group.
    return false;
}

bool ZKMJGameScence::luoBegan(engine::Touch* touch, const tagChiCardInfo& option, uint8_t count) {
    const std::vector<engine::Node*> rows = rowsOf(m_pSelectLuoBg.get(), m_pBtnLuoClose);
    const int k = m_pSelectLuoBg ? hitRow(rows, m_pSelectLuoBg.get(), touch) : -1;
    // The limit is the number of rows luoStart built, which also keeps k inside LuoItemArray. On a
    // miss the answer stored by chiBegan stays as it is.
    if (rows.empty() || k < 0 || k >= std::min<int>(count, kMaxLuoCount)) {
        ZK_LOGD("Luo return false");
        return false;
    }
    setOperateAnswer(static_cast<uint8_t>(option.dwChiKind & 0xFF), chiCodeFor(m_dwActionMask),
                     static_cast<uint8_t>(option.LuoItemArray[k].dwLuoKind & 0xFF));
    pickRow(rows[static_cast<std::size_t>(k)]);
    return true;
}

void ZKMJGameScence::chiEnded(engine::Touch*) {
    const CMD_C_OperateCard answer = game_records::readOperateCard(m_pOperateCard);
    // Both tests are needed: the code is zero until a row is picked, and the mask is zero once the
    // offer was answered in another way or the turn moved on.
    if (answer.dwOperateCode != 0 && m_dwActionMask != 0) {
        ZK_LOGD("Send chi notify");
        SendSocketData(game_cmd::SUB_C_OPERATE_CARD, m_pOperateCard, sizeof(m_pOperateCard));
        if (m_pOperateNode != nullptr) {
            m_pOperateNode->setVisible(false);
        }
        if (m_pSelectChiBg != nullptr) {
            m_pSelectChiBg->setVisible(false);
        }
        if (m_pSelectLuoBg) {
            m_pSelectLuoBg->setVisible(false);
        }
        m_bLuoSelect = 0;
        m_dwActionMask = 0;
    }
    m_cbChiCount = 0;
}

// Backs out of the choice without answering: the mask is left alone and the buttons come back, so
// the player can still pass, peng or open chi again.
void ZKMJGameScence::closeChiSelect(engine::Node*) {
    if (m_pSelectChiBg != nullptr) {
        m_pSelectChiBg->setVisible(false);
    }
    if (m_pOperateNode != nullptr) {
        m_pOperateNode->setVisible(true);
    }
    if (m_pSelectLuoBg) {
        m_pSelectLuoBg->setVisible(false);
    }
    m_bLuoSelect = 0;
    m_cbChiCount = 0;
}

void ZKMJGameScence::initChi() { closeChiChoice(); }
