/*
 * Builds node trees from XML layouts and afterwards finds, binds, fills and animates the nodes. A
 * document is parsed, then buildChildren and buildElement call each other down the tree:
 * attributes are merged over a skin, a node is made, its geometry is set, and it is attached
 * before its children are built. Skins are looked up during the build, so they must be loaded
 * before a layout that names them. Unreadable values and unknown elements are logged and replaced
 * by a default or skipped, so one bad entry doesn't stop the rest.
 */
#include "platform/ui/XmlLayout.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/ui/ActionScript.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/SceneNodes.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"

namespace ui {
namespace {

using tinyxml2::XMLElement;

// Numbers -----------------------------------------------------------------------------------

std::optional<double> parseNumber(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // strtod needs a terminated string, which a view doesn't promise, hence the copy.
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // The whole text must be one finite number: "12px" stops at the p, "1e999" sets errno, and
    // "inf" parses but isn't finite, so all three are refused.
    if (errno != 0 || end == copy.c_str() || *end != '\0' || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "120", "-80", "50%", "100%-80", "50%+12": points, or a part of the parent's length plus
// points.
std::optional<float> parseLength(std::string_view text, float parentLength) {
    const std::size_t percent = text.find('%');
    if (percent == std::string_view::npos) {
        const auto value = parseNumber(text);
        return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
    }
    // With a parent length of 640, "50%+12" reads 50, takes half of 640 as 320 and adds 12 for
    // 332; "100%-80" gives 560.
    const auto part = parseNumber(text.substr(0, percent));
    if (!part) {
        return std::nullopt;
    }
    float length = static_cast<float>(*part / 100.0) * parentLength;
    const std::string_view rest = text.substr(percent + 1);
    if (!rest.empty()) {
        // A plus is stripped, while a minus stays as the sign of the offset. A sign with no number
        // after it, as in "50%+", makes the whole length invalid.
        const auto offset = parseNumber(rest.front() == '+' ? rest.substr(1) : rest);
        if (!offset) {
            return std::nullopt;
        }
        length += static_cast<float>(*offset);
    }
    return length;
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<engine::Color4B> parseColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#') {
        return std::nullopt;
    }
    uint8_t channels[4] = {255, 255, 255, 255};
    // Each round reads two digits, starting at positions 1, 3, 5 and, in the nine-character form,
    // 7. The shorter form never reaches the fourth channel, so alpha stays 255.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned value = 0;
        for (char c : text.substr(1 + i * 2, 2)) {
            const int digit = (c >= '0' && c <= '9')   ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            // The first digit moves up by one hex place: "80" becomes 8 * 16 + 0 = 128.
            value = value * 16 + static_cast<unsigned>(digit);
        }
        channels[i] = static_cast<uint8_t>(value);
    }
    return engine::Color4B{channels[0], channels[1], channels[2], channels[3]};
}

// Attributes of one element, over the defaults of its skin.
class Attributes {
public:
    // The data is expected to hold the skin's values already overlaid by the element's own; the
    // second argument only names the place in log lines.
    Attributes(WidgetData data, std::string where)
        : m_data(std::move(data)), m_where(std::move(where)) {}

