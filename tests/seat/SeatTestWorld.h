#pragma once

// The seat views on the engine stand-in, inside a small double of the table scene: it loads
// the table's scene file, builds the three seats the way the table does, forwards touches to
// the local seat as the table's touch layer does, and records what the seats ask of it.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/ClientUserItem.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "rules/CGameLogic.h"
#include "seat/Card.h"
#include "seat/ZKMJPlayer.h"
#include "seat/ZKMJTableScene.h"
#include "support/EngineHarness.h"

namespace seattest {

struct SentMessage {
    int sub = 0;
    std::vector<uint8_t> body;
};

// Card codes.
inline constexpr uint8_t small(int value) {
    return static_cast<uint8_t>(value);
}
inline constexpr uint8_t big(int value) {
    return static_cast<uint8_t>(0x10 | value);
}
inline uint8_t indexOf(uint8_t code) {
    return CGameLogic::getInstance()->SwitchToCardIndex(code);
}
// A card as a short word for expectations: "s3" for small 3, "b10" for big 10.
inline std::string cardName(uint8_t code) {
    return std::string(code >= 0x11 ? "b" : "s") + std::to_string(code & 0x0F);
}

// A seat's hand as the player reads it: "column:bottom..top | ...", columns in card widths
// from column 0 (halves where a move left them between columns), an empty layer under a card
// as "_", cards standing on one spot joined by "+".
inline std::string handLayout(const ZKMJPlayer& seat) {
    const float w = seat.m_CardSize.width;
    std::map<float, std::map<long, std::string>> columns;
    for (const auto& card : seat.m_HandCards) {
        const engine::Vec2 at = card->getPosition();
        const float column = std::round((at.x - seat.m_fOrgPosX) / w * 2) / 2;
        const long layer = std::lround((at.y - seat.m_fBasePosY) / seat.m_fLayerHeight);
        std::string& spot = columns[column][layer];
        spot += (spot.empty() ? "" : "+") + cardName(card->m_cbCardData);
    }
    std::ostringstream text;
    for (const auto& [column, cards] : columns) {
        text << (text.tellp() > 0 ? " | " : "") << column << ":";
        for (long layer = std::min(0L, cards.begin()->first); layer <= cards.rbegin()->first;
             ++layer) {
            const auto found = cards.find(layer);
            text << (layer > std::min(0L, cards.begin()->first) ? " " : "")
                 << (found == cards.end() ? "_" : found->second);
        }
    }
    return text.str();
}

class TableDouble : public engine::Layer, public ZKMJTableScene {
public:
    static TableDouble* create() { return engine::createObject<TableDouble>(); }

    using engine::Layer::init;
    bool init() override {
        if (!engine::Layer::init()) {
            return false;
        }
        auto* frames = engine::SpriteFrameCache::getInstance();
        frames->addSpriteFramesWithFile("kv_game_res/card.plist");
        frames->addSpriteFramesWithFile("ui1.plist");
        root = ui::SceneReader::createNode("kv_game_res/GameScene.csb");
        if (root == nullptr) {
            return false;
        }
        root->setContentSize(engine::Director::getInstance()->getVisibleSize());
        ui::doLayout(root);
        addChild(root);
        for (int i = 0; i < 3; ++i) {
            seats[i] = std::make_unique<ZKMJPlayer>(
                i, root->getChildByName("player_" + std::to_string(i)), 0u);
            seats[i]->m_pGameScence = this;
        }
        setTouchEnabled(true);
        return true;
    }

    ~TableDouble() override {
        for (auto& seat : seats) {
            seat.reset();
        }
    }

    // ZKMJTableScene
    bool isReconnecting() const override { return reconnecting; }
    bool canSendOutCard() const override { return outCardTurn; }
    bool sendGameMessage(int sub, const void* data, int size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({sub, std::vector<uint8_t>(bytes, bytes + (bytes == nullptr ? 0 : size))});
        return true;
    }
    void queryPlayerInfo() override { ++queries; }
    void playChairVoice(uint16_t chair) override { replayedChairs.push_back(chair); }
    engine::Node* createGameRecord() override {
        if (!recordLayerWorks) {
            return nullptr;
        }
        engine::Layer* record = engine::Layer::create();
        record->setName("GameRecord");
        return record;
    }

    // The table's touch layer: every touch closes popups it misses; while a game is played the
    // local seat drags, and a card dropped above the play line is sent as the discard.
    bool onTouchBegan(engine::Touch* touch, engine::TouchEvent*) override {
        for (auto& seat : seats) {
            seat->hideHeadInfo(touch);
        }
        return playing && seats[0]->ccTouchBegan(touch, this);
    }
    void onTouchMoved(engine::Touch* touch, engine::TouchEvent*) override {
        if (playing) {
            seats[0]->ccTouchMoved(touch);
        }
    }
    void onTouchEnded(engine::Touch* touch, engine::TouchEvent*) override {
        if (!playing) {
            return;
        }
        engine::Node* line = root->getChildByName("outCardLine");
        const engine::Vec2 world = root->convertToWorldSpace(line->getPosition());
        if (seats[0]->ccTouchEnded(touch, world, engine::Vec2())) {
            sendGameMessage(1, &seats[0]->m_cbOutCard, 1);
        }
    }
    void onTouchCancelled(engine::Touch* touch, engine::TouchEvent* event) override {
        onTouchEnded(touch, event);
    }

