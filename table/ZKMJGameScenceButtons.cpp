// The table scene's fixed buttons: ready, settings, quit or dismiss, the WeiXin invitation,
// and the talk button that records a voice message while it is held.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/bridge/JavaBridge.h"
#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/TimerManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "services/DownloadPage.h"
#include "services/MissionWeiXin.h"
#include "services/PrivateRoomMessages.h"
#include "seat/ZKMJPlayer.h"
#include "table/RoomRequests.h"
#include "table/ZKMJGameScence.h"
#include "table/ZKSetScence.h"

namespace {

// Used for the four operate buttons only; the other buttons keep the zoom scale they already have.
constexpr float kOperateZoom = -0.4f;
// Seconds after which the timer armed at the start of a talk ends the recording by itself, even
// with the button still held.
constexpr float kLongestRecording = 10.0f;
// Inclusive lower limit in seconds: a talk of exactly 1.0 is long enough to send, one of 0.9 is
// dropped.
constexpr float kShortestRecording = 1.0f;
constexpr const char* kVoiceTimeKey = "voiceTime";

// A missing parent and a missing label both read as an empty string, so callers can append the
// result without checking. Where the difference matters, the caller must look the label up itself.
std::string textOf(engine::Node* parent, const char* name) {
    auto* text = parent ? ui::findChild<ui::Text>(parent, name) : nullptr;
    return text ? text->getString() : std::string();
}

// Undoes the muting of a talk. The volumes come from the stored settings, not from values
// remembered when the talk began, so a setting changed in between takes effect here.
void restoreVolumes() {
    engine::SettingsStore* settings = engine::SettingsStore::getInstance();
    engine::AudioPlayer* audio = engine::AudioPlayer::getInstance();
    audio->setEffectsVolume(settings->getFloat(ZKSetScence::kEffectKey, 0.0f));
    audio->setMusicVolume(settings->getFloat(ZKSetScence::kMusicKey, 0.0f));
}

}  // namespace

// Null is a normal result: callers store it and test it before use. Accepting a null parent lets a
// whole group be bound without checks when its panel is absent.
ui::Button* ZKMJGameScence::bindButton(engine::Node* parent, const char* name,
                                       std::function<void(engine::Node*)> click) {
    auto* button = parent ? ui::findChild<ui::Button>(parent, name) : nullptr;
    if (button == nullptr) {
        return nullptr;
    }
    button->setPressedZoomEnabled(true);
    button->addClickEventListener(std::move(click));
    return button;
}

void ZKMJGameScence::initButton() {
    if (ui::Button* ready = bindButton(m_pRootNode, "ready_btn",
                                       [this](engine::Node* sender) { ZKMJButton_Ready(sender); })) {
        ready->setVisible(false);
    }
    m_pBtnSetting = bindButton(m_pRootNode, "setting", [this](engine::Node* sender) { SettingCallback(sender); });
    if (m_pBtnSetting != nullptr) {
        m_pBtnSetting->setVisible(true);
    }
    m_pBtnQuit = bindButton(m_pRootNode, "btnQuit", [this](engine::Node* sender) { showQuitLayer(sender); });
    if (m_pBtnQuit != nullptr) {
        m_pBtnQuit->setVisible(true);
        m_pBtnQuit->ignoreContentAdaptWithSize(true);
    }
    if (ui::Button* invite = bindButton(m_pRootNode, "invite_btn",
                                        [this](engine::Node* sender) { XZDDButton_WeiXinFriend(sender); })) {
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        const engine::Size design = engine::Director::getInstance()->getWinSize();
        // One factor for both axes keeps the button's proportions, and the smaller ratio makes it
        // fit both ways. A visible size of 960x640 on a design of 1280x720 gives 0.75 and about
        // 0.89, so the scale is 0.75.
        invite->setScale(std::min(visible.width / design.width, visible.height / design.height));
    }
    if (m_pSelectChiBg != nullptr) {
        m_pSelectChiBg->setScale9Enabled(true);
    }
    // Must be found before the four operate buttons below, which are looked up under it. Without
    // this node all four pointers stay null.
    m_pOperateNode = ui::childByName(m_pRootNode, "optNode");
    if (m_pOperateNode != nullptr) {
        m_pOperateNode->setVisible(false);
    }
    m_pBtnChi = bindButton(m_pOperateNode, "btnChi", [this](engine::Node* sender) { onBtnChi(sender); });
    m_pBtnPeng = bindButton(m_pOperateNode, "btnPeng", [this](engine::Node* sender) { onBtnPeng(sender); });
    m_pBtnHu = bindButton(m_pOperateNode, "btnHu", [this](engine::Node* sender) { onBtnHu(sender); });
    m_pBtnGuo = bindButton(m_pOperateNode, "btnGuo", [this](engine::Node* sender) { onBtnGuo(sender); });
    for (ui::Button* button : {m_pBtnChi, m_pBtnPeng, m_pBtnHu, m_pBtnGuo}) {
        if (button != nullptr) {
            button->setZoomScale(kOperateZoom);
        }
    }
    if (m_pBtnChi != nullptr) {
        m_pBtnChi->setEnabled(false);
    }
    if (m_pBtnPeng != nullptr) {
        m_pBtnPeng->setEnabled(false);
    }
    if (m_pBtnHu != nullptr) {
        m_pBtnHu->setVisible(false);
    }
    // The talk button needs the press and the release as separate events, so it listens to touches
    // rather than to clicks.
    if (auto* talk = ui::findChild<ui::Button>(m_pRootNode, "btnYuYin")) {
        talk->setPressedZoomEnabled(true);
        talk->addTouchEventListener(
            [this](engine::Node* sender, ui::TouchEventType type) { Button_YuYinEvent(sender, type); });
    }
    // At this point the dismiss button opens the same quit layer as the quit button;
    // bindDismissButtonToVote is what ties it to the dismiss vote.
    m_pBtnDismiss = bindButton(m_pRootNode, "btnDismiss", [this](engine::Node* sender) { showQuitLayer(sender); });
}