    const WidgetData& data() const { return m_data; }
    bool has(std::string_view key) const { return m_data.has(key); }
    std::string text(std::string_view key, const std::string& fallback = "") const {
        return m_data.has(key) ? m_data.value(key) : fallback;
    }
    float number(std::string_view key, float fallback) const {
        // A missing attribute gives the fallback silently; one that is there but unreadable gives
        // it with a log line.
        if (!m_data.has(key)) {
            return fallback;
        }
        const auto value = parseNumber(m_data.value(key));
        if (!value) {
            return bad(key, fallback);
        }
        return static_cast<float>(*value);
    }
    std::optional<float> length(std::string_view key, float parentLength) const {
        if (!m_data.has(key)) {
            return std::nullopt;
        }
        const auto value = parseLength(m_data.value(key), parentLength);
        if (!value) {
            // Called for its log line alone. The caller gets nullopt both for a missing and for an
            // unreadable length, and chooses its own default.
            bad(key, 0.0f);
        }
        return value;
    }
    bool flag(std::string_view key, bool fallback) const {
        if (!m_data.has(key)) {
            return fallback;
        }
        const std::string value = m_data.value(key);
        // The spelling is exact: "True" or "yes" is logged as bad and gives the fallback.
        if (value == "true" || value == "1") {
            return true;
        }
        if (value == "false" || value == "0") {
            return false;
        }
        return bad(key, fallback);
    }
    std::optional<engine::Color4B> color(std::string_view key) const {
        if (!m_data.has(key)) {
            return std::nullopt;
        }
        const auto value = parseColor(m_data.value(key));
        if (!value) {
            bad(key, 0);
        }
        return value;
    }
    ImageSource source() const {
        // Any text other than "file" means a sheet frame, and no log line is written for an
        // unknown word.
        return text("source", "frame") == "file" ? ImageSource::File : ImageSource::Frame;
    }

private:
    // Returns the fallback so that a caller can log and return in one statement. The key is a
    // view, so it is printed with its length.
    template <class T>
    T bad(std::string_view key, T fallback) const {
        ZK_LOGW("XmlLayout: %s: bad value \"%s\" for %.*s", m_where.c_str(),
                m_data.value(key).c_str(), static_cast<int>(key.size()), key.data());
        return fallback;
    }

    WidgetData m_data;
    std::string m_where;
};

Attributes attributesOf(const XMLElement& element, std::string_view origin) {
    WidgetData data;
    // The skin goes in first because set overwrites: with fontSize 20 in the skin and 32 on the
    // element, 32 remains. An unknown skin is logged and the element is read with its own
    // attributes alone.
    if (const char* skinName = element.Attribute("skin")) {
        if (const WidgetData* skin = WidgetSkins::shared().find(skinName)) {
            data = *skin;
        } else {
            ZK_LOGW("XmlLayout: %.*s line %d: no skin \"%s\"", static_cast<int>(origin.size()),
                    origin.data(), element.GetLineNum(), skinName);
        }
    }
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
        data.set(a->Name(), a->Value());
    }
    return Attributes(std::move(data),
                      std::string(origin) + " line " + std::to_string(element.GetLineNum()));
}

std::unique_ptr<tinyxml2::XMLDocument> parseDocument(std::string_view xml, std::string_view origin,
                                                     const char* rootName) {
    // The document owns its elements, so the caller must keep the returned pointer while it walks
    // them. Entities in the text are decoded during parsing.
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc->Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        ZK_LOGW("XmlLayout: %.*s is not well-formed XML (%s)", static_cast<int>(origin.size()),
                origin.data(), doc->ErrorStr());
        return nullptr;
    }
    const XMLElement* root = doc->RootElement();
    // The root name tells a skin file from a layout file, so passing one where the other belongs
    // fails here instead of building nothing.
    if (root == nullptr || std::string_view(root->Name()) != rootName) {
        ZK_LOGW("XmlLayout: %.*s has no <%s> root", static_cast<int>(origin.size()), origin.data(),
                rootName);
        return nullptr;
    }
    return doc;
}

// Entry and exit actions --------------------------------------------------------------------

