/*
 * Fills the summary of a finished match and handles its two buttons. init loads and sizes the
 * layout; showGameEndInfo then writes the room data, marks the owner, binds the buttons and passes
 * each row to showRow, which sets counters, score and pictures and calls showHead for the
 * portrait. Row, seat and panel are matched by index alone, so the caller must hand over both
 * arrays in the same order. Both buttons send a stand-up request, but sharing takes a screenshot
 * first and also exits the table.
 */
#include "table/GameEndLayer.h"

#include "platform/engine/ClippingNode.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/Sprite.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "seat/ZKMJPlayer.h"
#include "services/MissionWeiXin.h"
#include "table/RoomRequests.h"
#include "table/ZKMJGameScence.h"

namespace {

constexpr const char* kPlusAtlas = "number/0123456789_1.png";
constexpr const char* kMinusAtlas = "number/0123456789_2.png";
constexpr float kAtlasCellWidth = 26.0f;
constexpr float kAtlasCellHeight = 37.0f;
constexpr const char* kScreenshotFile = "screenshot.png";

void setText(engine::Node* parent, const char* name, const std::string& text) {
    if (auto* label = parent ? ui::findChild<ui::Text>(parent, name) : nullptr) {
        label->setString(text);
    }
}

void showImage(engine::Node* parent, const char* name, const char* file) {
    if (auto* image = parent ? ui::findChild<ui::ImageView>(parent, name) : nullptr) {
        image->setVisible(true);
        image->loadTexture(file, ui::ImageSource::File);
    }
}

}  // namespace

// 120 becomes ".120", -35 becomes "/35" and 0 becomes ".0". The negation is done in 64 bits, so
// the lowest 32-bit score, -2147483648, still has a magnitude.
std::string GameEndLayer::scoreAtlasText(int64_t total) {
    // The atlas draws "." as its plus cell and "/" as its minus cell.
    std::string text(1, total >= 0 ? '.' : '/');
    return text.append(std::to_string(total >= 0 ? total : -total));
}

