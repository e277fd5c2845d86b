// The seat's voices, its voice-message bubble and the pictures that pop up over it.
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "seat/SeatNodes.h"
#include "seat/ZKMJPlayer.h"

namespace {

// Turns action codes into voice files and runs the seat's short-lived pictures as timed action
// sequences. playSound picks a file name by code and puts the folder for gender and language
// before it. The voice bubble lives from playVoiceAction until updateVoiceTime has counted
// m_fVoiceTime down, and m_bVoicePlaying blocks a second start in between. showAnimation,
// showImage and showHuAnimation share m_pAnimationSp, so each stops the sprite's running actions
// before starting its own.
constexpr const char* kVoiceCountdownKey = "UpdateTime";
constexpr float kRippleStep = 0.2f;

// The kind is compared as a whole value, not bit by bit: 0x100 alone gives hu_slwk.mp3, while a
// combination such as 0x300 matches no case and gets the plain hu.mp3.
std::string huVoiceOf(uint32_t huKind) {
    switch (huKind) {
        case 0x100:
            return "hu_slwk.mp3";
        case 0x200:
            return "hu_zimo.mp3";
        case 0x4000:
            return "hu_dihu.mp3";
        case 0x8000:
            return "hu_tianhu.mp3";
        default:
            return "hu.mp3";
    }
}

using seatnodes::setShown;

// A picture that shows, scales twice, stays a moment and hides.
void popUp(engine::Node* node, float firstScale, float thenScale) {
    // A sequence still running from an earlier call would hide the node too early, so it is
    // dropped first. The scale is reset because the last run left the node at thenScale. One run
    // takes 0.2 + 0.2 + 0.5 = 0.9 seconds.
    node->stopAllActions();
    node->setScale(1.0f);
    node->setVisible(true);
    node->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.2, firstScale),
        engine::ScaleTo::create(0.2, thenScale),
        engine::Delay::create(0.5),
        engine::Hide::create(),
        engine::CallFunction::create([node] { node->stopAllActions(); }),
    }));
}

}  // namespace

// Voices ------------------------------------------------------------------------------------

std::string ZKMJPlayer::voiceFolder() const {
    const bool mandarin = engine::SettingsStore::getInstance()->getInt("mandarin", 0) != 0;
    const bool female = m_iGender != 0;
    // The first digit is the gender, the second the language: gender 0 without mandarin gives
    // "sound/01/", a nonzero gender with mandarin gives "sound/12/".
    return std::string("sound/") + (female ? "1" : "0") + (mandarin ? "2" : "1") + "/";
}

std::string ZKMJPlayer::actionVoiceOf(uint32_t code) const {
    switch (code) {
        case 1:
            return "saochuan.mp3";
        case 2:
            // The weaves are counted at the moment of playing, so they must be up to date by then;
            // setPaoCardResoult stores its pao before it calls playSound. One earlier ti plus the
            // new pao makes 2 and selects chongduo.mp3.
            return tiPaoWeaveCount() >= 2 ? "chongduo.mp3" : "kaiduo.mp3";
        case 4:
            return "sao.mp3";
        // Not taken from a message's weave kind: setWeiCardResoult passes 5 itself when the wei's
        // card is foul.
        case 5:
            return "guoSao.mp3";
        case 8:
        case 16:
            return "chi.mp3";
        case 32:
            return "peng.mp3";
        default:
            return "";  // kan among them: no voice
    }
}

// Ti and pao weaves held; counted only once the seat holds two weaves or more.
int ZKMJPlayer::tiPaoWeaveCount() const {
    const int held = std::min<int>(m_cbWeaveCount, kMaxWeaveCount);
    if (held < 2) {
        return 0;
    }
    int count = 0;
    for (int i = 0; i < held; ++i) {
        const uint32_t kind = m_WeaveItemArray[i].dwWeaveKind;
        if (kind == kActionTi || kind == kActionPao) {
            ++count;
        }
    }
    return count;
}

// The same number means different things in the two tables, so isHu decides which one reads the
// code.
void ZKMJPlayer::playSound(uint32_t code, bool isHu) {
    const std::string file = isHu ? huVoiceOf(code) : actionVoiceOf(code);
    // Codes without a voice end here; otherwise the bare folder would go to the player as a file
    // name.
    if (file.empty()) {
        return;
    }
    engine::AudioPlayer::getInstance()->playEffect(voiceFolder() + file, false, 1.0f, 0.0f, 1.0f);
}

