/*
 * Builds node trees and timelines from JSON scene files. For a tree, readNode makes the node its
 * type asks for, applies the common, widget and layout fields, then reads the children, each
 * finished with its own subtree before it joins its parent. For a timeline, readTimeline gathers
 * tracks and their sorted keys into one data object. Field access goes through Fields, which turns
 * a missing or mistyped field into a fallback. A broken child, track or key is logged and skipped,
 * while an unusable document or root gives null.
 */
#include "platform/ui/SceneReader.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/engine/Log.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/SceneNodes.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Timeline.h"

namespace ui {
namespace {

using Json = rapidjson::Value;

// Field readers: a field of the wrong type is reported once and read as absent.
class Fields {
public:
    // Both arguments are held by reference, so the JSON object and the file name must outlive the
    // reader.
    Fields(const Json& object, const std::string& where) : m_object(object), m_where(where) {}

    bool has(const char* key) const { return m_object.HasMember(key); }
    // Tests the type without logging, for fields that may take more than one shape.
    bool holdsNumber(const char* key) const {
        const Json* value = find(key);
        return value != nullptr && value->IsNumber();
    }

    std::optional<double> number(const char* key) const {
        const Json* value = find(key);
        // An absent field is normal and is not logged; only a wrong type is.
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->IsNumber()) {
            return wrong(key, "a number");
        }
        return value->GetDouble();
    }
    float number(const char* key, float fallback) const {
        return static_cast<float>(number(key).value_or(fallback));
    }
    int integer(const char* key, int fallback) const {
        const std::optional<double> value = number(key);
        // Converting a double beyond the int range is undefined, so such a value gives the
        // fallback. Within the range the fraction is cut off: 2.9 becomes 2.
        if (!value || std::fabs(*value) > 2147483647.0) {
            return fallback;
        }
        return static_cast<int>(*value);
    }
    std::optional<bool> boolean(const char* key) const {
        const Json* value = find(key);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->IsBool()) {
            return wrong(key, "true or false");
        }
        return value->GetBool();
    }
    bool boolean(const char* key, bool fallback) const { return boolean(key).value_or(fallback); }
    std::optional<std::string> text(const char* key) const {
        const Json* value = find(key);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->IsString()) {
            return wrong(key, "a text");
        }
        // The explicit length keeps a text whole even when it holds a null character.
        return std::string(value->GetString(), value->GetStringLength());
    }
    std::string text(const char* key, const std::string& fallback) const {
        return text(key).value_or(fallback);
    }
    // An array of `count` numbers.
    std::optional<std::vector<float>> numbers(const char* key, std::size_t minimum,
                                              std::size_t maximum) const {
        const Json* value = find(key);
        if (value == nullptr) {
            return std::nullopt;
        }
        // Both bounds are inclusive, so callers may index up to minimum - 1 without a check of
        // their own.
        if (!value->IsArray() || value->Size() < minimum || value->Size() > maximum) {
            return wrong(key, "a list of numbers");
        }
        std::vector<float> out;
        for (const Json& item : value->GetArray()) {
            if (!item.IsNumber()) {
                // One item that is not a number rejects the whole list; no partial list is
                // returned.
                return wrong(key, "a list of numbers");
            }
            out.push_back(static_cast<float>(item.GetDouble()));
        }
        return out;
    }
    std::optional<engine::Vec2> pair(const char* key) const {
        const auto values = numbers(key, 2, 2);
        if (!values) {
            return std::nullopt;
        }
        return engine::Vec2{(*values)[0], (*values)[1]};
    }
    std::optional<engine::Size> size(const char* key) const {
        const auto values = pair(key);
        if (!values) {
            return std::nullopt;
        }
        // Negative sides become 0: [-5, 20] reads as 0 by 20.
        return engine::Size{std::max(0.0f, values->x), std::max(0.0f, values->y)};
    }
    std::optional<engine::Color4B> color(const char* key) const {
        // Three values leave alpha at 255; a fourth sets it. [300, 127.5, -4] reads as 255, 128, 0
        // with alpha 255.
        const auto values = numbers(key, 3, 4);
        if (!values) {
            return std::nullopt;
        }
        auto channel = [&](std::size_t i, float fallback) {
            const float v = i < values->size() ? (*values)[i] : fallback;
            // Rounding and clamping come before the narrowing, which would otherwise wrap. The
            // long literals match the result of std::lround, since std::clamp takes a single type.
            return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        };
        return engine::Color4B{channel(0, 255), channel(1, 255), channel(2, 255), channel(3, 255)};
    }
    ImageSource source() const {
        // Any text but "file", like a missing field, means a sprite frame.
        return text("source", "frame") == "file" ? ImageSource::File : ImageSource::Frame;
    }
    const std::string& where() const { return m_where; }