    // What the table does to every seat at game start before it deals.
    void prepareGameStart() {
        for (auto& seat : seats) {
            seat->defaultState(0);
        }
        auto* cardInfo = root->getChildByName("cardInfo");
        bigCard = ui::findChild<ui::ImageView>(cardInfo, "bigCard");
        engine::Node* back = cardInfo->getChildByName("bigCardBack");
        engine::Node* sendPos = root->getChildByName("sendCardPos");
        for (auto& seat : seats) {
            seat->m_BigCardBackPos = cardInfo->convertToWorldSpace(back->getPosition());
            seat->m_SendCardPos = root->convertToWorldSpace(sendPos->getPosition());
            seat->m_pBigCard = bigCard;
            seat->cleanDeskInfo();
        }
    }

    engine::Vec2 playLineWorld() const {
        engine::Node* line = root->getChildByName("outCardLine");
        return root->convertToWorldSpace(line->getPosition());
    }

    int countSent(int sub) const {
        int count = 0;
        for (const SentMessage& message : sent) {
            count += message.sub == sub ? 1 : 0;
        }
        return count;
    }

    engine::Node* root = nullptr;
    ui::ImageView* bigCard = nullptr;
    std::array<std::unique_ptr<ZKMJPlayer>, 3> seats;
    bool reconnecting = false;
    bool outCardTurn = true;
    bool playing = true;
    bool recordLayerWorks = true;
    int queries = 0;
    std::vector<uint16_t> replayedChairs;
    std::vector<SentMessage> sent;
};

// A room user as the room connection keeps it. Texts are given in UTF-8.
struct SeatUser {
    SeatUser(uint32_t userId, uint16_t userChair) : id(userId), chair(userChair) {}
    SeatUser& withGender(uint8_t value) {
        gender = value;
        return *this;
    }
    SeatUser& withStatus(uint8_t value) {
        status = value;
        return *this;
    }
    SeatUser& named(std::string value) {
        nickname = std::move(value);
        return *this;
    }
    SeatUser& withHead(std::string value) {
        headHttp = std::move(value);
        return *this;
    }
    SeatUser& withIp(std::string value) {
        ip = std::move(value);
        return *this;
    }
    SeatUser& at(std::string value) {
        address = std::move(value);
        return *this;
    }

    uint32_t id = 0;
    uint16_t chair = 0;
    uint8_t gender = 0;
    uint8_t status = US_SIT;
    std::string nickname;
    std::string headHttp;
    std::string ip;
    std::string address;
};

inline engine::RefPtr<IClientUserItem> makeUser(const SeatUser& spec) {
    engine::RefPtr<IClientUserItem> item(new IClientUserItem());
    item->release();  // the handle keeps the one reference
    tagUserInfo* info = item->GetUserInfo();
    info->dwUserID = spec.id;
    info->dwGameID = spec.id + 50000;
    info->wChairID = spec.chair;
    info->wTableID = 1;
    info->cbGender = spec.gender;
    info->cbUserStatus = spec.status;
    framework::setFixedText(info->szNickName, utility::utf8ToGb2312(spec.nickname));
    framework::setFixedText(info->szUnderWrite, utility::utf8ToGb2312(spec.address));
    framework::setFixedText(info->szLogonIp, spec.ip);
    framework::setFixedText(info->szHeadHttp, spec.headHttp);
    return item;
}

// The engine, the scripts and a table double in the running scene.
class SeatFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
        ASSERT_TRUE(ui::ScriptValues::shared().loadFile("Script/ZKScriptValueStr.xml"));
        table = engine::RefPtr<TableDouble>(TableDouble::create());
        ASSERT_TRUE(table);
        harness.scene()->addChild(table.get());
        harness.frame();
    }

    void TearDown() override {
        if (table) {
            table->removeFromParent();
        }
        table.reset();
    }

    ZKMJPlayer& seat(int index) { return *table->seats[static_cast<std::size_t>(index)]; }
    ZKMJPlayer& local() { return seat(0); }

    // A user sits down on a seat, as the table base adds a seat to its list.
    engine::RefPtr<IClientUserItem> sitDown(int index, SeatUser spec) {
        engine::RefPtr<IClientUserItem> item = makeUser(spec);
        ZKMJPlayer& view = seat(index);
        view.setUserItem(item.get());
        view.PlayerEnter();
        view.upPlayerInfo();
        view.upPlayerState();
        return item;
    }

    // The hand node's point as a world point, for touches.
    engine::Vec2 world(engine::Vec2 handPoint) {
        return local().m_pHandNode->convertToWorldSpace(handPoint);
    }

    // The counts of a hand given as codes.
    static std::array<uint8_t, kCardIndexCount> countsOf(const std::vector<uint8_t>& codes) {
        std::array<uint8_t, kCardIndexCount> counts{};
        for (uint8_t code : codes) {
            ++counts[indexOf(code)];
        }
        return counts;
    }

    void setHand(const std::vector<uint8_t>& codes) {
        const auto counts = countsOf(codes);
        std::copy(counts.begin(), counts.end(), local().m_cbCardIndex);
    }

    testing_support::EngineHarness harness;
    engine::RefPtr<TableDouble> table;
};

// Test captures go to "captures/" under the test's working folder (the build's tests folder),
// where a person can open them.
inline std::string capturePath(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::current_path() / "captures";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

}  // namespace seattest