std::optional<ActionScript::Step> readStep(const XMLElement& element, const Attributes& a,
                                           engine::Size parent) {
    using Kind = ActionScript::Step::Kind;
    static const std::map<std::string_view, Kind> kinds = {
        {"Show", Kind::Show},          {"Hide", Kind::Hide},         {"Delay", Kind::Delay},
        {"MoveTo", Kind::MoveTo},      {"MoveBy", Kind::MoveBy},     {"Place", Kind::Place},
        {"ScaleTo", Kind::ScaleTo},    {"Scale", Kind::SetScale},    {"FadeTo", Kind::FadeTo},
        {"Opacity", Kind::SetOpacity}, {"RotateTo", Kind::RotateTo},
    };
    // Step names are matched exactly, including case; an unknown one yields nullopt, which the
    // caller logs.
    const auto kind = kinds.find(element.Name());
    if (kind == kinds.end()) {
        return std::nullopt;
    }
    ActionScript::Step step;
    step.kind = kind->second;
    // A negative time counts as 0.
    step.seconds = std::max(0.0f, a.number("time", 0.0f));
    // Percents are turned into points now: x="50%" in a parent 800 wide is stored as 400. A
    // missing or unreadable coordinate becomes 0.
    step.point = {a.length("x", parent.width).value_or(0.0f),
                  a.length("y", parent.height).value_or(0.0f)};
    step.value = a.number("value", 0.0f);
    return step;
}

std::shared_ptr<const ActionScript> readActionScript(const XMLElement& element,
                                                     std::string_view origin, engine::Size parent) {
    // The result is never null: steps keep their file order, unknown ones are dropped, and an
    // element without valid steps gives an empty script.
    auto script = std::make_shared<ActionScript>();
    for (const XMLElement* item = element.FirstChildElement(); item != nullptr;
         item = item->NextSiblingElement()) {
        const Attributes a = attributesOf(*item, origin);
        if (const auto step = readStep(*item, a, parent)) {
            script->steps.push_back(*step);
        } else {
            ZK_LOGW("XmlLayout: %.*s line %d: unknown action step <%s>",
                    static_cast<int>(origin.size()), origin.data(), item->GetLineNum(),
                    item->Name());
        }
    }
    return script;
}

// Widgets -----------------------------------------------------------------------------------

engine::Size metricsSize() {
    // The size held by the metrics object wins while there is one; otherwise the director is asked
    // directly.
    if (const XmlWindowMetrics* metrics = XmlWindowMetrics::pInstance()) {
        return metrics->visibleSize();
    }
    return engine::Director::getInstance()->getVisibleSize();
}

// A container without a size of its own takes its parent's, so percents inside it keep
// meaning parts of the screen.
void applyGeometry(engine::Node& node, const Attributes& a, engine::Size parent, bool container) {
    const engine::Size current = node.getContentSize();
    const auto width = a.length("width", parent.width);
    const auto height = a.length("height", parent.height);
    // Each side is settled on its own: a given length wins, a container otherwise takes the
    // parent's side, and another node keeps the side it was made with. Negative lengths become 0.
    engine::Size size = current;
    if (width) {
        size.width = std::max(0.0f, *width);
    } else if (container) {
        size.width = parent.width;
    }
    if (height) {
        size.height = std::max(0.0f, *height);
    } else if (container) {
        size.height = parent.height;
    }
    // On a widget setContentSize also stops the size from following its content, so it isn't
    // called when no length is given and the size stays as it is.
    if (!(size == current) || width || height) {
        node.setContentSize(size);
    }
    const engine::Vec2 anchor = node.getAnchorPoint();
    // The defaults are the node's own anchor, so each kind keeps the one it was created with.
    node.setAnchorPoint({a.number("anchorX", anchor.x), a.number("anchorY", anchor.y)});
    node.setPosition(a.length("x", parent.width).value_or(0.0f),
                     a.length("y", parent.height).value_or(0.0f));
    const float scale = a.number("scale", 1.0f);
    // The common scale is the default for both axes: scale 2 with scaleY 1 gives 2 across and 1
    // up.
    node.setScale(a.number("scaleX", scale), a.number("scaleY", scale));
    node.setRotation(a.number("rotation", 0.0f));
    node.setVisible(a.flag("visible", true));
    node.setLocalZOrder(static_cast<int>(a.number("zOrder", 0.0f)));
    node.setTag(static_cast<int>(a.number("tag", static_cast<float>(engine::Node::kNoTag))));
    node.setName(a.text("name"));
    // Clamped before the cast, since converting a float outside the range of the byte type is
    // undefined; 300 becomes 255 and -5 becomes 0.
    node.setOpacity(static_cast<uint8_t>(std::clamp(a.number("opacity", 255.0f), 0.0f, 255.0f)));
    if (const auto color = a.color("color")) {
        node.setColor({color->r, color->g, color->b});
    }
}