private:
    // The pointer leads into the document and is good only while that lives.
    const Json* find(const char* key) const {
        const auto it = m_object.FindMember(key);
        return it == m_object.MemberEnd() ? nullptr : &it->value;
    }
    // Returning nullopt lets the readers, whatever their optional type, log and report absence in
    // one statement.
    std::nullopt_t wrong(const char* key, const char* expected) const {
        ZK_LOGW("SceneReader: %s: \"%s\" should be %s; ignored", m_where.c_str(), key, expected);
        return std::nullopt;
    }

    const Json& m_object;
    const std::string& m_where;
};

// Drops alpha, for setters that take a plain colour.
engine::Color3B rgb(engine::Color4B color) {
    return {color.r, color.g, color.b};
}

// Loading ----------------------------------------------------------------------------------

std::unique_ptr<rapidjson::Document> readDocument(const std::string& fileName,
                                                  std::string& jsonName) {
    // Set before anything can fail, so that the callers have the name for their own log lines.
    jsonName = SceneReader::jsonFileName(fileName);
    const std::optional<std::string> text =
        engine::ResourceFiles::getInstance()->readText(jsonName);
    if (!text) {
        ZK_LOGW("SceneReader: no scene file %s", jsonName.c_str());
        return nullptr;
    }
    auto doc = std::make_unique<rapidjson::Document>();
    // Parse copies the strings into the document, so the document stays valid after `text` is
    // gone.
    doc->Parse(text->data(), text->size());
    // The callers use FindMember straight away, which needs an object; a top-level list or number
    // is refused here.
    if (doc->HasParseError() || !doc->IsObject()) {
        ZK_LOGW("SceneReader: %s is not a JSON object", jsonName.c_str());
        return nullptr;
    }
    return doc;
}

// Layout rules ------------------------------------------------------------------------------

LayoutInfo readLayout(const Fields& fields) {
    // Starts with no rule set, so a "layout" object without known fields leaves the node inactive
    // in the layout pass.
    LayoutInfo info;
    using H = LayoutInfo::HorizontalEdge;
    using V = LayoutInfo::VerticalEdge;
    // A missing or unknown word gives None, which leaves that axis to the percent position or the
    // present one.
    const std::string horizontal = fields.text("horizontal", "");
    info.horizontalEdge = horizontal == "left"     ? H::Left
                          : horizontal == "right"  ? H::Right
                          : horizontal == "center" ? H::Center
                                                   : H::None;
    const std::string vertical = fields.text("vertical", "");
    info.verticalEdge = vertical == "bottom"   ? V::Bottom
                        : vertical == "top"    ? V::Top
                        : vertical == "center" ? V::Center
                                               : V::None;
    info.leftMargin = fields.number("left", 0.0f);
    info.rightMargin = fields.number("right", 0.0f);
    info.topMargin = fields.number("top", 0.0f);
    info.bottomMargin = fields.number("bottom", 0.0f);
    // The presence of the number switches the rule on, so 0 is a rule of its own and differs from
    // a missing field. The values are fractions: 0.5 is half of the parent.
    if (const auto x = fields.number("percentX")) {
        info.usePercentX = true;
        info.percentX = static_cast<float>(*x);
    }
    if (const auto y = fields.number("percentY")) {
        info.usePercentY = true;
        info.percentY = static_cast<float>(*y);
    }
    if (const auto w = fields.number("percentWidth")) {
        info.usePercentWidth = true;
        info.percentWidth = static_cast<float>(*w);
    }
    if (const auto h = fields.number("percentHeight")) {
        info.usePercentHeight = true;
        info.percentHeight = static_cast<float>(*h);
    }
    // Stretching may stand beside a percent size in the file; layoutSize then prefers the stretch.
    info.stretchWidth = fields.boolean("stretchWidth", false);
    info.stretchHeight = fields.boolean("stretchHeight", false);
    return info;
}