bool GameEndLayer::init(ZKMJGameScence* table) {
    if (!engine::Layer::init()) {
        return false;
    }
    m_pGameScence = table;
    m_pRootNode = ui::SceneReader::createNode(kSceneFile);
    if (m_pRootNode == nullptr) {
        // A missing layout does not fail the layer: it exists without content, and showGameEndInfo
        // returns at once because it finds no background.
        return true;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    m_pRootNode->setContentSize(visible);
    ui::doLayout(m_pRootNode);
    addChild(m_pRootNode);
    if (engine::Node* background = ui::childByName(m_pRootNode, "sceneBG")) {
        // One factor taken from the width scales both axes, so the picture keeps its proportions:
        // a visible width of 667 gives 0.5.
        background->setScale(visible.width / kBackgroundWidth);
    }
    return true;
}

// Called from showGameEndInfo, so the buttons have no click handlers until the summary has been
// filled.
void GameEndLayer::bindButtons() {
    if (auto* share = ui::findChild<ui::Button>(m_pRootNode, "btnShare")) {
        share->setPressedZoomEnabled(true);
        share->addClickEventListener([this](engine::Node* sender) { XZDDButton_WeiXinImagic(sender); });
    }
    if (auto* out = ui::findChild<ui::Button>(m_pRootNode, "btnOut")) {
        out->setPressedZoomEnabled(true);
        out->addClickEventListener([](engine::Node*) {
            ZK_LOGD("GameEndLayer---Back");
            room_requests::standUp();
        });
    }
}

// seats must have three entries whatever count is, because the owner marks are set for all three
// panels; an entry may be null. rows needs count entries, of which at most three are read.
void GameEndLayer::showGameEndInfo(ZKMJPlayer* const* seats, int roomNumber,
                                   const std::string& time, int playedCount,
                                   const tagPlayerInfo* rows, int count, int creatorUserId) {
    engine::Node* background = m_pRootNode ? ui::childByName(m_pRootNode, "sceneBG") : nullptr;
    if (background == nullptr) {
        return;
    }
    setText(background, "gameID", std::to_string(roomNumber));
    setText(background, "textTime", time);
    setText(background, "textJu", std::to_string(playedCount));
    for (int i = 0; i < 3; ++i) {
        engine::Node* panel = ui::childByName(background, "player_" + std::to_string(i));
        engine::Node* mark = panel ? ui::childByName(panel, "imgFangZhu") : nullptr;
        if (mark != nullptr) {
            // An empty seat counts as user 0, which the next line rejects, so a creator id of 0
            // marks nobody.
            const uint32_t userId = seats[i] ? seats[i]->GetUserID() : 0;
            mark->setVisible(userId != 0 && userId == static_cast<uint32_t>(creatorUserId));
        }
    }
    bindButtons();
    // With a count of 2 the third panel gets no row and keeps what the layout put there.
    for (int i = 0; i < count && i < 3; ++i) {
        if (engine::Node* panel = ui::childByName(background, "player_" + std::to_string(i))) {
            showRow(panel, seats[i], rows[i]);
        }
    }
}

void GameEndLayer::showRow(engine::Node* panel, ZKMJPlayer* seat, const tagPlayerInfo& row) {
    setText(panel, "textPinghu", std::to_string(row.pinghu));
    setText(panel, "textZimo", std::to_string(row.zimo));
    setText(panel, "textDianpao", std::to_string(row.dianpao));
    setText(panel, "textFanXing", std::to_string(row.fanxing));
    setText(panel, "textTianhu", std::to_string(row.tianhu));
    setText(panel, "textDihu", std::to_string(row.dihu));
    setText(panel, "text35", std::to_string(row.sanLongWuKan));
    // A total of 0 takes the winning pictures and the plus atlas, in step with scoreAtlasText,
    // which also gives 0 the plus sign.
    const bool won = row.score >= 0;
    if (auto* score = ui::findChild<ui::TextAtlas>(panel, "score")) {
        // The atlas starts at ".", and in ASCII "/" and "0" to "9" follow directly. The plus is
        // therefore cell 0, the minus cell 1 and the digit 0 cell 2; another start character would
        // shift every glyph.
        score->setProperty(scoreAtlasText(row.score), won ? kPlusAtlas : kMinusAtlas, kAtlasCellWidth,
                           kAtlasCellHeight, ".");
    }
    showImage(panel, "winImg", won ? "kv_game_res/gameEnd_win.png" : "kv_game_res/gameEnd_lose.png");
    showImage(panel, "bg", won ? "kv_game_res/box_win_bg.png" : "kv_game_res/box_lose_bg.png");
    showHead(panel, seat);
    setText(panel, "name", row.name);
}

// The name comes from the row but the portrait from the seat, so a player without a seat object
// still gets a full row, only without a picture.
void GameEndLayer::showHead(engine::Node* panel, ZKMJPlayer* seat) {
    engine::Node* head = ui::childByName(panel, "head");
    if (head == nullptr || seat == nullptr) {
        return;
    }
    engine::Sprite* picture = nullptr;
    // A portrait built by an earlier call is found by its name and reused, so filling the panel
    // twice does not stack two clipping nodes.
    if (engine::Node* clip = head->getChildByName("clipping")) {
        picture = dynamic_cast<engine::Sprite*>(clip->getChildByName("head"));
    } else {
        engine::ClippingNode* clipNode = engine::ClippingNode::create(engine::Sprite::create("headMask.png"));
        picture = engine::Sprite::create();
        if (clipNode == nullptr || picture == nullptr) {
            return;
        }
        clipNode->setInverted(false);
        // The picture is drawn only where the mask's alpha is above one half, which cuts it to the
        // mask's shape.
        clipNode->setAlphaThreshold(0.5f);
        clipNode->setName("clipping");
        picture->setName("head");
        picture->setContentSize(head->getContentSize());
        clipNode->addChild(picture);
        const engine::Size size = head->getContentSize();
        clipNode->setPosition(size.width / 2.0f, size.height / 2.0f);
        head->addChild(clipNode, 1);
    }
    const std::string address = seat->GetHeadHttp();
    // Covers a clipping node whose child is not a sprite, and a player without a picture address,
    // for whom no download is started.
    if (picture != nullptr && !address.empty()) {
        HeadImageDownloader::getInstance()->loadHeadImage(picture, address, seat->GetUserID(), true);
    }
}

void GameEndLayer::XZDDButton_WeiXinImagic(engine::Node*) {
    ZK_LOGD("GameEndLayer---WeiXinImagic");
    // The callback can run after this method has returned. The counted reference keeps the table
    // alive until then, and the layer itself is not captured, so it may already be gone.
    engine::RefPtr<ZKMJGameScence> table(m_pGameScence);
    engine::captureScreen(
        [table](bool saved, const std::string& path) {
            // Without a saved picture nothing is shared and the player stays at the summary, where
            // both buttons still work.
            if (!saved || !table) {
                return;
            }
            MissionWeiXin::getInstance()->shareScreenWeiXin(path, 0);
            // The match is over: after the share the player leaves the table for the lobby.
            room_requests::standUp();
            table->ExitGame();
        },
        kScreenshotFile);
}