engine::Node* makePanel(const Attributes& a) {
    Layout* panel = Layout::create();
    if (panel == nullptr) {
        return nullptr;
    }
    // Without this attribute no background colour is set. Its alpha is the default opacity, so
    // "#00000080" gives 128 unless backgroundOpacity says otherwise.
    if (const auto color = a.color("background")) {
        panel->setBackGroundColorType(Layout::BackgroundColorType::Solid);
        panel->setBackGroundColor({color->r, color->g, color->b});
        panel->setBackGroundColorOpacity(static_cast<uint8_t>(
            std::clamp(a.number("backgroundOpacity", color->a), 0.0f, 255.0f)));
    }
    if (a.has("image")) {
        panel->setBackGroundImage(a.text("image"), a.source());
        panel->setBackGroundImageScale9Enabled(a.flag("scale9", false));
    }
    panel->setClippingEnabled(a.flag("clip", false));
    panel->setTouchEnabled(a.flag("touchEnabled", false));
    return panel;
}

engine::Node* makeImage(const Attributes& a) {
    ImageView* image = ImageView::create();
    if (image == nullptr) {
        return nullptr;
    }
    image->loadTexture(a.text("image"), a.source());
    image->setScale9Enabled(a.flag("scale9", false));
    return image;
}

engine::Node* makeSprite(const Attributes& a) {
    SceneSprite* sprite = SceneSprite::create();
    if (sprite == nullptr) {
        return nullptr;
    }
    // Without an image attribute the sprite is left as create made it, and no lookup is tried.
    if (a.has("image")) {
        if (a.source() == ImageSource::File) {
            sprite->setTexture(a.text("image"));
        } else {
            sprite->setSpriteFrame(a.text("image"));
        }
    }
    return sprite;
}

engine::Node* makeText(const Attributes& a) {
    Text* text = Text::create();
    if (text == nullptr) {
        return nullptr;
    }
    text->setFontName(a.text("fontName"));
    text->setFontSize(a.number("fontSize", Text::kDefaultFontSize));
    if (const auto color = a.color("textColor")) {
        text->setTextColor(*color);
    }
    const std::string align = a.text("align", "left");
    // Any word other than "center" or "right" aligns left, without a log line.
    text->setTextHorizontalAlignment(align == "center"  ? Text::Alignment::Center
                                     : align == "right" ? Text::Alignment::Right
                                                        : Text::Alignment::Left);
    // The area is read as plain numbers, so a percent here is logged as bad and counts as 0.
    text->setTextAreaSize({a.number("areaWidth", 0.0f), a.number("areaHeight", 0.0f)});
    text->setString(a.text("text"));
    return text;
}

engine::Node* makeButton(const Attributes& a) {
    Button* button = Button::create();
    if (button == nullptr) {
        return nullptr;
    }
    button->loadTextures(a.text("normal"), a.text("pressed"), a.text("disabled"), a.source());
    button->setTitleText(a.text("title"));
    // The default is the button's own title size, so leaving the attribute out changes nothing.
    button->setTitleFontSize(a.number("titleFontSize", button->getTitleFontSize()));
    if (const auto color = a.color("titleColor")) {
        button->setTitleColor({color->r, color->g, color->b});
    }
    button->setPressedZoomEnabled(a.flag("zoom", true));
    button->setZoomScale(a.number("zoomScale", Button::kDefaultZoomScale));
    button->setEnabled(a.flag("enabled", true));
    return button;
}

