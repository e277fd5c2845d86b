// The seat's head: nickname, location, head image, marks, the player-information popup and the
// scores of the game and of the match.
#include <algorithm>
#include <limits>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "seat/SeatNodes.h"
#include "seat/ZKMJPlayer.h"
#include "seat/ZKMJTableScene.h"

namespace {

// Match totals are shown from this base: a fresh match shows 2000.
constexpr int32_t kTotalScoreBase = 2000;
// Shorter ids are padded with zeros: 1234 shows as 001234.
constexpr int kShownIdDigits = 6;

// Widgets are looked up by name and may be absent from a layout; a missing one is skipped.
void setText(ui::Text* text, const std::string& value) {
    if (text != nullptr) {
        text->setString(value);
    }
}

}  // namespace

// Can be called repeatedly for the same player: the old picture is dropped only when the user id
// changes. Nothing is touched during a reconnect or while the seat has no user.
void ZKMJPlayer::upPlayerInfo() {
    if (reconnecting() || getUserItem() == nullptr) {
        return;
    }
    if (GetUserID() != m_dwHeadUserID) {
        // Another player sits here now: the previous player's picture must not stay.
        initHeadInfo();
        // Must follow initHeadInfo, which sets this id to 0; the other way round, every call would
        // take the player for a new one.
        m_dwHeadUserID = GetUserID();
    }
    setText(m_pNameTxt, GetNickName());
    showAddr();
    const std::string address = GetHeadHttp();
    // Name and location are already refreshed here; only the picture depends on an address.
    if (address.empty() || m_pHeadNode == nullptr) {
        return;
    }
    engine::Sprite* head = seatnodes::roundHeadImage(m_pHeadNode, "unknow_head.png", {}, true);
    if (head != nullptr) {
        HeadImageDownloader::getInstance()->loadHeadImage(head, address, GetUserID());
    }
    ZK_LOGD("ZKMJPlayer::upPlayerInfo head = %s, ip = %s", address.c_str(), GetLogonIp().c_str());
}

void ZKMJPlayer::showAddr() {
    if (m_pHeadNode == nullptr) {
        return;
    }
    // The record holds the text in the wire code page.
    const std::string address = utility::gb2312ToUtf8(GetAddr());
    setText(ui::findChild<ui::Text>(m_pHeadNode, "textAddr"), address);
    ZK_LOGD("player ID = %u", GetUserID());
    ZK_LOGD("player underWrite = %s", address.c_str());
}

// Removes the clipped picture and forgets whose it was, so the next upPlayerInfo for a non-zero
// user id starts afresh.
void ZKMJPlayer::initHeadInfo() {
    if (m_pHeadNode != nullptr && m_pHeadNode->getChildByName("clipping") != nullptr) {
        m_pHeadNode->removeChildByName("clipping");
    }
    m_dwHeadUserID = 0;
}

// The second argument is ignored. The frame is loaded even when the mark is being hidden.
void ZKMJPlayer::setBanker(bool isBanker, uint32_t) {
    if (m_pBankerImg == nullptr) {
        return;
    }
    m_pBankerImg->setVisible(isBanker);
    m_pBankerImg->loadTexture("flag_zhuang.png", ui::ImageSource::Frame);
}

void ZKMJPlayer::showFangzhu() {
    if (m_pHeadNode != nullptr) {
        if (engine::Node* mark = m_pHeadNode->getChildByName("imgFangzhu")) {
            mark->setVisible(true);
        }
    }
}

void ZKMJPlayer::hideFangzhu() {
    if (m_pHeadNode != nullptr) {
        if (engine::Node* mark = m_pHeadNode->getChildByName("imgFangzhu")) {
            mark->setVisible(false);
        }
    }
}

void ZKMJPlayer::setLeaveImg(bool show) {
    if (m_pLeaveImg != nullptr) {
        m_pLeaveImg->setVisible(show);
    }
}

// Popup ------------------------------------------------------------------------------------