// Node kinds --------------------------------------------------------------------------------

void applyCommon(engine::Node& node, const Fields& fields) {
    // Runs after the node is made and before it joins its parent. Most fields are set even when
    // missing, to the defaults given here.
    node.setName(fields.text("name", ""));
    node.setTag(fields.integer("tag", engine::Node::kNoTag));
    // Without this field the node keeps the anchor of its kind, such as the lower left corner of a
    // Layout.
    if (const auto anchor = fields.pair("anchor")) {
        node.setAnchorPoint(*anchor);
    }
    if (const auto at = fields.pair("position")) {
        node.setPosition(*at);
    }
    // A scale is a number or a pair: a number is no wrong pair.
    if (fields.holdsNumber("scale")) {
        node.setScale(fields.number("scale", 1.0f));
    } else if (const auto pair = fields.pair("scale")) {
        node.setScale(pair->x, pair->y);
    }
    node.setRotation(fields.number("rotation", 0.0f));
    node.setVisible(fields.boolean("visible", true));
    // addChildTo reads this value back when it adds the node, so it must be set by then.
    node.setLocalZOrder(fields.integer("zOrder", 0));
    // Clamped before the cast: 300 becomes 255, where the cast alone would wrap to 44.
    node.setOpacity(static_cast<uint8_t>(std::clamp(fields.integer("opacity", 255), 0, 255)));
    if (const auto color = fields.color("color")) {
        // The alpha of "color" is dropped; transparency comes from "opacity".
        node.setColor(rgb(*color));
    }
}

// Widgets whose size follows their image or text keep the file's size only when asked to.
void applyWidgetSize(Widget& widget, const Fields& fields, bool followsContent) {
    // An image with "size" [200, 50] keeps its natural size unless "scale9" or "customSize" is
    // true. A kind that does not follow its content takes the size without either flag.
    const auto size = fields.size("size");
    const bool custom =
        !followsContent || fields.boolean("scale9", false) || fields.boolean("customSize", false);
    if (size && custom) {
        widget.setContentSize(*size);
    }
}

void applyWidget(Widget& widget, const Fields& fields) {
    widget.setEnabled(fields.boolean("enabled", true));
    // Touch settings change only when the file names them, because the defaults differ by widget;
    // a Layout, for one, starts without touch.
    if (const auto touch = fields.boolean("touchEnabled")) {
        widget.setTouchEnabled(*touch);
    }
    if (const auto swallow = fields.boolean("swallowTouches")) {
        widget.setSwallowTouches(*swallow);
    }
}

engine::Node* makeSprite(const Fields& fields) {
    SceneSprite* sprite = SceneSprite::create();
    if (sprite == nullptr) {
        return nullptr;
    }
    if (const auto image = fields.text("image")) {
        if (fields.source() == ImageSource::File) {
            sprite->setTexture(*image);
        } else {
            sprite->setSpriteFrame(*image);
        }
    }
    // A sprite that got no frame takes the file's size, so it still fills its place for children
    // and layout. With a frame, "size" is not read.
    if (sprite->getSpriteFrame() == nullptr) {
        if (const auto size = fields.size("size")) {
            sprite->setContentSize(*size);
        }
    }
    sprite->setFlippedX(fields.boolean("flipX", false));
    sprite->setFlippedY(fields.boolean("flipY", false));
    return sprite;
}

