/*
 * Times the engine on two scenes built by hand: one frame of a scene full of running actions, and
 * the drawing of a still card table, with and without saving it as a PNG. All benchmarks share the
 * one Director, so each builder resets it, starts its own scene and runs a single frame before the
 * timed loop begins. After the loop the action count is read from that same Director, and only
 * then is it reset, since the count belongs to the running scene.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Actions.h"
#include "platform/engine/ClippingNode.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Node.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/Sprite.h"

namespace {

using namespace engine;

// A table-like scene: 500 nodes in 10 layers, 200 of them moving or fading for ever, 20 with
// a per-frame update.
void buildBusyScene(std::vector<float>& updated) {
    Director* director = Director::getInstance();
    director->reset();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    int made = 0;
    for (int l = 0; l < 10; ++l) {
        Layer* layer = Layer::create();
        scene->addChild(layer, l);
        ++made;
        // The layers count towards the 500 too. Each of the first nine takes 1 + 50, which makes
        // 459; the tenth brings the count to 460 and has room for only 40 nodes, so there are 490
        // plain nodes in all.
        for (int i = 0; made < 500 && i < 50; ++i, ++made) {
            Node* node = Node::create();
            node->setContentSize({46, 66});
            node->setPosition(static_cast<float>(i * 20), static_cast<float>(l * 60));
            layer->addChild(node, i % 3);
            const int index = l * 50 + i;
            if (index < 200) {
                // Even nodes move and odd ones fade. The way back undoes the way there, so nothing
                // drifts however many frames are timed: 0.7 + 0.1 + 0.7 s makes a cycle of 1.5 s,
                // or 90 frames. The cast gives both branches of the conditional one common pointer
                // type.
                FiniteTimeAction* there = index % 2 == 0 ? static_cast<FiniteTimeAction*>(MoveBy::create(0.7, {30, 0}))
                                                         : FadeTo::create(0.7, 80);
                FiniteTimeAction* back = index % 2 == 0 ? static_cast<FiniteTimeAction*>(MoveBy::create(0.7, {-30, 0}))
                                                        : FadeTo::create(0.7, 255);
                node->runAction(RepeatForever::create(Sequence::create({there, Delay::create(0.1), back})));
            } else if (index < 220) {
                // Indexes 200 to 219 map to slots 0 to 19, so the caller must pass at least 20
                // elements. The callback keeps a raw pointer into the vector, which must neither
                // grow nor go away while the updates are scheduled.
                float* slot = &updated[static_cast<std::size_t>(index - 200)];
                director->getScheduler()->scheduleUpdate([slot](float dt) { *slot += dt; }, node, 0);
            }
        }
    }
    // Run here so that work done only on a scene's first frame stays out of the timed loop.
    director->mainLoop(1.0 / 60);
}

// Every benchmark of this program reports the same counter: the CSV output takes its columns
// from the first benchmark it reports (the order changes with filters and interleaving) and
// refuses a later one with a counter it has no column for.
//   actions: the actions running in the scene benchmarked.
void reportSceneFigures(benchmark::State& state) {
    state.counters["actions"] = static_cast<double>(Director::getInstance()->getActionManager()->count());
}

void BM_FrameOfBusyScene(benchmark::State& state) {
    std::vector<float> updated(20, 0.0f);
    buildBusyScene(updated);
    Director* director = Director::getInstance();
    for (auto _ : state) {
        director->mainLoop(1.0 / 60);
    }
    // Marks the sums as used, so the compiler cannot drop the work that fills them.
    benchmark::DoNotOptimize(updated.data());
    reportSceneFigures(state);
    director->reset();
}
BENCHMARK(BM_FrameOfBusyScene)->Unit(benchmark::kMicrosecond);

Sprite* picture(const std::string& name, Size size, Vec2 place) {
    Sprite* sprite = Sprite::createWithSpriteFrame(SpriteFrame::create(name, size, "card.plist"));
    sprite->setPosition(place);
    return sprite;
}

std::string cardName(int index) {
    static const char* const kinds[] = {"s_card", "b_card", "s_s_card", "b_s_card"};
    // The kind and the number cycle separately: index 13 gives kind 1 and number 4, so
    // "b_card4.png". Together they repeat after 20 indexes, which means 20 different pictures
    // however many cards are laid.
    return std::string(kinds[index % 4]) + std::to_string(index % 10 + 1) + ".png";
}

// A table in full play: the background, three seats with head pictures clipped round, names
// and scores, 63 hand cards, 60 cards laid out in the seats' rows, 24 small cards, buttons,
// a countdown ring and a wrapped notice in Chinese.
void buildTableScene() {
    Director* director = Director::getInstance();
    director->reset();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    scene->addChild(LayerColor::create({20, 70, 40, 255}));
    scene->addChild(picture("table_bg.png", {1280, 720}, {640, 360}));
    for (int seat = 0; seat < 3; ++seat) {
        Node* seatNode = Node::create();
        seatNode->setPosition(seat == 0 ? 0.0f : seat == 1 ? 1160.0f : 60.0f, seat == 0 ? 0.0f : 420.0f);
        scene->addChild(seatNode, 1);
        // Mask and head both sit at the clipping node's own origin, so moving that node moves them
        // together. The head is larger than the mask, 96 against 90, so there is an edge to cut.
        ClippingNode* clip = ClippingNode::create(picture("headMask.png", {90, 90}, {}));
        clip->setAlphaThreshold(0.5f);
        clip->addChild(picture("head_bg.png", {96, 96}, {}));
        clip->setPosition(60, 200);
        seatNode->addChild(clip);
        Label* name = Label::create("玩家" + std::to_string(seat + 1) + " 昵称很长", kDefaultFontName, 20);
        name->setPosition(60, 140);
        seatNode->addChild(name);
        Label* score = Label::create("积分：" + std::to_string(1200 - seat * 350), kDefaultFontName, 18);
        score->setTextColor({255, 220, 80, 255});
        score->setPosition(60, 115);
        seatNode->addChild(score);
        for (int i = 0; i < 20; ++i) {
            // Two rows of ten, relative to the seat node: i = 13 is column 3 of row 1, at x = 240
            // and y = 92. The division by 10 is done in integers, which is what makes the rows.
            Sprite* laid = picture(cardName(seat * 20 + i), {28, 30}, {150.0f + (i % 10) * 30, 60.0f + (i / 10) * 32});
            seatNode->addChild(laid);
        }
    }
    for (int i = 0; i < 63; ++i) {
        // Three rows of 21. The steps of 42 and 20 are smaller than the 56 x 80 card, so
        // neighbours overlap. The rotation runs from -2 to 2, leaving one card in five straight.
        Sprite* card = picture(cardName(i), {56, 80}, {200.0f + (i % 21) * 42, 60.0f + (i / 21) * 20});
        card->setRotation(static_cast<float>((i % 5) - 2));
        scene->addChild(card, 2);
    }
    for (int i = 0; i < 24; ++i) {
        scene->addChild(picture(cardName(i + 3), {28, 30}, {420.0f + (i % 12) * 32, 420.0f + (i / 12) * 34}), 2);
    }
    const char* const buttons[] = {"btn_chi.png", "btn_peng.png", "btn_hu.png", "btn_guo.png", "btn_ready.png"};
    for (int i = 0; i < 5; ++i) {
        scene->addChild(picture(buttons[i], {120, 56}, {500.0f + i * 130, 300}), 3);
    }
    ProgressTimer* countdown = ProgressTimer::create(picture("clock_ring.png", {80, 80}, {}));
    countdown->setPercentage(70);
    countdown->setPosition(640, 380);
    scene->addChild(countdown, 3);
    Label* notice = Label::create("房间号 123456，第 3/8 局。提示：本局三提五坎可胡，打出的牌不可收回。", kDefaultFontName, 22);
    // The box is narrower than the text at this size, which forces the line breaks.
    notice->setDimensions(400, 80);
    notice->setPosition(640, 660);
    scene->addChild(notice, 4);
    director->mainLoop(1.0 / 60);
}

void BM_CaptureOfTableScene(benchmark::State& state) {
    buildTableScene();
    const std::string path = (std::filesystem::temp_directory_path() / "zk_capture_bench.png").string();
    for (auto _ : state) {
        // Each iteration writes the same path again, so one file is left to remove after the
        // timing.
        benchmark::DoNotOptimize(saveScreenToFile(path));
    }
    std::filesystem::remove(path);
    reportSceneFigures(state);
    Director::getInstance()->reset();
}
BENCHMARK(BM_CaptureOfTableScene)->Unit(benchmark::kMillisecond);

// The drawing alone, without the PNG coding.
void BM_RenderOfTableScene(benchmark::State& state) {
    buildTableScene();
    Director* director = Director::getInstance();
    for (auto _ : state) {
        // The surface is local to the iteration, so making and freeing it is part of the time.
        CairoSurface image = renderScene(director->getRunningScene(), director->getWinSize());
        benchmark::DoNotOptimize(image.get());
    }
    reportSceneFigures(state);
    director->reset();
}
BENCHMARK(BM_RenderOfTableScene)->Unit(benchmark::kMillisecond);

}  // namespace