void ZKMJPlayer::playEffect(const std::string& file) {
    engine::AudioPlayer::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

// Voice-message bubble -----------------------------------------------------------------------

void ZKMJPlayer::playVoiceAction(float seconds) {
    // A message that arrives while another is showing is dropped and leaves the running countdown
    // as it is. The seat node is required because the countdown is scheduled on it.
    if (m_bVoicePlaying || m_pVoiceBg == nullptr || m_pSeatNode == nullptr) {
        return;
    }
    m_fVoiceTime = seconds;
    m_bVoicePlaying = 1;
    m_pVoiceBg->setVisible(true);
    // The ripple loop repeats forever and the end of a countdown merely hides the bubble, so the
    // previous loop is removed here before a new one is added.
    m_pVoiceBg->stopAllActions();

    if (auto* time = ui::findChild<ui::Text>(m_pVoiceBg, "time")) {
        std::ostringstream text;
        text << seconds;
        time->setString(text.str());
        const engine::Size bubble = m_pVoiceBg->getContentSize();
        // The width is measured after the new text is set, which keeps a margin of 10 at the
        // right: a bubble 200 wide with a text 30 wide gives x = 160.
        time->setPosition(engine::Vec2(bubble.width - time->getContentSize().width - 10.0f,
                                       bubble.height * 0.5f));
    }
    m_pSeatNode->schedule([this](float dt) { updateVoiceTime(dt); }, kVoiceCountdownKey);

    engine::Node* ripple2 = m_pVoiceBg->getChildByName("ripple2");
    engine::Node* ripple3 = m_pVoiceBg->getChildByName("ripple3");
    setShown(ripple2, false);
    setShown(ripple3, false);
    // The callbacks hold counted references, so the ripple nodes stay alive as long as the loop
    // that uses them.
    engine::RefPtr<engine::Node> second(ripple2);
    engine::RefPtr<engine::Node> third(ripple3);
    // One round lasts 0.6 seconds: ripple2 appears at 0.2, ripple3 at 0.4, and both vanish at 0.6.
    m_pVoiceBg->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::Delay::create(kRippleStep),
        engine::CallFunction::create([second] { setShown(second.get(), true); }),
        engine::Delay::create(kRippleStep),
        engine::CallFunction::create([third] { setShown(third.get(), true); }),
        engine::Delay::create(kRippleStep),
        engine::CallFunction::create([second, third] {
            setShown(second.get(), false);
            setShown(third.get(), false);
        }),
    })));
}

void ZKMJPlayer::updateVoiceTime(float dt) {
    m_fVoiceTime -= dt;
    auto* time = m_pVoiceBg != nullptr ? ui::findChild<ui::Text>(m_pVoiceBg, "time") : nullptr;
    // Exactly 0 still counts as running. With 0.05 seconds left and a dt of 0.1 the rest is -0.05,
    // and the bubble is closed below.
    if (m_fVoiceTime >= 0.0f) {
        char text[32];
        std::snprintf(text, sizeof(text), "%0.1f\"", static_cast<double>(m_fVoiceTime));
        if (time != nullptr) {
            time->setString(text);
        }
        return;
    }
    if (time != nullptr) {
        time->setString("0\"");
    }
    if (m_pSeatNode != nullptr) {
        m_pSeatNode->unschedule(kVoiceCountdownKey);
    }
    // From here on playVoiceAction accepts a new message.
    m_bVoicePlaying = 0;
    setShown(m_pVoiceBg, false);
    m_fVoiceTime = 0.0f;
}

// Pictures over the seat -----------------------------------------------------------------------

void ZKMJPlayer::showAnimation(const std::string& file) {
    if (m_pAnimationSp == nullptr) {
        return;
    }
    m_pAnimationSp->setTexture(file);
    popUp(m_pAnimationSp, 0.5f, 1.5f);
}