void ZKMJGameScence::bindDismissButtonToVote() {
    if (m_pBtnDismiss != nullptr) {
        m_pBtnDismiss->setPressedZoomEnabled(true);
        m_pBtnDismiss->addClickEventListener([this](engine::Node* sender) { showDissmissLayer(sender); });
    }
}

void ZKMJGameScence::ZKMJButton_Ready(engine::Node*) {
    // Drops the scheduled automatic ready first, so that it does not follow a press made by hand.
    unschedule(kAutoReadyKey);
    // Pressed while a result is up, this is the result's ready: the same stand-up in a public
    // room, and the same way on to the summary of an ended match.
    const bool afterResult = m_kLife.phase() == GameLifeCycle::Phase::Result;
    showReadyButton(false);
    m_pSelfPlayer->clearHandCards();
    if (afterResult) {
        standUpInPublicRoom();
    }
    sendReady();
    defaultState();
    cleanHandCards();
    // Tests the flag taken before the table was reset, not the current phase. Both result steps
    // therefore run or neither does, whatever the calls in between do to the phase.
    if (afterResult) {
        readiedAfterResult();
    }
}

void ZKMJGameScence::SettingCallback(engine::Node*) {
    // The cast gives null both when no child has the tag and when the child is of another type;
    // the press then does nothing.
    if (auto* settings = dynamic_cast<ZKSetScence*>(getChildByTag(kSettingsTag))) {
        settings->EnterScence();
    }
}

void ZKMJGameScence::showQuitLayer(engine::Node*) {
    if (m_pQuitLayer != nullptr) {
        m_pQuitLayer->setVisible(true);
    }
}

void ZKMJGameScence::hideQuitLayer(engine::Node*) {
    if (m_pQuitLayer != nullptr) {
        m_pQuitLayer->setVisible(false);
    }
}

void ZKMJGameScence::confirmQuit(engine::Node*) {
    // Only the creator's quit goes through the vote; any other player leaves through the table
    // base's exit.
    if (m_dwCreatorUserID == m_pSelfPlayer->GetUserID()) {
        // The room creator's quit asks for the room to be dismissed.
        room_requests::sendDismissVote(private_room::kVoteAgree);
    } else {
        Button_ExitGameBase();
    }
    hideQuitLayer();
}

// Sends the same agreeing vote as a creator's quit, but without asking who the creator is.
void ZKMJGameScence::applyDismiss(engine::Node*) {
    room_requests::sendDismissVote(private_room::kVoteAgree);
}

// The invitation ----------------------------------------------------------------------------

void ZKMJGameScence::XZDDButton_WeiXinFriend(engine::Node*) {
    // The link goes to friends: only a web page, the plaza's or the configured one.
    const std::string link = download_page::current();
    if (link.empty()) {
        ZK_LOGW("ZKMJGameScence: no download page to invite with");
        return;
    }
    // Built by appending: the player list reads "[A ,B ]".
    std::string players("[");
    players.append(m_pSelfPlayer->GetNickName()).append(" ");
    int others = 0;
    for (int chair = 0; chair < 3; ++chair) {
        ZKMJPlayer* seat = getPlayerByChairID(chair);
        // Skips the local player, already first in the list, and empty seats, so `others` counts
        // just the opponents present.
        if (seat != m_pSelfPlayer && seat->getUserItem() != nullptr) {
            players.append(",").append(seat->GetNickName()).append(" ");
            ++others;
        }
    }
    players += "]";
    // The digit in the key is the number of places still free: with no opponent 2, with one 1,
    // with both 0.
    const char* titleKey = others == 0 ? "PrivateYaoQing2" : others == 1 ? "PrivateYaoQing1" : "PrivateYaoQing0";
    const std::string title = ui::scriptTextFilled(titleKey, {textOf(m_pRoomInfo, "id")});
    std::string rules;
    for (const char* name : {"huType", "zimoType", "ziType"}) {
        // A label that is absent adds nothing, not even its blank. With texts "a", "b" and "c" and
        // a last label "d", the rules read "a b c d".
        if (m_pRoomInfo != nullptr && ui::findChild<ui::Text>(m_pRoomInfo, name) != nullptr) {
            rules += textOf(m_pRoomInfo, name) + " ";
        }
    }
    rules += textOf(m_pRoomInfo, "fanXingType");
    const std::string description = players + rules + "," + ui::scriptText("PrivateTxt3");
    MissionWeiXin::getInstance()->shareUrlWeiXin(link, title, description, 0);
}