engine::Node* makeElement(std::string_view kind, const Attributes& a) {
    // Both names make the same kind of node. A kind added here that should fill its parent by
    // default must be added to isContainer too.
    if (kind == "Node" || kind == "Panel") {
        return makePanel(a);
    }
    if (kind == "Image") {
        return makeImage(a);
    }
    if (kind == "Sprite") {
        return makeSprite(a);
    }
    if (kind == "Text") {
        return makeText(a);
    }
    if (kind == "Button") {
        return makeButton(a);
    }
    return nullptr;
}

bool isContainer(std::string_view kind) {
    return kind == "Node" || kind == "Panel";
}

void buildChildren(engine::Node& parent, const XMLElement& element, std::string_view origin,
                   engine::Size size, int depth);

void buildElement(engine::Node& parent, const XMLElement& element, std::string_view origin,
                  engine::Size parentSize, int depth) {
    const std::string_view kind = element.Name();
    // These describe the enclosing widget, which reads them itself further down, so they make no
    // node.
    if (kind == "EntryAction" || kind == "ExitAction") {
        return;
    }
    const Attributes a = attributesOf(element, origin);
    engine::Node* node = makeElement(kind, a);
    if (node == nullptr) {
        ZK_LOGW("XmlLayout: %.*s line %d: unknown widget kind <%.*s>; skipped",
                static_cast<int>(origin.size()), origin.data(), element.GetLineNum(),
                static_cast<int>(kind.size()), kind.data());
        return;
    }
    // The geometry comes before the children, because their percents are measured against this
    // node's final content size.
    applyGeometry(*node, a, parentSize, isContainer(kind));
    if (auto* widget = dynamic_cast<Widget*>(node)) {
        // The whole merged set is kept, skin values and unknown names included. This is where
        // collectButtons later finds "action" and where button callbacks get their data.
        widget->data() = a.data();
        const XMLElement* entry = element.FirstChildElement("EntryAction");
        const XMLElement* exit = element.FirstChildElement("ExitAction");
        // Lengths in the scripts are measured against the parent, as the widget's own position is:
        // x="100%" means the parent's full width, not the widget's.
        widget->setActionScripts(entry ? readActionScript(*entry, origin, parentSize) : nullptr,
                                 exit ? readActionScript(*exit, origin, parentSize) : nullptr);
    }
    parent.addChild(node, node->getLocalZOrder());
    buildChildren(*node, element, origin, node->getContentSize(), depth + 1);
}

void buildChildren(engine::Node& parent, const XMLElement& element, std::string_view origin,
                   engine::Size size, int depth) {
    // Deep enough for any panel; a deeper tree is a broken file.
    constexpr int kDeepestNesting = 64;
    // The children of the root are at depth 0, so levels 0 to 64 are built and anything deeper is
    // dropped. This bounds the recursion.
    if (depth > kDeepestNesting) {
        ZK_LOGW("XmlLayout: %.*s nests too deep; the rest is skipped",
                static_cast<int>(origin.size()), origin.data());
        return;
    }
    for (const XMLElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        buildElement(parent, *child, origin, size, depth);
    }
}

void collectButtons(engine::Node* node, std::string_view action, std::vector<Button*>& out) {
    // Every match is collected, parents before their children, and the walk also goes on below a
    // button that matched.
    if (auto* button = dynamic_cast<Button*>(node);
        button != nullptr && button->data().value("action") == action) {
        out.push_back(button);
    }
    for (engine::Node* child : node->getChildren()) {
        collectButtons(child, action, out);
    }
}

engine::Node* findBelow(engine::Node* root, std::string_view name) {
    // All direct children are checked before any subtree. If the first child holds a grandchild
    // "ok" and the second child is itself "ok", the second child is returned. Below that level the
    // first child's whole subtree is searched before the next child's.
    for (engine::Node* child : root->getChildren()) {
        if (child->getName() == name) {
            return child;
        }
    }
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = findBelow(child, name)) {
            return found;
        }
    }
    return nullptr;
}