void ZKMJPlayer::hideImage() {
    if (m_pAnimationSp != nullptr) {
        // Ends a pop-up or hu animation halfway, so none of its later steps run on the hidden
        // sprite.
        m_pAnimationSp->stopAllActions();
        m_pAnimationSp->setVisible(false);
    }
    if (m_pDianPaoNode != nullptr) {
        // showDianPao adds a new picture on each call, so hiding the node also has to empty it.
        m_pDianPaoNode->removeAllChildren();
        m_pDianPaoNode->setVisible(false);
    }
    hideDangdi();
}

void ZKMJPlayer::hideDangdi() {
    if (m_pDangdiImg != nullptr) {
        m_pDangdiImg->stopAllActions();
        m_pDangdiImg->setVisible(false);
    }
}

void ZKMJPlayer::showImage(const std::string& frameName) {
    if (m_pAnimationSp == nullptr) {
        return;
    }
    // Without this, a second picture shown 0.8 seconds after the first would be hidden by the
    // first one's timer after only 0.2 seconds.
    m_pAnimationSp->stopAllActions();
    m_pAnimationSp->setVisible(true);
    m_pAnimationSp->setSpriteFrame(frameName);
    m_pAnimationSp->runAction(
        engine::Sequence::create({engine::Delay::create(1.0), engine::Hide::create()}));
}

void ZKMJPlayer::showExpression(uint32_t n) {
    if (m_pFace == nullptr) {
        return;
    }
    m_pFace->stopAllActions();
    if (m_pHeadBtn != nullptr) {
        m_pFace->setPosition(m_pHeadBtn->getPosition());
    }
    char frame[32];
    // The buffer suffices for any 32-bit number: 9 characters, up to 10 digits, ".png" and the
    // terminator make 24.
    std::snprintf(frame, sizeof(frame), "biaoqing_%u.png", n);
    m_pFace->setSpriteFrame(std::string(frame));
    m_pFace->setVisible(true);
    // The offset is zero, so the face hops in place: five jumps of height 10 in 5 seconds, one per
    // second, ending where it began.
    m_pFace->runAction(engine::Sequence::create({
        engine::JumpBy::create(5.0, engine::Vec2(0, 0), 10.0f, 5),
        engine::Hide::create(),
    }));
}

void ZKMJPlayer::showDianPao() {
    if (m_pDianPaoNode == nullptr || m_pSeatNode == nullptr) {
        return;
    }
    m_pDianPaoNode->setVisible(true);
    if (engine::Sprite* picture = engine::Sprite::create("kv_game_res/dianpao.png")) {
        m_pDianPaoNode->addChild(picture);
    }
    // The timer runs on the seat node, not on the holder, so the callback keeps its own reference
    // to the holder for those 3 seconds.
    engine::RefPtr<engine::Node> holder(m_pDianPaoNode);
    m_pSeatNode->runAction(engine::Sequence::create({
        engine::Delay::create(3.0),
        engine::CallFunction::create([holder] {
            holder->removeAllChildren();
            holder->setVisible(false);
        }),
    }));
}

void ZKMJPlayer::showDangDi() {
    if (m_pDangdiImg == nullptr) {
        return;
    }
    // Grows first and then shrinks, the reverse of showAnimation's 0.5 and 1.5.
    popUp(m_pDangdiImg, 1.5f, 0.5f);
}

void ZKMJPlayer::showHuAnimation(const std::string& name) {
    if (m_pAnimationSp == nullptr) {
        return;
    }
    // Without its animation the effect sprite would stay shown, with whatever picture it had
    // last, until the next reset.
    engine::Animate* play =
        engine::Animate::create(engine::AnimationCache::getInstance()->getAnimation(name));
    if (play == nullptr) {
        ZK_LOGW("ZKMJPlayer::showHuAnimation: no animation \"%s\"", name.c_str());
        return;
    }
    engine::Sprite* picture = m_pAnimationSp;
    picture->stopAllActions();
    // showAnimation leaves this same sprite at scale 1.5, which would enlarge the hu animation.
    picture->setScale(1.0f);
    picture->setVisible(true);
    picture->runAction(engine::Sequence::create({
        play,
        engine::Delay::create(2.0),
        engine::CallFunction::create([picture] {
            picture->stopAllActions();
            picture->setVisible(false);
        }),
    }));
}
