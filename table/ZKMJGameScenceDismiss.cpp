// The dismiss vote at the table: the panel that asks for a dismissal, shows who agreed and
// who still has to vote, and the box that names a player who refused.

#include <algorithm>
#include <cstdio>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/Button.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetData.h"
#include "services/PopScence.h"
#include "services/PrivateRoomMessages.h"
#include "seat/ZKMJPlayer.h"
#include "table/DismissTexts.h"
#include "table/RoomRequests.h"
#include "table/ZKMJGameScence.h"

namespace {

// Starting value of the displayed countdown, set when a record first reports a running vote.
constexpr float kDismissSeconds = 120.0f;
constexpr int kMaxDismissEntries = static_cast<int>(CMD_GF_Private_Dismiss_Info::kMaxChairs);
constexpr const char* kRejectBoxFile = "kv_game_res/comFirmBg.csb";

engine::Vec2 screenCentre() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    return {visible.width / 2.0f, visible.height / 2.0f};
}

// A count from the record, read as signed and kept to the record's arrays.
int entries(uint32_t count) { return std::clamp(static_cast<int32_t>(count), 0, kMaxDismissEntries); }

}  // namespace

// Null when the layer or its panel is missing, so a caller that uses the result directly has to
// test it.
engine::Node* ZKMJGameScence::dismissPanel() const {
    return m_pDismissLayer ? ui::childByName(m_pDismissLayer, "bg") : nullptr;
}

// Puts the layer back to its starting look and hides it. The panel inside is made visible and the
// refusal box hidden, so showing the layer again is enough to open a fresh vote. The chair list
// and the running flag are not touched; callers that end the vote clear them.
void ZKMJGameScence::reSetDissMissScene() {
    if (m_pDismissLayer == nullptr) {
        return;
    }
    m_pDismissLayer->setVisible(false);
    if (m_pBtnAgree != nullptr) {
        m_pBtnAgree->setVisible(true);
    }
    if (m_pBtnReject != nullptr) {
        m_pBtnReject->setVisible(true);
    }
    if (m_pDismissText != nullptr) {
        for (engine::Node* child : m_pDismissText->getChildren()) {
            // The rows may sit among children of other types, so just the text nodes are emptied.
            if (auto* text = dynamic_cast<ui::Text*>(child)) {
                text->setString("");
            }
        }
    }
    if (engine::Node* bg = dismissPanel()) {
        bg->setVisible(true);
    }
    if (engine::Node* box = ui::childByName(m_pDismissLayer, "comFirmBg")) {
        box->setVisible(false);
    }
}

void ZKMJGameScence::showDissMissScene() {
    if (m_pDismissLayer == nullptr) {
        return;
    }
    const std::string text = ui::scriptText("DissMissText");
    // The reset hides the layer, so it has to come before the line that shows it. It also removes
    // names left from an earlier vote.
    reSetDissMissScene();
    m_pDismissLayer->setVisible(true);
    dismiss_texts::setText(dismissPanel(), "content", text);
    if (m_pDismissTimeText != nullptr) {
        m_pDismissTimeText->setString("");
    }
}

void ZKMJGameScence::showDissmissLayer(engine::Node*) { showDissMissScene(); }

// The panel closes at once, without waiting for an answer. The chair list and the running flag
// stay until a later record, or closing the refusal box, ends the vote.
void ZKMJGameScence::rejectDismissVote(engine::Node*) {
    room_requests::sendDismissVote(private_room::kVoteReject);
    reSetDissMissScene();
}

// Closing the refusal box ends the vote on this side. With the list empty and the flag at 0, the
// next running record starts the countdown afresh and builds new rows.
void ZKMJGameScence::closeDismissRejectBox(engine::Node*) {
    reSetDissMissScene();
    m_vecDismissChairs.clear();
    m_bDismissRunning = 0;
}

void ZKMJGameScence::updateDissmissTime(float dt) {
    m_fDismissTime -= dt;
    char text[64];
    // The format rounds to whole seconds, so 118.7 is shown as 119.
    std::snprintf(text, sizeof(text), "%0.0f", static_cast<double>(m_fDismissTime));
    if (m_pDismissTimeText != nullptr) {
        m_pDismissTimeText->setString(text);
    }
    ZK_LOGD("textTime:%s", text);
}

// Builds a separate box from its own layout file, apart from the one inside the dismiss layer. A
// click removes it from the scene completely.
void ZKMJGameScence::showRejectBox() {
    engine::Node* box = ui::SceneReader::createNode(kRejectBoxFile);
    if (box == nullptr) {
        return;
    }
    addChild(box);
    box->setPosition(screenCentre());
    if (auto* ok = ui::findWidget<ui::Button>(box, "btnAgree")) {
        ok->setPressedZoomEnabled(true);
        // The callback holds the box as a plain pointer. The button is part of that box, so the
        // click comes while the box still exists.
        ok->addClickEventListener([box](engine::Node*) { box->removeFromParent(); });
    }
}

// The chair number can come straight from a received record, so it is checked before the lookup. A
// number that is not a chair gives an empty name.
std::string ZKMJGameScence::nameOfChair(uint32_t chair) const {
    return game_records::isChair(chair) ? getPlayerByChairID(static_cast<int>(chair))->GetNickName()
                                        : std::string();
}

