// The table scene's room rules panel, the room creator's mark and the quit button's role.

#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "seat/ZKMJPlayer.h"
#include "table/ZKMJGameScence.h"

namespace {

// Does nothing when the parent is null or has no such text child, so callers may pass the result
// of a failed lookup unchecked.
void setText(engine::Node* parent, const char* name, const std::string& text) {
    if (auto* label = parent ? ui::findChild<ui::Text>(parent, name) : nullptr) {
        label->setString(text);
    }
}

// The first of a pair of rule bits wins; neither leaves the text as the layout has it.
void setPairText(engine::Node* panel, const char* name, uint32_t rules, uint32_t first,
                 const char* firstKey, uint32_t second, const char* secondKey) {
    if ((rules & first) != 0) {
        setText(panel, name, ui::scriptText(firstKey));
    } else if ((rules & second) != 0) {
        setText(panel, name, ui::scriptText(secondKey));
    }
}

// Joins the parts in the fixed order top, middle, bottom, then adds the shared ending once if at
// least one bit is set. Top and bottom together give upLetter, downLetter, XingChater; no bit
// gives an empty string.
std::string xingText(uint32_t rules) {
    std::string text;
    if ((rules & kRoomRuleXingTop) != 0) {
        text += ui::scriptText("upLetter");
    }
    if ((rules & kRoomRuleXingMiddle) != 0) {
        text += ui::scriptText("middleLetter");
    }
    if ((rules & kRoomRuleXingBottom) != 0) {
        text += ui::scriptText("downLetter");
    }
    if ((rules & (kRoomRuleXingTop | kRoomRuleXingMiddle | kRoomRuleXingBottom)) != 0) {
        text += ui::scriptText("XingChater");
    }
    return text;
}

}  // namespace

// The order matters: the creator id is stored before the mark and the quit role are refreshed,
// because both compare it with user ids, and the counts are set before showRoomInfo, which takes
// them from the members and not from its arguments.
void ZKMJGameScence::OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) {
    if (info == nullptr) {
        return;
    }
    m_dwCreatorUserID = info->dwCreatorUserID;
    showFangzhu();
    reSetDissMissScene();
    showQuitRole();
    m_iTotalCount = static_cast<int>(info->dwTotalCount);
    setPlayCount(static_cast<int>(info->dwPlayedCount));
    m_dwPlayRule = info->dwPlayRule;
    m_cbGameType = info->cbRoomType;
    // A room that turns public (or private) invites no more (or again).
    updateInviteButton();
    // Runs before showRoomInfo, which overwrites m_dwRoomNumber with the number passed here.
    keepGameScoresOfRoom(info->dwRoomNumber);
    showRoomInfo(info->dwPlayRule, info->dwRoomNumber, info->cbRoomType);
}

void ZKMJGameScence::showQuitRole() {
    showQuitImages();
    showQuitTexts();
}

// The room creator's quit asks for a dismissal; anybody else's leaves the table.
void ZKMJGameScence::showQuitImages() {
    const bool creator = m_dwCreatorUserID == m_pSelfPlayer->GetUserID();
    const char* image = creator ? "btn_dismiss_room.png" : "btn_out.png";
    if (m_pBtnQuit != nullptr) {
        // One image serves all three button states, so the button looks the same when pressed.
        m_pBtnQuit->loadTextures(image, image, image, ui::ImageSource::Frame);
    }
}

// Needs the creator id in place, like the images. Without a quit layer, confirm stays null and
// both texts are skipped.
void ZKMJGameScence::showQuitTexts() {
    const bool creator = m_dwCreatorUserID == m_pSelfPlayer->GetUserID();
    engine::Node* confirm = m_pQuitLayer ? ui::childByName(m_pQuitLayer, "confirmBg") : nullptr;
    setText(confirm, "title", ui::scriptText(creator ? "QuitRMTitle" : "QuitTitle"));
    setText(confirm, "content", ui::scriptText(creator ? "QuitRMContent" : "QuitContent"));
}

// Without the panel nothing below runs: the voice button keeps its state and m_dwRoomNumber its
// old value.
void ZKMJGameScence::showRoomInfo(uint32_t rules, uint32_t roomNumber, uint8_t gameType) {
    if (m_pRoomInfo == nullptr) {
        return;
    }
    // Type 1 hides the panel and the voice button, yet the texts are still filled in.
    const bool isPublic = gameType == 1;
    m_pRoomInfo->setVisible(!isPublic);
    if (engine::Node* voice = ui::childByName(m_pRootNode, "btnYuYin")) {
        voice->setVisible(!isPublic);
    }
    setText(m_pRoomInfo, "id", std::to_string(roomNumber));
    m_dwRoomNumber = roomNumber;
    // Played over total: 3 of 8 rounds reads "3/8".
    setText(m_pRoomInfo, "ju", std::to_string(m_iPlayCount) + "/" + std::to_string(m_iTotalCount));
    setPairText(m_pRoomInfo, "huType", rules, kRoomRuleHu10, "HuType_10", kRoomRuleHu15, "HuType_15");
    setPairText(m_pRoomInfo, "zimoType", rules, kRoomRuleZimoDouble, "zimoDouble", kRoomRuleZimoAdd1,
                "zimoAdd1");
    setPairText(m_pRoomInfo, "ziType", rules, kRoomRule5HuEach, "ZiType_5", kRoomRule3HuEach, "ZiType_3");
    // Written on every call, unlike the pairs above: rules with no xing bit clear the label.
    setText(m_pRoomInfo, "fanXingType", xingText(rules));
}

void ZKMJGameScence::showFangzhu() {
    ZK_LOGD("CreateRoomId = %u", m_dwCreatorUserID);
    // Every seat is either marked or unmarked, so repeated calls also remove a mark left from an
    // earlier creator or occupant.
    for (ZKMJPlayer* seat : m_pPlayers) {
        ZK_LOGD("player_%d_id = %u", seat->getIdex(), seat->GetUserID());
        // An empty seat (user id 0) is nobody's, whatever the creator id says.
        if (seat->getUserItem() != nullptr && seat->GetUserID() == m_dwCreatorUserID) {
            seat->showFangzhu();
        } else {
            seat->hideFangzhu();
        }
    }
}