engine::Node* makeImage(const Fields& fields) {
    ImageView* image = ImageView::create();
    if (image == nullptr) {
        return nullptr;
    }
    // The image loads while the view still follows its content, so the view starts at the image's
    // size. Turning scale-9 on afterwards ends the following, and the file's size can then replace
    // it.
    image->loadTexture(fields.text("image", ""), fields.source());
    image->setScale9Enabled(fields.boolean("scale9", false));
    // Needs exactly four numbers; otherwise the insets stay as they were.
    if (const auto insets = fields.numbers("capInsets", 4, 4)) {
        image->setCapInsets({(*insets)[0], (*insets)[1], (*insets)[2], (*insets)[3]});
    }
    applyWidgetSize(*image, fields, true);
    return image;
}

engine::Node* makeButton(const Fields& fields) {
    Button* button = Button::create();
    if (button == nullptr) {
        return nullptr;
    }
    // One "source" covers all three images, so a button cannot mix files and frames.
    button->loadTextures(fields.text("normal", ""), fields.text("pressed", ""),
                         fields.text("disabled", ""), fields.source());
    button->setTitleText(fields.text("title", ""));
    // The button's own size is the fallback, so a missing field changes nothing.
    button->setTitleFontSize(fields.number("titleFontSize", button->getTitleFontSize()));
    button->setTitleFontName(fields.text("titleFontName", ""));
    if (const auto color = fields.color("titleColor")) {
        button->setTitleColor(rgb(*color));
    }
    // Off unless the file asks for it, whatever the button's own default is.
    button->setPressedZoomEnabled(fields.boolean("zoom", false));
    button->setZoomScale(fields.number("zoomScale", Button::kDefaultZoomScale));
    applyWidgetSize(*button, fields, true);
    return button;
}

Text::Alignment alignmentOf(const Fields& fields) {
    // Unknown words align left, as a missing field does.
    const std::string align = fields.text("align", "left");
    return align == "center"  ? Text::Alignment::Center
           : align == "right" ? Text::Alignment::Right
                              : Text::Alignment::Left;
}

engine::Node* makeText(const Fields& fields) {
    Text* text = Text::create();
    if (text == nullptr) {
        return nullptr;
    }
    text->setFontName(fields.text("fontName", ""));
    text->setFontSize(fields.number("fontSize", Text::kDefaultFontSize));
    if (const auto color = fields.color("textColor")) {
        text->setTextColor(*color);
    }
    text->setTextHorizontalAlignment(alignmentOf(fields));
    // The area is set only when given; a text without one keeps the area that create left.
    if (const auto area = fields.size("area")) {
        text->setTextAreaSize(*area);
    }
    // The string goes in after font, size, alignment and area, so it is set under the file's final
    // settings.
    text->setString(fields.text("text", ""));
    applyWidgetSize(*text, fields, true);
    return text;
}

engine::Node* makeTextAtlas(const Fields& fields) {
    // A missing cell size is passed on as 0 by 0.
    const engine::Vec2 cell = fields.pair("itemSize").value_or(engine::Vec2{});
    // The result may be null; readNode then skips the node like any other that could not be made.
    TextAtlas* atlas = TextAtlas::create(fields.text("text", ""), fields.text("charMap", ""),
                                         cell.x, cell.y, fields.text("startChar", "0"));
    return atlas;
}

// Shared by Layout, ScrollView and ListView, the last two being used here as layouts.
void applyBackground(Layout& layout, const Fields& fields) {
    // Naming a colour is what switches the fill on; there is no separate field for the type.
    if (const auto color = fields.color("background")) {
        layout.setBackGroundColorType(Layout::BackgroundColorType::Solid);
        layout.setBackGroundColor(rgb(*color));
        // The colour's own alpha is the fallback: [0, 0, 0, 128] without "backgroundOpacity" gives
        // 128.
        layout.setBackGroundColorOpacity(static_cast<uint8_t>(
            std::clamp(fields.integer("backgroundOpacity", color->a), 0, 255)));
    }
    if (const auto image = fields.text("backgroundImage")) {
        layout.setBackGroundImage(*image, fields.source());
        // "scale9" is looked at only together with a background image.
        layout.setBackGroundImageScale9Enabled(fields.boolean("scale9", false));
    }
    if (const auto clip = fields.boolean("clip")) {
        layout.setClippingEnabled(*clip);
    }
    // Passing false makes the file's size count without "customSize".
    applyWidgetSize(layout, fields, false);
}