void ZKMJPlayer::showHeadInfo(ZKMJTableScene* table) {
    if (m_pPlayerInfoBg == nullptr) {
        return;
    }
    m_pPlayerInfoBg->setVisible(true);
    engine::Node* headBg = m_pPlayerInfoBg->getChildByName("headBg");
    auto* textIp = ui::findChild<ui::Text>(m_pPlayerInfoBg, "textIp");
    // The popup remembers its own user id apart from m_dwHeadUserID, because it is filled only
    // when opened and may lag behind the seat's head.
    if (GetUserID() != m_dwPopupUserID) {
        // The popup showed someone else: their address and picture go before anything is shown.
        setText(textIp, "");
        if (headBg != nullptr && headBg->getChildByName("clipping") != nullptr) {
            headBg->removeChildByName("clipping");
        }
        m_dwPopupUserID = GetUserID();
    }
    if (auto* voice = ui::findChild<ui::Button>(m_pPlayerInfoBg, "btnVoice")) {
        voice->setPressedZoomEnabled(true);
        // Table and chair are read at the click, not when the popup opens, so a later change of
        // chair is respected. The captured this must outlive the button's listener.
        voice->addClickEventListener([this](engine::Node*) {
            if (m_pGameScence != nullptr) {
                m_pGameScence->playChairVoice(GetChairID());
            }
        });
    }
    setText(ui::findChild<ui::Text>(m_pPlayerInfoBg, "textName"),
            ui::scriptText("playeInfoName") + GetNickName());
    setText(ui::findChild<ui::Text>(m_pPlayerInfoBg, "textId"),
            ui::scriptText("playerInfoID") + utility::zeroPadded(GetUserID(), kShownIdDigits));
    // The table is optional: without it the popup still fills from the seat's own record, but no
    // query is made.
    if (table != nullptr) {
        table->queryPlayerInfo();
    }
    const std::string address = GetHeadHttp();
    // Without a picture address the IP line is not written either: it stays blank for a new player
    // and keeps its earlier text for the same one.
    if (address.empty()) {
        return;
    }
    setText(textIp, "IP:" + GetLogonIp());
    if (headBg == nullptr) {
        return;
    }
    // The picture is made 20 units smaller than its frame each way, so a 120 by 120 frame gets a
    // 100 by 100 picture.
    const engine::Size size = headBg->getContentSize();
    engine::Sprite* head = seatnodes::roundHeadImage(
        headBg, "headMask.png", engine::Size(size.width - 20.0f, size.height - 20.0f), false);
    if (head != nullptr) {
        HeadImageDownloader::getInstance()->loadHeadImage(head, address, GetUserID());
    }
}

// Closes the popup on a touch outside it; a touch inside, or one while it is hidden, changes
// nothing.
void ZKMJPlayer::hideHeadInfo(engine::Touch* touch) {
    if (touch == nullptr || m_pPlayerInfoBg == nullptr || !m_pPlayerInfoBg->isVisible() ||
        m_pSeatNode == nullptr) {
        return;
    }
    const engine::Size size = m_pPlayerInfoBg->getContentSize();
    // The position is converted by the seat node, so the popup must be its direct child, and it is
    // taken as the popup's centre. A centre of (400, 300) and a size of 200 by 100 give a box from
    // (300, 250) to (500, 350). The size is used unscaled.
    const engine::Vec2 centre = m_pSeatNode->convertToWorldSpace(m_pPlayerInfoBg->getPosition());
    const engine::Rect box(centre.x - size.width / 2, centre.y - size.height / 2, size.width,
                           size.height);
    if (!box.containsPoint(touch->getLocation())) {
        m_pPlayerInfoBg->setVisible(false);
    }
}

// Scores -----------------------------------------------------------------------------------

void ZKMJPlayer::setScoreValue(int32_t score) {
    // Replaces the score and shows it behind the label from the script texts, whereas setScore
    // shows the bare number.
    m_lScore = score;
    setText(m_pScoreTxt, ui::scriptText("huLine") + " " + std::to_string(m_lScore));
}

void ZKMJPlayer::reSetScore() {
    setScoreValue(0);
}

// Adds to the current score instead of replacing it; setScoreValue does the replacing. The sum is
// formed in 64 bits and then clamped, so 2147483000 plus 1000 stops at 2147483647 rather than
// overflowing.
void ZKMJPlayer::setScore(int32_t delta) {
    m_lScore = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(m_lScore) + delta,
                                                        std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    setText(m_pScoreTxt, std::to_string(m_lScore));
}

void ZKMJPlayer::setTotalScore(int32_t total) {
    // The server's total may sit at the edge of its range: the shown sum saturates.
    const int64_t shown = static_cast<int64_t>(total) + kTotalScoreBase;
    // The stored total includes the base: a server total of 150 is kept and shown as 2150, and
    // -150 as 1850. Each call replaces the previous total, so nothing accumulates here.
    m_lTotalScore = static_cast<int32_t>(std::clamp<int64_t>(
        shown, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    setText(m_pTotalScoreTxt, std::to_string(m_lTotalScore));
}

// Gives the same result as setTotalScore(0): the base itself is stored, not 0.
void ZKMJPlayer::reSetTotalScore() {
    m_lTotalScore = kTotalScoreBase;
    setText(m_pTotalScoreTxt, std::to_string(m_lTotalScore));
}
