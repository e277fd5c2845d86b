// The table scene's card flights (a discard to the centre, a card turned from the stock), the
// discard hint, and the frame animations it registers.

#include <cstdio>

#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Timeline.h"
#include "seat/ZKMJPlayer.h"
#include "table/ZKMJGameScence.h"
#include "table/ZKSetScence.h"

namespace {

// A discard's flight is the shorter of the two; the move and the scaling in bigCardMove both use
// this time, so the card reaches full size just as it lands.
constexpr double kDiscardFlightSeconds = 0.2;
constexpr double kStockFlightSeconds = 0.3;
constexpr const char* kHintTimelineFile = "kv_game_res/moveCardTips.csb";

// An animation of picture files, one frame each.
engine::Animation* animationOfFiles(const std::string& prefix, int first, int last, float delay,
                                    unsigned loops) {
    // Both ends of the range count: first 0 and last 5 give six frames, with the number appended
    // to the prefix unpadded, as in "hu0.png" to "hu5.png".
    engine::Animation* animation = engine::Animation::create();
    for (int i = first; i <= last; ++i) {
        animation->addSpriteFrameWithFile(prefix + std::to_string(i) + ".png");
    }
    animation->setDelayPerUnit(delay);
    animation->setLoops(loops);
    return animation;
}

}  // namespace

// The centre image itself does not move: a clone flies from the discarding seat's marker while the
// real one stays hidden, and the landing shows it again.
void ZKMJGameScence::bigCardMove(uint8_t card, engine::Vec2 from, engine::Vec2 to) {
    ZK_LOGD("bigCardMove");
    auto* bigCard = cardInfoChild<ui::ImageView>("bigCard");
    if (bigCard == nullptr) {
        return;
    }
    bigCard->setVisible(false);
    ui::Widget* flying = bigCard->clone();
    if (flying == nullptr) {
        return;
    }
    m_pCardInfo->addChild(flying, bigCard->getLocalZOrder());
    // updateCardInfoCard cancels this tag before it refreshes the centre, so a flight is tied to
    // the card it was started for and two do not overlap there.
    m_kLife.own(flying, kCentreFlightTag);
    flying->stopAllActions();
    flying->setScale(1.0f);
    flying->setVisible(true);
    // The clone was taken before this load, so it flies with the face the centre already had;
    // updateCardInfoCard loads the same card's face before it calls here.
    bigCard->loadTexture(largeFaceOf(card), ui::ImageSource::Frame);
    flying->setPosition(from);
    flying->setScale(0.5f);
    engine::Node* centre = bigCard;
    // The order matters: the centre card appears first and the clone goes last, so there is no
    // moment with neither on the table.
    flying->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::MoveTo::create(kDiscardFlightSeconds, to),
                                engine::ScaleTo::create(kDiscardFlightSeconds, 1.0f)}),
         engine::CallFunction::create([centre] { centre->setVisible(true); }),
         engine::RemoveSelf::create()}));
}

// Unlike a discard, a stock card travels face down: the back is cloned, and the face is seen only
// when the flight lands.
void ZKMJGameScence::sendCardAction(uint8_t card) {
    auto* back = cardInfoChild<ui::ImageView>("bigCardBack");
    auto* bigCard = cardInfoChild<ui::ImageView>("bigCard");
    if (back == nullptr || bigCard == nullptr) {
        return;
    }
    bigCard->setVisible(false);
    ui::Widget* flying = back->clone();
    if (flying == nullptr) {
        return;
    }
    m_pCardInfo->addChild(flying, back->getLocalZOrder());
    m_kLife.own(flying, kCentreFlightTag);
    flying->setPosition(back->getPosition());
    // Worked out before the flight and captured by value, so the landing shows this card even if
    // m_bOutCardData has changed meanwhile.
    const std::string face = largeFaceOf(card);
    ui::ImageView* centre = bigCard;
    flying->runAction(engine::Sequence::create(
        {engine::MoveTo::create(kStockFlightSeconds, bigCard->getPosition()),
         engine::CallFunction::create([centre, face] {
             centre->loadTexture(face, ui::ImageSource::Frame);
             centre->setVisible(true);
         }),
         engine::RemoveSelf::create()}));
}

void ZKMJGameScence::outCardNotify() {
    // The hint loops until stopped, so the earlier one is stopped and released first; otherwise
    // each call would leave another loop running on the root node.
    if (m_pOutCardTip) {
        m_pRootNode->stopAction(m_pOutCardTip.get());
        m_pOutCardTip.reset();
    }
    if (ui::Timeline* hint = ui::SceneReader::createTimeline(kHintTimelineFile)) {
        m_pOutCardTip = hint;
        hint->gotoFrameAndPlay(0, true);
        m_pRootNode->runAction(hint);
    }
    // The tip node and the line are shown even when the timeline could not be made; only the
    // movement is missing then.
    if (m_pTipsNode != nullptr) {
        m_pTipsNode->setVisible(true);
    }
    if (m_pOutCardLine != nullptr) {
        m_pOutCardLine->setVisible(true);
    }
}

void ZKMJGameScence::initAnimation() {
    engine::AnimationCache* cache = engine::AnimationCache::getInstance();
    // At 0.1 s a frame, "hu" plays its six pictures once in 0.6 s, while "zimo" plays three
    // pictures three times in 0.9 s.
    if (engine::Animation* hu = animationOfFiles("kv_game_res/hu/hu", 0, 5, 0.1f, 1)) {
        cache->addAnimation(hu, "hu");
    }
    if (engine::Animation* zimo = animationOfFiles("kv_game_res/zimo/zimo", 1, 3, 0.1f, 3)) {
        cache->addAnimation(zimo, "zimo");
    }
}

void ZKMJGameScence::playHuEffectByKind(uint32_t huKind) {
    const char* file = nullptr;
    // The kind is compared as a whole value, not tested bit by bit: 0x20 has its own sound, but a
    // combination such as 0x21 matches no case and stays silent.
    switch (huKind) {
        case 0x8000: file = "tianhu.mp3"; break;
        case 0x4000: file = "hu_dihu.mp3"; break;
        case 0x20: file = "hu_korvan.mp3"; break;
        case 2: file = "hu_paohu.mp3"; break;
        case 1:
        case 4:
        case 0x40: file = "hu.mp3"; break;
        default: return;
    }
    // With no stored setting the default of 1 applies, which picks "sound/02/"; only a stored 0
    // picks "sound/01/".
    const bool mandarin =
        engine::SettingsStore::getInstance()->getInt(ZKSetScence::kMandarinKey, 1) != 0;
    engine::AudioPlayer::getInstance()->playEffect(std::string(mandarin ? "sound/02/" : "sound/01/") + file,
                                                   false, 1.0f, 0.0f, 1.0f);
}

std::string ZKMJGameScence::getHuNameByKind(uint32_t) const { return {}; }