engine::Node* makeLayout(const Fields& fields) {
    Layout* layout = Layout::create();
    if (layout == nullptr) {
        return nullptr;
    }
    applyBackground(*layout, fields);
    return layout;
}

ScrollView::Direction directionOf(const Fields& fields, ScrollView::Direction fallback) {
    const std::string direction = fields.text("direction", "");
    if (direction == "vertical") {
        return ScrollView::Direction::Vertical;
    }
    if (direction == "horizontal") {
        return ScrollView::Direction::Horizontal;
    }
    if (direction == "both") {
        return ScrollView::Direction::Both;
    }
    if (direction == "none") {
        return ScrollView::Direction::None;
    }
    // Reached for a missing or unknown word, so a misspelt direction is not logged.
    return fallback;
}

engine::Node* makeScrollView(const Fields& fields) {
    ScrollView* view = ScrollView::create();
    if (view == nullptr) {
        return nullptr;
    }
    // Comes first because it sets the view's size, which is the fallback for the inner container
    // below.
    applyBackground(*view, fields);
    view->setDirection(directionOf(fields, ScrollView::Direction::Vertical));
    view->setInnerContainerSize(fields.size("innerSize").value_or(view->getContentSize()));
    return view;
}

ListView::Gravity gravityOf(const Fields& fields) {
    const std::string gravity = fields.text("gravity", "");
    if (gravity == "left") {
        return ListView::Gravity::Left;
    }
    if (gravity == "right") {
        return ListView::Gravity::Right;
    }
    if (gravity == "top") {
        return ListView::Gravity::Top;
    }
    if (gravity == "bottom") {
        return ListView::Gravity::Bottom;
    }
    if (gravity == "centerVertical") {
        return ListView::Gravity::CenterVertical;
    }
    // Also the answer for an unknown word. In a row this value places the items at the top, as
    // layoutRow handles only Bottom and CenterVertical specially.
    return ListView::Gravity::CenterHorizontal;
}

engine::Node* makeListView(const Fields& fields) {
    ListView* list = ListView::create();
    if (list == nullptr) {
        return nullptr;
    }
    // Size, direction, gravity and margin are all set before readChildren adds the items, so each
    // pushBackCustomItem lays them out by the file's settings.
    applyBackground(*list, fields);
    list->setDirection(directionOf(fields, ScrollView::Direction::Vertical));
    list->setGravity(gravityOf(fields));
    list->setItemsMargin(fields.number("itemsMargin", 0.0f));
    return list;
}

engine::Node* makeCheckBox(const Fields& fields) {
    CheckBox* box = CheckBox::create();
    if (box == nullptr) {
        return nullptr;
    }
    box->loadTextures(fields.text("background", ""), fields.text("backgroundSelected", ""),
                      fields.text("cross", ""), fields.text("backgroundDisabled", ""),
                      fields.text("crossDisabled", ""), fields.source());
    // setSelected does not call a listener, so loading a scene raises no event.
    box->setSelected(fields.boolean("selected", false));
    applyWidgetSize(*box, fields, true);
    return box;
}

engine::Node* makeSlider(const Fields& fields) {
    Slider* slider = Slider::create();
    if (slider == nullptr) {
        return nullptr;
    }
    const ImageSource source = fields.source();
    slider->loadBarTexture(fields.text("bar", ""), source);
    slider->loadProgressBarTexture(fields.text("progressBar", ""), source);
    slider->loadSlidBallTextures(fields.text("ball", ""), fields.text("ballPressed", ""),
                                 fields.text("ballDisabled", ""), source);
    // Read as an integer, so a fraction in the file is cut off.
    slider->setPercent(fields.integer("percent", 0));
    applyWidgetSize(*slider, fields, true);
    return slider;
}

