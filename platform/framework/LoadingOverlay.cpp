/*
 * Blocks touches and turns a spinner over whichever scene is running. show registers a touch
 * listener and a frame hook; the hook calls follow, which builds the layer and rebuilds it when
 * the running scene changes. remove takes back the listener, the hook and the layer, and m_shown
 * keeps either call from doing its work twice in a row.
 */
#include "platform/framework/LoadingOverlay.h"

#include <limits>

#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TouchDispatcher.h"

namespace {

// Dims the screen behind the spinner, so the player sees that input is blocked.
constexpr engine::Color4B kDimColour{0, 0, 0, 96};
constexpr float kSpinnerSide = 96.0f;

// The spinning mark: turns on its own per-frame update while it runs.
class Spinner : public engine::Node {
public:
    static Spinner* create() { return engine::createObject<Spinner>(); }
    const char* typeName() const override { return "LoadingSpinner"; }

    void onEnter() override {
        engine::Node::onEnter();
        scheduleUpdate();
    }
    void update(float dt) override {
        float angle = getRotation() + LoadingOverlay::kTurnRate * dt;
        // A loop, because one long frame can add several turns: 350 degrees plus a frame of 2.5
        // seconds gives 1250, which comes down in three steps to 170.
        while (angle >= 360.0f) {
            angle -= 360.0f;
        }
        setRotation(angle);
    }
};

LoadingOverlay*& instancePointer() {
    static LoadingOverlay* overlay = nullptr;
    return overlay;
}

}  // namespace

LoadingOverlay* LoadingOverlay::getInstance() {
    if (instancePointer() == nullptr) {
        instancePointer() = new LoadingOverlay();
    }
    return instancePointer();
}

// Answers null until getInstance has been called, so a caller can ask without creating the
// overlay.
LoadingOverlay* LoadingOverlay::pInstance() {
    return instancePointer();
}

void LoadingOverlay::show() {
    if (m_shown) {
        return;
    }
    ZK_LOGD("LoadingOverlay: shown");
    m_shown = true;
    engine::Director* director = engine::Director::getInstance();

    // A fixed priority below every other listener: nothing, not even another fixed-priority
    // listener, sees a touch while the overlay is up.
    m_listener = engine::TouchListener::create();
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [](engine::Touch*, engine::TouchEvent*) { return true; };
    director->getTouchDispatcher()->addListenerWithFixedPriority(m_listener.get(),
                                                                 std::numeric_limits<int>::min());

    m_frameHook = director->addFrameHook([this](double) { follow(); });
    // Called directly so that the layer is there at once, without waiting for the hook. With no
    // scene running it adds nothing, and the hook tries again on later frames.
    follow();
}

void LoadingOverlay::remove() {
    if (!m_shown) {
        return;
    }
    ZK_LOGD("LoadingOverlay: removed");
    m_shown = false;
    engine::Director* director = engine::Director::getInstance();
    director->getTouchDispatcher()->removeListener(m_listener.get());
    // Released only after the dispatcher has been given the pointer to remove.
    m_listener.reset();
    director->removeFrameHook(m_frameHook);
    m_frameHook = 0;
    detach();
}

void LoadingOverlay::reset() {
    m_shown = false;
    m_listener.reset();
    m_frameHook = 0;
    m_layer.reset();
}

void LoadingOverlay::follow() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // The layer is kept only while it is a running child of the current scene. The isRunning test
    // also covers the case without a scene, where a detached layer's null parent would equal the
    // null scene.
    if (m_layer && m_layer->getParent() == scene && m_layer->isRunning()) {
        return;
    }
    detach();
    if (scene != nullptr) {
        attachTo(scene);
    }
}

// A fresh overlay for each scene: a scene that is replaced is cleaned up, which would stop the
// spinner's update.
void LoadingOverlay::attachTo(engine::Node* scene) {
    engine::LayerColor* layer = engine::LayerColor::create(kDimColour);
    layer->setName(kNodeName);
    Spinner* spinner = Spinner::create();
    spinner->setName(kSpinnerName);
    spinner->setContentSize({kSpinnerSide, kSpinnerSide});
    // Centres the anchor, so that the position set below is the middle of the mark.
    spinner->setAnchorPoint({0.5f, 0.5f});
    const engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    // The visible area need not start at zero: with an origin of (0, 60) and a size of 1280x720
    // the centre is (640, 420).
    spinner->setPosition({origin.x + visible.width / 2, origin.y + visible.height / 2});
    layer->addChild(spinner);
    scene->addChild(layer, kZOrder);
    m_layer = layer;
}

void LoadingOverlay::detach() {
    if (m_layer) {
        // m_layer still holds its reference during the removal, so the layer outlives the call and
        // is let go on the next line.
        m_layer->removeFromParentAndCleanup(true);
        m_layer.reset();
    }
}