void ZKMJGameScence::OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* info) {
    ZK_LOGD("OnDissMissInfo");
    if (info == nullptr) {
        return;
    }
    if (info->cbRunning == 0) {
        // The vote is over: the next one starts with fresh rows.
        reSetDissMissScene();
        m_vecDismissChairs.clear();
        m_bDismissRunning = 0;
        return;
    }
    // The countdown starts with the first running record. Later records of the same vote leave it
    // alone, so a new vote from another player does not restart it.
    if (m_bDismissRunning == 0) {
        m_bDismissRunning = 1;
        m_fDismissTime = kDismissSeconds;
    }
    engine::Node* bg = dismissPanel();
    if (bg != nullptr) {
        bg->setVisible(true);
    }
    if (m_pDismissLayer != nullptr) {
        m_pDismissLayer->setVisible(true);
    }
    // A refusal is handled before any agreement, so a record that holds both shows the refusal box
    // and no vote rows.
    if (entries(info->dwRejectCount) != 0) {
        showDismissRejected(*info);
        return;
    }
    const int agreed = entries(info->dwAgreeCount);
    // Running with nobody agreed and nobody refused leaves nothing to show. The state is cleared,
    // so the next record with an agreement counts as the start of a vote.
    if (agreed == 0) {
        m_bDismissRunning = 0;
        m_vecDismissChairs.clear();
        if (bg != nullptr) {
            bg->setVisible(false);
        }
        return;
    }
    showDismissVotes(*info, agreed);
}

void ZKMJGameScence::showDismissVotes(const CMD_GF_Private_Dismiss_Info& info, int agreed) {
    engine::Node* bg = dismissPanel();
    // Stays true unless the player's own chair turns up among those who agreed; it then decides
    // whether the two buttons are offered.
    bool mustVote = true;
    for (int i = 0; i < agreed; ++i) {
        const uint32_t chair = info.dwAgreeChairs[i];
        if (!game_records::isChair(chair)) {
            ZK_LOGW("ZKMJGameScence: dismiss entry of chair %u dropped", chair);
            continue;
        }
        const std::string name = nameOfChair(chair);
        // The first entry is the player who asked and fills the headline. The later ones change
        // their waiting row to agreed.
        if (i == 0) {
            dismiss_texts::setText(bg, "content", dismiss_texts::bracketed(name, "DissMissApply"));
        } else {
            for (std::size_t row = 0; row < m_vecDismissChairs.size(); ++row) {
                // The position in the list is the row number. With chairs 0 and 2 waiting, an
                // agreement from chair 2 goes to row 1.
                if (m_vecDismissChairs[row] == static_cast<int>(chair)) {
                    dismiss_texts::setRow(m_pDismissText, static_cast<int>(row),
                                          dismiss_texts::bracketed(name, "Agree"),
                                          dismiss_texts::kAgreedColour);
                }
            }
        }
        if (getPlayerByChairID(static_cast<int>(chair)) == m_pSelfPlayer) {
            if (m_pDismissText != nullptr) {
                m_pDismissText->setVisible(true);
            }
            mustVote = false;
        }
    }
    // An empty list marks a vote whose rows are not built yet. Building them again on later
    // records would turn agreed rows back to waiting. If chair 1 asked, chairs 0 and 2 get rows 0
    // and 1.
    if (m_vecDismissChairs.empty()) {
        const uint32_t applicant = info.dwAgreeChairs[0];
        for (int chair = 0; chair < 3; ++chair) {
            if (static_cast<uint32_t>(chair) == applicant) {
                continue;
            }
            m_vecDismissChairs.push_back(chair);
            // The chair was added just above, so its row is the new size less one.
            dismiss_texts::setRow(m_pDismissText, static_cast<int>(m_vecDismissChairs.size()) - 1,
                                  dismiss_texts::bracketed(nameOfChair(static_cast<uint32_t>(chair)),
                                                           "DissMissWait"),
                                  dismiss_texts::kWaitingColour);
        }
    }
    // A player who has already agreed, including the one who asked, is offered neither button.
    if (m_pBtnAgree != nullptr) {
        m_pBtnAgree->setVisible(mustVote);
    }
    if (m_pBtnReject != nullptr) {
        m_pBtnReject->setVisible(mustVote);
    }
}

// The box lies inside the dismiss layer, so it can be seen because the caller has already shown
// that layer. The vote panel is hidden to make room for it.
void ZKMJGameScence::showDismissRejected(const CMD_GF_Private_Dismiss_Info& info) {
    if (engine::Node* bg = dismissPanel()) {
        bg->setVisible(false);
    }
    engine::Node* box = m_pDismissLayer ? ui::childByName(m_pDismissLayer, "comFirmBg") : nullptr;
    if (box == nullptr) {
        return;
    }
    box->setVisible(true);
    box->setPosition(screenCentre());
    auto* ok = ui::findChild<ui::Button>(box, "btnAgree");
    if (ok == nullptr) {
        return;
    }
    ok->setPressedZoomEnabled(true);
    ok->addClickEventListener([this](engine::Node* sender) { closeDismissRejectBox(sender); });
    // The box names one player, the first in the list of refusals, even when the record holds
    // more.
    dismiss_texts::setText(box, "content", dismiss_texts::rejectedBy(nameOfChair(info.dwRejectChairs[0])));
}

// The head click ------------------------------------------------------------------------------

void ZKMJGameScence::ButtonPlayerHeadClick(engine::Node*, const ui::WidgetData* data) {
    const std::string value = data ? data->value("UserID") : std::string();
    const int32_t userId = private_room::parseRoomNumber(value.c_str());
    // An ID that matches nobody at the table opens no box.
    GamePlayer* seat = getPlayerByUserID(static_cast<uint32_t>(userId));
    if (seat == nullptr) {
        return;
    }
    const tagUserInfo* record = seat->GetUserInfo();
    PopScence::getInstance()->showIPInfo(seat->GetNickName(),
                                         utility::zeroPadded(static_cast<long long>(userId), 6),
                                         record ? record->szLogonIp : "",
                                         record ? record->szHeadHttp : "");
}