engine::Node* makeTextField(const Fields& fields) {
    TextField* field =
        TextField::create(fields.text("placeholder", ""), fields.text("fontName", ""),
                          fields.number("fontSize", 20.0f));
    if (field == nullptr) {
        return nullptr;
    }
    if (const auto color = fields.color("textColor")) {
        field->setTextColor(*color);
    }
    // A negative limit becomes 0 first; cast directly to std::size_t it would turn into a huge
    // number.
    field->setMaxLength(static_cast<std::size_t>(std::max(0, fields.integer("maxLength", 0))));
    field->setCursorEnabled(fields.boolean("cursor", false));
    // Set after the length limit, so the limit is already in place for this text.
    field->setString(fields.text("text", ""));
    applyWidgetSize(*field, fields, false);
    return field;
}

engine::Node* makeLoadingBar(const Fields& fields) {
    LoadingBar* bar = LoadingBar::create();
    if (bar == nullptr) {
        return nullptr;
    }
    bar->loadTexture(fields.text("image", ""), fields.source());
    // The fallback of 100 matches the bar's own starting value; LoadingBar::setPercent clamps the
    // rest.
    bar->setPercent(fields.number("percent", 100.0f));
    // Any word but "right" fills from the left.
    bar->setDirection(fields.text("direction", "left") == "right" ? LoadingBar::Direction::Right
                                                                  : LoadingBar::Direction::Left);
    applyWidgetSize(*bar, fields, true);
    return bar;
}

// Picks the maker by an exact, case-sensitive match. A new node kind needs a branch here, and it
// should derive from LayoutTarget if its "layout" object is to count.
engine::Node* makeOfType(const std::string& type, const Fields& fields) {
    if (type == "Node") {
        SceneNode* node = SceneNode::create();
        if (node != nullptr) {
            // Without a size the node keeps the one it was created with.
            if (const auto size = fields.size("size")) {
                node->setContentSize(*size);
            }
        }
        return node;
    }
    if (type == "Sprite") {
        return makeSprite(fields);
    }
    if (type == "Image") {
        return makeImage(fields);
    }
    if (type == "Button") {
        return makeButton(fields);
    }
    if (type == "Text") {
        return makeText(fields);
    }
    if (type == "TextAtlas") {
        return makeTextAtlas(fields);
    }
    if (type == "Layout") {
        return makeLayout(fields);
    }
    if (type == "ScrollView") {
        return makeScrollView(fields);
    }
    if (type == "ListView") {
        return makeListView(fields);
    }
    if (type == "CheckBox") {
        return makeCheckBox(fields);
    }
    if (type == "Slider") {
        return makeSlider(fields);
    }
    if (type == "TextField") {
        return makeTextField(fields);
    }
    if (type == "LoadingBar") {
        return makeLoadingBar(fields);
    }
    // The children of an unknown type are never read, so the whole branch is missing from the
    // tree.
    ZK_LOGW("SceneReader: %s: unknown node type \"%s\"; skipped", fields.where().c_str(),
            type.c_str());
    return nullptr;
}

void addChildTo(engine::Node& parent, engine::Node* child) {
    // A ListView is also a ScrollView, so the list case is tested inside this one, before the
    // general addChild.
    if (auto* scroll = dynamic_cast<ScrollView*>(&parent)) {
        // The rows of a scroll view (and the items of a list) live in its inner container.
        if (auto* list = dynamic_cast<ListView*>(scroll);
            list != nullptr && dynamic_cast<Widget*>(child) != nullptr) {
            // The dynamic_cast in the condition has proved the type, so the static_cast holds.
            // This call also lays the list out again.
            list->pushBackCustomItem(static_cast<Widget*>(child));
            return;
        }
        // Takes the children of a plain scroll view, and those children of a list that are not
        // widgets.
        scroll->addChild(child, child->getLocalZOrder());
        return;
    }
    parent.addChild(child, child->getLocalZOrder());
}

// Declared ahead because readChildren and readNode call each other.
engine::Node* readNode(const Json& object, const std::string& file, int depth);