bool runScript(engine::Node* widget, bool entry) {
    if (widget == nullptr) {
        return false;
    }
    // Running actions are stopped first, so that an entry and an exit cannot play on the node at
    // the same time.
    widget->stopAllActions();
    const auto* asWidget = dynamic_cast<const Widget*>(widget);
    const std::shared_ptr<const ActionScript> script =
        asWidget == nullptr ? nullptr : (entry ? asWidget->entryAction() : asWidget->exitAction());
    engine::FiniteTimeAction* action = script ? script->build() : nullptr;
    // With no script, or one that builds no action, the node is simply shown on entry and hidden
    // on exit. When there is an action, visibility isn't touched here and is left to the script's
    // steps.
    if (action == nullptr) {
        widget->setVisible(entry);
        return true;
    }
    widget->runAction(action);
    return true;
}

}  // namespace

XmlWindowMetrics::XmlWindowMetrics() {
    // The values are a snapshot; after the visible area changes, refresh must be called again for
    // later layouts to see it.
    refresh();
}

void XmlWindowMetrics::refresh() {
    const engine::Director* director = engine::Director::getInstance();
    m_visibleSize = director->getVisibleSize();
    m_visibleOrigin = director->getVisibleOrigin();
}

WidgetSkins& WidgetSkins::shared() {
    static WidgetSkins skins;
    return skins;
}

bool WidgetSkins::loadFile(const std::string& fileName) {
    const std::optional<std::string> xml = engine::ResourceFiles::getInstance()->readText(fileName);
    if (!xml) {
        ZK_LOGW("WidgetSkins: cannot read %s", fileName.c_str());
        return false;
    }
    return loadDocument(*xml, fileName);
}

bool WidgetSkins::loadDocument(std::string_view xml, std::string_view origin) {
    // A document that doesn't parse leaves the skins loaded so far as they were.
    const auto doc = parseDocument(xml, origin, "WidgetSkins");
    if (doc == nullptr) {
        return false;
    }
    for (const XMLElement* skin = doc->RootElement()->FirstChildElement("Skin"); skin != nullptr;
         skin = skin->NextSiblingElement("Skin")) {
        const char* name = skin->Attribute("name");
        if (name == nullptr || *name == '\0') {
            ZK_LOGW("WidgetSkins: %.*s line %d: a skin without a name",
                    static_cast<int>(origin.size()), origin.data(), skin->GetLineNum());
            // A skin without a name is passed over, and the load still counts as successful.
            continue;
        }
        WidgetData values;
        for (const tinyxml2::XMLAttribute* a = skin->FirstAttribute(); a != nullptr;
             a = a->Next()) {
            // The skin's own name is left out; otherwise every element using the skin without a
            // name of its own would take it as its node name.
            if (std::string_view(a->Name()) != "name") {
                values.set(a->Name(), a->Value());
            }
        }
        // A later skin of the same name replaces the earlier one whole; their values aren't
        // merged.
        m_skins.insert_or_assign(name, std::move(values));
    }
    return true;
}

const WidgetData* WidgetSkins::find(std::string_view name) const {
    const auto it = m_skins.find(name);
    // The pointer leads into the stored skins, so attributesOf copies the data before changing it.
    return it != m_skins.end() ? &it->second : nullptr;
}

bool XmlLayout::build(engine::Node* into, const std::string& fileName) {
    const std::optional<std::string> xml = engine::ResourceFiles::getInstance()->readText(fileName);
    if (!xml) {
        ZK_LOGW("XmlLayout: cannot read %s", fileName.c_str());
        return false;
    }
    // The file name goes along as the origin that log lines quote.
    return buildDocument(into, *xml, fileName);
}

