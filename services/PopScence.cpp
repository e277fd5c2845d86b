/*
 * Runs a pop-up with two panels, a confirm question and a player's information, of which a show
 * call first hides both. The confirm calls store a target and its handlers; the two button
 * callbacks pass the matching handler to answer, which closes the panel, clears the stored state
 * and only then calls the target. Showing a new question replaces a pending one without calling
 * its handlers.
 */
#include "services/PopScence.h"

#include <cerrno>
#include <cstdlib>

#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/framework/HeadImageDownloader.h"

namespace {

constexpr const char* kAccessPlane = "AccessPlane";
constexpr const char* kAccessText = "AccessTxt";
constexpr const char* kOneButtonBar = "ACPlane1";
constexpr const char* kTwoButtonBar = "ACPlane2";
constexpr const char* kPlayerPlane = "PlayerInfoPlane";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

uint32_t popPlayerIdOf(const std::string& idText) {
    std::size_t begin = 0;
    std::size_t end = idText.size();
    while (begin < end && isBlank(idText[begin]))
        ++begin;
    while (end > begin && isBlank(idText[end - 1]))
        --end;
    if (begin == end) {
        return 0;
    }
    uint64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = idText[i];
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Testing after each digit keeps the 64-bit value from wrapping, since it is at most
        // UINT32_MAX before the next multiplication. "4294967295" is accepted and "4294967296"
        // gives 0.
        if (value > UINT32_MAX) {
            return 0;
        }
    }
    return static_cast<uint32_t>(value);
}

PopScence::PopScence() {
    init();
}

PopScence::~PopScence() = default;

bool PopScence::init() {
    if (!engine::Node::init()) {
        return false;
    }
    if (!ui::XmlLayout::build(this, kLayoutFile)) {
        ZK_LOGE("PopScence: layout %s missing", kLayoutFile);
    }
    // The buttons are bound after the build because they come from the layout.
    ui::XmlLayout::bindButton(this, "Button_PopCancel", this, &PopScence::Button_PopCancel);
    ui::XmlLayout::bindButton(this, "Button_PopAccess", this, &PopScence::Button_PopAccess);
    return true;
}

// Only visibility changes here; a stored target and its handlers stay in place.
void PopScence::HideAll() {
    ui::XmlLayout::setVisible(this, kAccessPlane, false);
    ui::XmlLayout::setVisible(this, kPlayerPlane, false);
}

void PopScence::reset() {}

void PopScence::showAccessPlane(const std::string& text, engine::Node* target,
                                ui::XmlButtonHandler access, ui::XmlButtonHandler cancel) {
    HideAll();
    engine::Node* plane = ui::XmlLayout::find(this, kAccessPlane);
    // The member is a RefPtr, so the target is held from here until answer gives it up or another
    // question replaces it.
    m_pCallTarget = target;
    m_pfnAccess = access;
    m_pfnCancel = cancel;
    if (plane != nullptr) {
        ui::XmlLayout::setText(plane, kAccessText, text);
        ui::XmlLayout::runEntryAction(plane);
    }
    ui::XmlLayout::setVisible(this, kOneButtonBar, false);
    ui::XmlLayout::setVisible(this, kTwoButtonBar, true);
}

void PopScence::showAccessPlane(const std::string& text, engine::Node* target,
                                ui::XmlButtonHandler access) {
    HideAll();
    // The two-button version does the work with a null cancel handler, so a cancel press would
    // only close the panel. It also turns the two-button bar on, which is why the bars are
    // switched after this call and not before.
    showAccessPlane(text, target, access, nullptr);
    if (engine::Node* plane = ui::XmlLayout::find(this, kAccessPlane)) {
        ui::XmlLayout::setVisible(plane, kOneButtonBar, true);
        ui::XmlLayout::setVisible(plane, kTwoButtonBar, false);
    }
}

void PopScence::showIPInfo(const std::string& nickname, const std::string& idText,
                           const std::string& ipText, const std::string& headHttp) {
    HideAll();
    ui::XmlLayout::setVisible(this, kPlayerPlane, true);
    ui::XmlLayout::setText(this, "PopName", nickname);
    ui::XmlLayout::setText(this, "PopID", idText);
    ui::XmlLayout::setText(this, "PopIP", ipText);
    if (auto* head = ui::XmlLayout::find<engine::Sprite>(this, "HeadImagic")) {
        // An id text that is not a plain number gives the key 0, while the panel still shows the
        // text as it came.
        HeadImageDownloader::getInstance()->loadHeadImage(head, headHttp, popPlayerIdOf(idText),
                                                          true);
    } else {
        ZK_LOGW("PopScence::showIPInfo: no head image widget");
    }
}

void PopScence::Button_PopAccess(engine::Node*, const ui::WidgetData*) {
    answer(m_pfnAccess);
}

void PopScence::Button_PopCancel(engine::Node*, const ui::WidgetData*) {
    answer(m_pfnCancel);
}

void PopScence::answer(ui::XmlButtonHandler chosen) {
    ui::XmlLayout::runExitAction(ui::XmlLayout::find(this, kAccessPlane));
    // The target moves into a local reference that keeps it alive through the call. The members
    // are cleared before the call because the handler may itself open a new question; clearing
    // afterwards would wipe that question's target and handlers.
    engine::RefPtr<engine::Node> target = std::move(m_pCallTarget);
    m_pCallTarget.reset();
    m_pfnAccess = nullptr;
    m_pfnCancel = nullptr;
    // The handler gets null for both sender and data, so functions passed to showAccessPlane must
    // not rely on either.
    if (chosen != nullptr && target) {
        (target.get()->*chosen)(nullptr, nullptr);
    }
}