void readChildren(engine::Node& node, const Json& object, const std::string& file, int depth) {
    const auto children = object.FindMember("children");
    // A node without children simply has no such field, so this is not logged.
    if (children == object.MemberEnd()) {
        return;
    }
    if (!children->value.IsArray()) {
        ZK_LOGW("SceneReader: %s: \"children\" of \"%s\" is not a list", file.c_str(),
                node.getName().c_str());
        return;
    }
    // Children are added in file order. One that cannot be made is passed over and the rest still
    // follow.
    for (const Json& child : children->value.GetArray()) {
        if (engine::Node* made = readNode(child, file, depth + 1)) {
            addChildTo(node, made);
        }
    }
}

engine::Node* readNode(const Json& object, const std::string& file, int depth) {
    // Deep enough for any screen; a deeper tree is a broken file, not a layout.
    constexpr int kDeepestNesting = 64;
    // The root has depth 0, so nodes down to depth 64 are made and one at 65 is skipped with its
    // subtree. The limit bounds the recursion.
    if (!object.IsObject() || depth > kDeepestNesting) {
        ZK_LOGW("SceneReader: %s: a node is not an object (or nests too deep); skipped",
                file.c_str());
        return nullptr;
    }
    const Fields fields(object, file);
    // A missing type makes a plain node.
    engine::Node* node = makeOfType(fields.text("type", "Node"), fields);
    if (node == nullptr) {
        return nullptr;
    }
    applyCommon(*node, fields);
    // Scene nodes and sprites are not widgets and have no enabled or touch state to set.
    if (auto* widget = dynamic_cast<Widget*>(node)) {
        applyWidget(*widget, fields);
    }
    const auto layout = object.FindMember("layout");
    // A "layout" that is not an object is passed over without a log line.
    if (layout != object.MemberEnd() && layout->value.IsObject()) {
        if (auto* target = dynamic_cast<LayoutTarget*>(node)) {
            // Replaces the rules as a whole. The temporary Fields lives until the end of this
            // statement, which is long enough for readLayout.
            target->layoutInfo() = readLayout(Fields(layout->value, file));
        }
    }
    // Last, so that the node has its size when children arrive; a list places its items by its own
    // width or height.
    readChildren(*node, object, file, depth);
    return node;
}

// Timelines ---------------------------------------------------------------------------------

std::optional<TimelineData::Property> propertyOf(const std::string& name) {
    using P = TimelineData::Property;
    // The names must match exactly; any other gives nullopt, and readTrack then rejects the track.
    if (name == "position") {
        return P::Position;
    }
    if (name == "scale") {
        return P::Scale;
    }
    if (name == "rotation") {
        return P::Rotation;
    }
    if (name == "opacity") {
        return P::Opacity;
    }
    if (name == "visible") {
        return P::Visible;
    }
    return std::nullopt;
}

std::optional<TimelineData::Key> readKey(const Json& object, TimelineData::Property property,
                                         const std::string& file) {
    // An empty result makes readTrack log the key and go on with the next one.
    if (!object.IsObject()) {
        return std::nullopt;
    }
    const Fields fields(object, file);
    TimelineData::Key key;
    // Negative frames move to frame 0.
    key.frame = std::max(0, fields.integer("frame", 0));
    using P = TimelineData::Property;
    // A position needs a pair. A scale may be a pair or one number, and only the pair form enters
    // this branch.
    if (property == P::Position || (property == P::Scale && fields.pair("value"))) {
        const auto value = fields.pair("value");
        if (!value) {
            return std::nullopt;
        }
        key.x = value->x;
        key.y = value->y;
    } else if (property == P::Visible) {
        const auto value = fields.boolean("value");
        if (!value) {
            return std::nullopt;
        }
        // Visibility is stored as a number like the other properties: 1 for shown, 0 for hidden.
        key.x = *value ? 1.0f : 0.0f;
    } else {
        const auto value = fields.number("value");
        if (!value) {
            return std::nullopt;
        }
        // One number fills both parts, so a scale of 1.5 is even in x and y. Rotation and opacity
        // come this way too.
        key.x = key.y = static_cast<float>(*value);
    }
    return key;
}