bool XmlLayout::buildDocument(engine::Node* into, std::string_view xml, std::string_view origin) {
    if (into == nullptr) {
        ZK_LOGW("XmlLayout: no node to build %.*s into", static_cast<int>(origin.size()),
                origin.data());
        return false;
    }
    const auto doc = parseDocument(xml, origin, "WidgetLayout");
    if (doc == nullptr) {
        return false;
    }
    const engine::Size own = into->getContentSize();
    // Both sides must be positive for the node's own size to count: a node of 800 by 0 falls back
    // to the visible size.
    const engine::Size area = (own.width > 0.0f && own.height > 0.0f) ? own : metricsSize();
    // The root element makes no node of its own; its children are added straight to the given
    // node. Building again adds a second set beside the first. Skipped elements don't change the
    // result, which stays true.
    buildChildren(*into, *doc->RootElement(), origin, area, 0);
    return true;
}

engine::Node* XmlLayout::find(engine::Node* root, std::string_view name) {
    if (root == nullptr) {
        return nullptr;
    }
    if (root->getName() == name) {
        return root;
    }
    return findBelow(root, name);
}

int XmlLayout::bindButton(engine::Node* root, std::string_view action, XmlButtonCallback callback) {
    if (root == nullptr) {
        return 0;
    }
    std::vector<Button*> buttons;
    collectButtons(root, action, buttons);
    // Each button gets its own copy of the callback, which replaces the click callback it had, so
    // a second binding of the same action wins.
    for (Button* button : buttons) {
        button->addClickEventListener([callback](engine::Node* sender) {
            const auto* widget = dynamic_cast<const Widget*>(sender);
            if (callback) {
                // The data belongs to the clicked widget and is read at the time of the click, so
                // later changes to it are seen; the pointer shouldn't be kept past the life of the
                // widget.
                callback(sender, widget != nullptr ? &widget->data() : nullptr);
            }
        });
    }
    if (buttons.empty()) {
        ZK_LOGD("XmlLayout: no button names the callback %.*s", static_cast<int>(action.size()),
                action.data());
    }
    return static_cast<int>(buttons.size());
}

int XmlLayout::bindButton(engine::Node* root, std::string_view action, engine::Node* target,
                          XmlButtonHandler handler) {
    // The target is held as a plain pointer and isn't retained, so it must live as long as the
    // buttons can be clicked.
    return bindButton(root, action,
                      [target, handler](engine::Node* sender, const WidgetData* data) {
                          if (target != nullptr && handler != nullptr) {
                              (target->*handler)(sender, data);
                          }
                      });
}

bool XmlLayout::setText(engine::Node* root, std::string_view name, const std::string& text) {
    engine::Node* node = find(root, name);
    // The casts try each kind that holds text, and a button takes it as its title. A missing node
    // fails every cast and so ends in the same log line as a node of another kind.
    if (auto* label = dynamic_cast<Text*>(node)) {
        label->setString(text);
    } else if (auto* field = dynamic_cast<TextField*>(node)) {
        field->setString(text);
    } else if (auto* atlas = dynamic_cast<TextAtlas*>(node)) {
        atlas->setString(text);
    } else if (auto* button = dynamic_cast<Button*>(node)) {
        button->setTitleText(text);
    } else {
        ZK_LOGW("XmlLayout: no text widget %.*s", static_cast<int>(name.size()), name.data());
        return false;
    }
    return true;
}

bool XmlLayout::setVisible(engine::Node* root, std::string_view name, bool visible) {
    engine::Node* node = find(root, name);
    if (node == nullptr) {
        ZK_LOGW("XmlLayout: no widget %.*s", static_cast<int>(name.size()), name.data());
        return false;
    }
    // Changes visibility directly: no entry or exit script runs, and running actions go on.
    node->setVisible(visible);
    return true;
}

bool XmlLayout::runEntryAction(engine::Node* widget) {
    // True means that the action was started or the node shown, not that an animation has
    // finished; false is returned for a null node.
    return runScript(widget, true);
}

bool XmlLayout::runExitAction(engine::Node* widget) {
    return runScript(widget, false);
}

}  // namespace ui