void ZKMJGameScence::XZDDButton_WeiXinImagic(engine::Node*) {
    // Sharing a picture of the table is no reason to leave it: the player stays seated.
    shareScreenshot();
}

// The voice talk ----------------------------------------------------------------------------

void ZKMJGameScence::Button_YuYinEvent(engine::Node*, ui::TouchEventType type) {
    // A cancelled touch ends the talk just like a release, so the recording may still be sent.
    // Other touch events, such as moves, leave it running.
    if (type == ui::TouchEventType::Began) {
        ZKMJButton_TalkBegin();
    } else if (type == ui::TouchEventType::Ended || type == ui::TouchEventType::Canceled) {
        ZKMJButton_TalkEnd();
    }
}

void ZKMJGameScence::ZKMJButton_TalkBegin() {
    // A second press during a talk would otherwise start the recorder again and overwrite the
    // timer id, leaving the first timer impossible to cancel.
    if (m_bTalking != 0) {
        return;
    }
    bridge::javaBridge().StartVoiceRecord();
    m_iTalkTimerID = TimerManager::getInstance().addTimer(
        this, &ZKMJGameScence::endButtonTalk, kLongestRecording);
    m_bTalking = 1;
    m_fTalkTime = 0.0f;
    if (m_pVoiceBg != nullptr) {
        m_pVoiceBg->setVisible(true);
    }
    if (m_pVoiceProcess != nullptr) {
        m_pVoiceProcess->setPercent(100.0f);
    }
    // Silences the game through the player alone; the stored settings stay untouched, which is
    // what lets restoreVolumes bring the sound back.
    engine::AudioPlayer::getInstance()->setEffectsVolume(0.0f);
    engine::AudioPlayer::getInstance()->setMusicVolume(0.0f);
}

void ZKMJGameScence::ZKMJButton_TalkEnd() {
    // A talk can be ended by the release or by the timer, whichever comes first. After the timer
    // has ended it at 10 seconds, the later release finds the flag cleared and returns, so nothing
    // is sent twice.
    if (m_bTalking != 1) {
        return;
    }
    m_bTalking = 0;
    TimerManager::getInstance().cancelTimer(m_iTalkTimerID);
    m_iTalkTimerID = 0;
    // The recorder is stopped before the length is judged, so a talk that is too short also
    // releases it and gets the sound back.
    const std::string path = bridge::javaBridge().StopVoiceRecord();
    if (m_pVoiceBg != nullptr) {
        m_pVoiceBg->setVisible(false);
    }
    restoreVolumes();
    engine::SettingsStore::getInstance()->setFloat(kVoiceTimeKey, m_fTalkTime);
    engine::SettingsStore::getInstance()->flush();
    // Must be worked out before the next line clears the time.
    const bool longEnough = m_fTalkTime >= kShortestRecording;
    m_fTalkTime = 0.0f;
    if (!longEnough) {
        return;
    }
    std::error_code error;
    // With the error code passed in, a failing file check does not throw but counts as no file,
    // and nothing is sent.
    if (!path.empty() && std::filesystem::exists(path, error)) {
        sendTalkFile(path);
    }
}

void ZKMJGameScence::endButtonTalk() { ZKMJButton_TalkEnd(); }

// Can be called with no talk running: the recorder and the volumes are touched only during one,
// while the timer, the time and the voice panel are reset either way. Unlike ZKMJButton_TalkEnd it
// stores no voice time.
void ZKMJGameScence::dropRecording() {
    if (m_bTalking != 0) {
        // The recorder stops and the muted sound comes back; nothing is sent.
        bridge::javaBridge().StopVoiceRecord();
        restoreVolumes();
    }
    m_bTalking = 0;
    TimerManager::getInstance().cancelTimer(m_iTalkTimerID);
    m_iTalkTimerID = 0;
    m_fTalkTime = 0.0f;
    if (m_pVoiceBg != nullptr) {
        m_pVoiceBg->setVisible(false);
    }
}