std::optional<TimelineData::Track> readTrack(const Json& object, const std::string& file) {
    if (!object.IsObject()) {
        return std::nullopt;
    }
    const Fields fields(object, file);
    const auto property = propertyOf(fields.text("property", ""));
    const auto keys = object.FindMember("keys");
    // A track needs a known property and a list of keys. An empty list passes and gives a track
    // without keys.
    if (!property || keys == object.MemberEnd() || !keys->value.IsArray()) {
        return std::nullopt;
    }
    TimelineData::Track track;
    track.node = fields.text("node", "");
    track.property = *property;
    for (const Json& item : keys->value.GetArray()) {
        if (const auto key = readKey(item, *property, file)) {
            track.keys.push_back(*key);
        } else {
            ZK_LOGW("SceneReader: %s: a key of the \"%s\" track is broken; skipped", file.c_str(),
                    track.node.c_str());
        }
    }
    // The file may list keys in any order. The stable sort keeps keys of the same frame in file
    // order: frames 10, 0, 10 become 0, then the first 10, then the second.
    std::stable_sort(
        track.keys.begin(), track.keys.end(),
        [](const TimelineData::Key& a, const TimelineData::Key& b) { return a.frame < b.frame; });
    return track;
}

std::shared_ptr<TimelineData> readTimeline(const Json& object, const std::string& file) {
    // The caller has checked that this is an object, which the field lookup needs.
    const Fields fields(object, file);
    auto data = std::make_shared<TimelineData>();
    data->durationFrames = fields.integer("duration", 0);
    data->framesPerSecond = fields.number("fps", 60.0f);
    const auto tracks = object.FindMember("tracks");
    // Without a list of tracks the timeline is still made, only empty.
    if (tracks != object.MemberEnd() && tracks->value.IsArray()) {
        for (const Json& item : tracks->value.GetArray()) {
            if (auto track = readTrack(item, file)) {
                // The track is moved, so its keys are not copied again.
                data->tracks.push_back(std::move(*track));
            } else {
                ZK_LOGW("SceneReader: %s: a timeline track is broken; skipped", file.c_str());
            }
        }
    }
    return data;
}

}  // namespace

std::string SceneReader::jsonFileName(const std::string& name) {
    constexpr std::string_view kEditorSuffix = ".csb";
    // The name must be longer than the suffix, which also keeps the subtraction from wrapping.
    // "menu.csb" becomes "menu.json", while ".csb" alone and names with other endings come back
    // unchanged.
    if (name.size() > kEditorSuffix.size() &&
        name.compare(name.size() - kEditorSuffix.size(), kEditorSuffix.size(), kEditorSuffix) ==
            0) {
        return name.substr(0, name.size() - kEditorSuffix.size()) + ".json";
    }
    return name;
}

engine::Node* SceneReader::createNode(const std::string& fileName) {
    std::string jsonName;
    // Held until the end of the method, because readNode works on references into the document and
    // into jsonName.
    const auto doc = readDocument(fileName, jsonName);
    if (doc == nullptr) {
        return nullptr;
    }
    const auto root = doc->FindMember("root");
    if (root == doc->MemberEnd()) {
        ZK_LOGW("SceneReader: %s has no \"root\" node", jsonName.c_str());
        return nullptr;
    }
    engine::Node* node = readNode(root->value, jsonName, 0);
    if (node == nullptr) {
        // readNode has logged the broken node already; this line adds that nothing at all will be
        // returned.
        ZK_LOGW("SceneReader: %s: the root node cannot be made", jsonName.c_str());
    }
    return node;
}

Timeline* SceneReader::createTimeline(const std::string& fileName) {
    std::string jsonName;
    // Reads and parses the file anew, so a timeline can be made with or without a createNode call
    // for the same scene.
    const auto doc = readDocument(fileName, jsonName);
    if (doc == nullptr) {
        return nullptr;
    }
    const auto timeline = doc->FindMember("timeline");
    // A scene without animation ends here, with a log line and null, so callers must check the
    // result.
    if (timeline == doc->MemberEnd() || !timeline->value.IsObject()) {
        ZK_LOGW("SceneReader: %s has no timeline", jsonName.c_str());
        return nullptr;
    }
    return Timeline::create(readTimeline(timeline->value, jsonName));
}

}  // namespace ui
