#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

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
        for (int i = 0; made < 500 && i < 50; ++i, ++made) {
            Node* node = Node::create();
            node->setContentSize({46, 66});
            node->setPosition(static_cast<float>(i * 20), static_cast<float>(l * 60));
            layer->addChild(node, i % 3);
            const int index = l * 50 + i;
            if (index < 200) {
                FiniteTimeAction* there = index % 2 == 0 ? static_cast<FiniteTimeAction*>(MoveBy::create(0.7, {30, 0}))
                                                         : FadeTo::create(0.7, 80);
                FiniteTimeAction* back = index % 2 == 0 ? static_cast<FiniteTimeAction*>(MoveBy::create(0.7, {-30, 0}))
                                                        : FadeTo::create(0.7, 255);
                node->runAction(RepeatForever::create(Sequence::create({there, Delay::create(0.1), back})));
            } else if (index < 220) {
                float* slot = &updated[static_cast<std::size_t>(index - 200)];
                director->getScheduler()->scheduleUpdate([slot](float dt) { *slot += dt; }, node, 0);
            }
        }
    }
    director->mainLoop(1.0 / 60);
}

void BM_FrameOfBusyScene(benchmark::State& state) {
    std::vector<float> updated(20, 0.0f);
    buildBusyScene(updated);
    Director* director = Director::getInstance();
    for (auto _ : state) {
        director->mainLoop(1.0 / 60);
    }
    benchmark::DoNotOptimize(updated.data());
    state.counters["actions"] = static_cast<double>(director->getActionManager()->count());
    director->reset();
}
BENCHMARK(BM_FrameOfBusyScene)->Unit(benchmark::kMicrosecond);

}  // namespace
