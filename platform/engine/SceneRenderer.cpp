#include "platform/engine/SceneRenderer.h"

#include <pango/pangocairo.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/engine/ClippingNode.h"
#include "platform/engine/ImageFiles.h"
#include "platform/engine/Label.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TextMetrics.h"

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The name written on a picture's placeholder; its fill and rim come from the name.
constexpr Color3B kPictureName{24, 28, 36};
// Cards: an ivory face with a brown rim; backs dark green with a gold inner line.
constexpr Color3B kCardFace{250, 246, 230};
constexpr Color3B kCardRim{96, 72, 48};
constexpr Color3B kCardRed{204, 24, 24};
constexpr Color3B kCardBlack{20, 20, 20};
constexpr Color3B kCardBack{38, 96, 78};
constexpr Color3B kCardBackLine{214, 190, 120};

// The numerals the game prints on its cards: small (小) cards in the plain forms, big (大)
// cards in the formal ones.
constexpr const char* kSmallNumerals[10] = {"一", "二", "三", "四", "五",
                                            "六", "七", "八", "九", "十"};
constexpr const char* kBigNumerals[10] = {"壹", "贰", "叁", "肆", "伍",
                                          "陆", "柒", "捌", "玖", "拾"};

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

Rgba colourOf(Color3B base, Color3B tint, double alpha) {
    return {base.r * tint.r / 65025.0, base.g * tint.g / 65025.0, base.b * tint.b / 65025.0, alpha};
}

Color3B multiplied(Color3B one, Color3B other) {
    return {static_cast<uint8_t>(one.r * other.r / 255),
            static_cast<uint8_t>(one.g * other.g / 255),
            static_cast<uint8_t>(one.b * other.b / 255)};
}

std::vector<LookProvider>& lookProviders() {
    static std::vector<LookProvider> providers;
    return providers;
}

bool lookOf(const Node& node, NodeLook& look) {
    for (const LookProvider& provider : lookProviders()) {
        if (provider(node, look)) {
            return true;
        }
        look = NodeLook{};
    }
    return false;
}

// ---- picture names ----------------------------------------------------------------------

struct CardFace {
    bool big = false;
    int value = 0;
};

std::string_view baseName(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The card faces of the sheets: "s_card3.png" (normal), "s_s_card3.png" (small),
// "s_fp_card3.png" (large), with "b_" in place of "s_" for the big cards; values 1 to 10.
std::optional<CardFace> cardFaceOf(std::string_view name) {
    name = baseName(name);
    constexpr std::string_view kEnding = ".png";
    if (name.size() < 4 + kEnding.size() || (name[0] != 's' && name[0] != 'b') || name[1] != '_' ||
        !name.ends_with(kEnding)) {
        return std::nullopt;
    }
    const bool big = name[0] == 'b';
    std::string_view rest = name.substr(2, name.size() - 2 - kEnding.size());
    for (std::string_view kind : {"card", "s_card", "fp_card"}) {
        if (!rest.starts_with(kind)) {
            continue;
        }
        const std::string_view digits = rest.substr(kind.size());
        if (digits == "10") {
            return CardFace{big, 10};
        }
        if (digits.size() == 1 && digits[0] >= '1' && digits[0] <= '9') {
            return CardFace{big, digits[0] - '0'};
        }
    }
    return std::nullopt;
}

Color3B fromHsv(double hue, double saturation, double value) {
    const double chroma = value * saturation;
    const double sector = std::fmod(hue / 60.0, 6.0);
    const double second = chroma * (1.0 - std::fabs(std::fmod(sector, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(sector)) {
        case 0:
            r = chroma, g = second;
            break;
        case 1:
            r = second, g = chroma;
            break;
        case 2:
            g = chroma, b = second;
            break;
        case 3:
            g = second, b = chroma;
            break;
        case 4:
            r = second, b = chroma;
            break;
        default:
            r = chroma, b = second;
            break;
    }
    const double base = value - chroma;
    auto byte = [base](double part) {
        return static_cast<uint8_t>(std::lround((part + base) * 255.0));
    };
    return {byte(r), byte(g), byte(b)};
}

double hueOf(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return static_cast<double>(hash % 360u);
}

Color3B rimColour(std::string_view name) {
    return fromHsv(hueOf(name), 0.45, 0.45);
}

bool isCardBack(std::string_view name) {
    std::string lower(baseName(name));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find("cardback") != std::string::npos;
}

// Text widths of picture names in the name font at 10 px, to fit each name to its box.
float nameWidthAt10(const std::string& name) {
    static std::unordered_map<std::string, float> widths;
    const auto found = widths.find(name);
    if (found != widths.end()) {
        return found->second;
    }
    if (widths.size() > 4096) {
        widths.clear();
    }
    const float width = measureText(name, kDefaultFontName, 10.0f).width;
    widths.emplace(name, width);
    return width;
}

PangoFontMap* fontMap() {
    static PangoFontMap* fonts = pango_cairo_font_map_new();
    return fonts;
}

void applyTransform(cairo_t* cr, const AffineTransform& t) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &matrix);
}

void setColour(cairo_t* cr, Rgba colour) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

void roundedRectangle(cairo_t* cr, const Rect& r, double radius) {
    radius = std::min({radius, r.size.width / 2.0, r.size.height / 2.0});
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A rim of a fixed width on screen, whatever the node's scale.
void strokeOnScreen(cairo_t* cr, double width) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The part of a radial progress timer's box swept from twelve o'clock. The node's space is
// y-up, where growing angles turn anticlockwise on screen.
void piePath(cairo_t* cr, Size size, float percentage, bool reverse) {
    const double cx = size.width / 2.0, cy = size.height / 2.0;
    const double radius = std::hypot(size.width, size.height) / 2.0 + 1.0;
    const double sweep = 2 * kPi * percentage / 100.0;
    cairo_move_to(cr, cx, cy);
    if (reverse) {
        cairo_arc(cr, cx, cy, radius, kPi / 2, kPi / 2 + sweep);
    } else {
        cairo_arc_negative(cr, cx, cy, radius, kPi / 2, kPi / 2 - sweep);
    }
    cairo_close_path(cr);
}

struct TextSpec {
    std::string_view text;
    std::string_view font;
    float size = 24.0f;
    float wrapWidth = 0.0f;  // > 0: break lines at this width
    LookPart::Align align = LookPart::Align::Left;
    bool centreVertically = false;
    // Annotations of the stand-in (picture names, card values) stay readable in a mirrored
    // node; real texts mirror as the node does.
    bool keepReadable = false;
    // A picture's name also stays upright in a node turned past a quarter turn (the turn
    // pointer); a caption turns with its picture, so that an arrow keeps pointing.
    bool keepUpright = false;
};

// ---- the painter ------------------------------------------------------------------------

class Painter {
public:
    Painter(cairo_t* cr, Size canvas)
        : cr_(cr), canvas_(canvas), text_(pango_font_map_create_context(fontMap())) {}
    ~Painter() { g_object_unref(text_); }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void drawTree(const Node& node);

private:
    void drawWithChildren(const Node& node, const NodeLook* look);
    void drawChildren(const Node& node, std::size_t from, std::size_t to, bool clipToNode);
    void drawClipped(const ClippingNode& clip);
    CairoSurface stencilMask(const ClippingNode& clip);
    void drawOwn(const Node& node);
    void drawLook(const Node& node, const NodeLook& look);
    void drawProgress(const ProgressTimer& timer);
    void drawLabel(const Label& label);
    void drawPicture(const std::string& name, const Rect& rect, Color3B tint, double alpha,
                     const Rect* captionPlace = nullptr);
    void drawPlaceholder(const std::string& name, const Rect& rect, Color3B tint, double alpha,
                         const Rect* captionPlace);
    void drawCaption(const std::string& caption, const Rect& rect, Color3B tint, double alpha);
    void drawCard(CardFace face, const Rect& rect, Color3B tint, double alpha);
    void drawCardBack(const Rect& rect, Color3B tint, double alpha);
    void drawText(const TextSpec& spec, const Rect& box, Rgba colour);
    PangoLayout* layoutFor(const TextSpec& spec);

    cairo_t* cr_;
    Size canvas_;
    PangoContext* text_;
    // Inside a round clip (head images) the corners of a picture are cut away.
    int roundClips_ = 0;
};

void Painter::drawTree(const Node& node) {
    if (!node.isVisible()) {
        return;
    }
    cairo_save(cr_);
    applyTransform(cr_, node.nodeToParentTransform());
    NodeLook look;
    const bool described = lookOf(node, look);
    const auto* clip = dynamic_cast<const ClippingNode*>(&node);
    if (clip != nullptr && clip->getStencil() != nullptr) {
        drawClipped(*clip);
    } else {
        drawWithChildren(node, described ? &look : nullptr);
    }
    cairo_restore(cr_);
}

// Children of negative order, the node, the other children: the order of visitInDrawingOrder.
void Painter::drawWithChildren(const Node& node, const NodeLook* look) {
    const std::vector<Node*>& children = node.getChildren();
    const auto firstInFront = std::find_if(children.begin(), children.end(), [](const Node* child) {
        return child->getLocalZOrder() >= 0;
    });
    const auto behind = static_cast<std::size_t>(firstInFront - children.begin());
    const bool clipChildren = look != nullptr && look->clipsChildren;
    drawChildren(node, 0, behind, clipChildren);
    if (look != nullptr) {
        drawLook(node, *look);
    } else {
        drawOwn(node);
    }
    drawChildren(node, behind, children.size(), clipChildren);
}

void Painter::drawChildren(const Node& node, std::size_t from, std::size_t to, bool clipToNode) {
    if (from >= to) {
        return;
    }
    cairo_save(cr_);
    if (clipToNode) {
        cairo_rectangle(cr_, 0, 0, node.getContentSize().width, node.getContentSize().height);
        cairo_clip(cr_);
    }
    for (std::size_t i = from; i < to; ++i) {
        drawTree(*node.getChildren()[i]);
    }
    cairo_restore(cr_);
}

// A picture stencil under an alpha threshold below 1 cuts the round mask inside its box (see
// stencilShape).
bool isRoundStencil(const ClippingNode& clip) {
    const auto* sprite = dynamic_cast<const Sprite*>(clip.getStencil());
    return clip.getAlphaThreshold() < 1.0f && sprite != nullptr && !sprite->getPictureName().empty();
}

// The children are drawn aside, then laid on the canvas through the stencil's shape.
void Painter::drawClipped(const ClippingNode& clip) {
    CairoSurface mask = stencilMask(clip);
    const int round = isRoundStencil(clip) ? 1 : 0;
    roundClips_ += round;
    cairo_push_group(cr_);
    drawWithChildren(clip, nullptr);
    cairo_pop_group_to_source(cr_);
    roundClips_ -= round;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_mask_surface(cr_, mask.get(), 0, 0);
    cairo_restore(cr_);
}

// The shape a stencil node puts into the mask. Pictures have no pixels here: with an alpha
// threshold below 1 only a picture's opaque pixels would count, and the masks the app clips
// with (head images) are round, so such a picture counts as the ellipse inside its box.
void stencilShape(cairo_t* mask, const Node& node, float alphaThreshold) {
    const Size size = node.getContentSize();
    NodeLook look;
    if (lookOf(node, look)) {
        for (const LookPart& part : look.parts) {
            cairo_rectangle(mask, part.rect.minX(), part.rect.minY(), part.rect.size.width,
                            part.rect.size.height);
        }
    } else if (const auto* timer = dynamic_cast<const ProgressTimer*>(&node)) {
        if (timer->getPercentage() > 0.0f) {
            piePath(mask, size, timer->getPercentage(), timer->isReverseDirection());
        }
    } else if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
        if (!sprite->getPictureName().empty() && size.width > 0 && size.height > 0) {
            if (alphaThreshold < 1.0f) {
                cairo_save(mask);
                cairo_translate(mask, size.width / 2.0, size.height / 2.0);
                cairo_scale(mask, size.width / 2.0, size.height / 2.0);
                cairo_arc(mask, 0, 0, 1, 0, 2 * kPi);
                cairo_restore(mask);
            } else {
                cairo_rectangle(mask, 0, 0, size.width, size.height);
            }
        }
    } else if (dynamic_cast<const LayerColor*>(&node) != nullptr ||
               dynamic_cast<const Label*>(&node) != nullptr) {
        cairo_rectangle(mask, 0, 0, size.width, size.height);
    }
    cairo_fill(mask);
}

void stencilTree(cairo_t* mask, const Node& node, float alphaThreshold) {
    if (!node.isVisible()) {
        return;
    }
    cairo_save(mask);
    applyTransform(mask, node.nodeToParentTransform());
    stencilShape(mask, node, alphaThreshold);
    for (const Node* child : node.getChildren()) {
        stencilTree(mask, *child, alphaThreshold);
    }
    cairo_restore(mask);
}

CairoSurface Painter::stencilMask(const ClippingNode& clip) {
    const int width = static_cast<int>(canvas_.width), height = static_cast<int>(canvas_.height);
    CairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    cairo_t* cr = cairo_create(mask.get());
    cairo_matrix_t here;
    cairo_get_matrix(cr_, &here);
    cairo_set_matrix(cr, &here);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    if (clip.isInverted()) {
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    }
    stencilTree(cr, *clip.getStencil(), clip.getAlphaThreshold());
    cairo_destroy(cr);
    return mask;
}

void Painter::drawOwn(const Node& node) {
    const Size size = node.getContentSize();
    const double alpha = node.getDisplayedOpacity() / 255.0;
    if (dynamic_cast<const LayerColor*>(&node) != nullptr) {
        setColour(cr_, colourOf(Color3B::white(), node.getDisplayedColor(), alpha));
        cairo_rectangle(cr_, 0, 0, size.width, size.height);
        cairo_fill(cr_);
    } else if (const auto* timer = dynamic_cast<const ProgressTimer*>(&node)) {
        drawProgress(*timer);
    } else if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
        drawPicture(sprite->getPictureName(), {0, 0, size.width, size.height},
                    node.getDisplayedColor(), alpha);
    } else if (const auto* label = dynamic_cast<const Label*>(&node)) {
        drawLabel(*label);
    }
}

void Painter::drawLook(const Node& node, const NodeLook& look) {
    const Color3B tint = node.getDisplayedColor();
    const double opacity = node.getDisplayedOpacity() / 255.0;
    for (const LookPart& part : look.parts) {
        const Color3B colour{part.color.r, part.color.g, part.color.b};
        const double alpha = opacity * part.color.a / 255.0;
        switch (part.kind) {
            case LookPart::Kind::Fill:
                setColour(cr_, colourOf(colour, tint, alpha));
                cairo_rectangle(cr_, part.rect.minX(), part.rect.minY(), part.rect.size.width,
                                part.rect.size.height);
                cairo_fill(cr_);
                break;
            case LookPart::Kind::Image:
                drawPicture(part.image, part.rect, multiplied(colour, tint), alpha);
                break;
            case LookPart::Kind::Text: {
                TextSpec spec{part.text, part.fontName,
                              part.fontSize > 0.0f ? part.fontSize : 24.0f};
                spec.wrapWidth = part.wrap ? part.rect.size.width : 0.0f;
                spec.align = part.align;
                spec.centreVertically = !part.wrap;
                drawText(spec, part.rect, colourOf(colour, tint, alpha));
                break;
            }
        }
    }
}

// Where a radial timer's caption goes: inside the swept part, halfway along its middle, so
// that a pointer's arrow shows whole in the part that points.
Rect sweptCaptionPlace(Size size, float percentage, bool reverse) {
    const double half = std::min(size.width, size.height) / 2.0;
    const double middle = kPi * std::clamp(percentage, 0.0f, 100.0f) / 100.0;
    const double side = reverse ? -1.0 : 1.0;
    const double x = size.width / 2.0 + side * 0.5 * half * std::sin(middle);
    const double y = size.height / 2.0 + 0.5 * half * std::cos(middle);
    return {static_cast<float>(x - half / 2), static_cast<float>(y - half / 2), static_cast<float>(half),
            static_cast<float>(half)};
}

// The timer's picture over its box, cut to the swept part.
void Painter::drawProgress(const ProgressTimer& timer) {
    const Sprite* sprite = timer.getSprite();
    if (sprite == nullptr || timer.getPercentage() <= 0.0f) {
        return;
    }
    const Size size = timer.getContentSize();
    cairo_save(cr_);
    const bool part = timer.getPercentage() < 100.0f;
    const Rect captionPlace = sweptCaptionPlace(size, timer.getPercentage(), timer.isReverseDirection());
    if (part) {
        piePath(cr_, size, timer.getPercentage(), timer.isReverseDirection());
        cairo_clip(cr_);
    }
    drawPicture(sprite->getPictureName(), {0, 0, size.width, size.height},
                timer.getDisplayedColor(), timer.getDisplayedOpacity() / 255.0,
                part ? &captionPlace : nullptr);
    cairo_restore(cr_);
}

void Painter::drawLabel(const Label& label) {
    if (label.getString().empty()) {
        return;
    }
    const Size size = label.getContentSize();
    TextSpec spec{label.getString(), label.getFontName(), label.getFontSize()};
    spec.wrapWidth = label.getDimensions().width;
    switch (label.getHorizontalAlignment()) {
        case TextAlignment::Left:
            spec.align = LookPart::Align::Left;
            break;
        case TextAlignment::Center:
            spec.align = LookPart::Align::Center;
            break;
        case TextAlignment::Right:
            spec.align = LookPart::Align::Right;
            break;
    }
    drawText(
        spec, {0, 0, size.width, size.height},
        colourOf(Color3B::white(), label.getDisplayedColor(), label.getDisplayedOpacity() / 255.0));
}

void Painter::drawPicture(const std::string& name, const Rect& rect, Color3B tint, double alpha,
                          const Rect* captionPlace) {
    if (name.empty() || !(rect.size.width > 0.0f) || !(rect.size.height > 0.0f) || alpha <= 0.0) {
        return;
    }
    if (const std::optional<CardFace> face = cardFaceOf(name)) {
        drawCard(*face, rect, tint, alpha);
    } else if (isCardBack(name)) {
        drawCardBack(rect, tint, alpha);
    } else {
        drawPlaceholder(name, rect, tint, alpha, captionPlace);
    }
}

// What a picture stands for, from its sheet entry or from the image file itself.
std::string captionOf(const std::string& name) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (frames->hasSpriteFrame(name)) {
        return frames->getSpriteFrameByName(name)->getCaption();
    }
    return ImageFiles::instance().captionOf(name);
}

void Painter::drawPlaceholder(const std::string& name, const Rect& rect, Color3B tint,
                              double alpha, const Rect* captionPlace) {
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.size.width, rect.size.height);
    setColour(cr_, colourOf(placeholderColour(name), tint, alpha));
    cairo_fill_preserve(cr_);
    setColour(cr_, colourOf(rimColour(name), tint, alpha));
    strokeOnScreen(cr_, 1.0);

    // A caption says what the picture is; the name then only goes where there is room.
    const std::string caption = captionOf(name);
    if (!caption.empty()) {
        drawCaption(caption, captionPlace != nullptr ? *captionPlace : rect, tint, alpha);
        if (rect.size.height < 48.0f || roundClips_ > 0) {
            return;
        }
    }
    // The name goes in the top left corner, small, so that the texts and pictures that
    // screens lay over a picture (titles, panels) stay readable; a round clip cuts the
    // corners away, so there it goes in the middle.
    const bool middle = roundClips_ > 0;
    float size = std::clamp(rect.size.height * 0.3f, 8.0f, 14.0f);
    const float room = middle ? rect.size.width * 0.8f : rect.size.width - 6.0f;
    const float width = nameWidthAt10(name) * size / 10.0f;
    if (width > room) {
        size *= room / width;
    }
    if (size < 5.0f) {
        return;
    }
    TextSpec spec{name, kDefaultFontName, size};
    spec.keepReadable = true;
    spec.keepUpright = true;
    if (middle) {
        spec.align = LookPart::Align::Center;
        spec.centreVertically = true;
        drawText(spec, rect, colourOf(kPictureName, tint, alpha));
        return;
    }
    cairo_save(cr_);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.size.width, rect.size.height);
    cairo_clip(cr_);
    const Rect inside(rect.minX() + 3.0f, rect.minY(), room, rect.size.height - 2.0f);
    drawText(spec, inside, colourOf(kPictureName, tint, alpha));
    cairo_restore(cr_);
}

// The caption in the middle of the picture, as large as fits.
void Painter::drawCaption(const std::string& caption, const Rect& rect, Color3B tint, double alpha) {
    float size = std::min(rect.size.height * 0.6f, 48.0f);
    const float room = rect.size.width * 0.9f;
    const float width = nameWidthAt10(caption) * size / 10.0f;
    if (width > room) {
        size *= room / width;
    }
    if (size < 5.0f) {
        return;
    }
    TextSpec spec{caption, kDefaultFontName, size};
    spec.align = LookPart::Align::Center;
    spec.centreVertically = true;
    spec.keepReadable = true;
    drawText(spec, rect, colourOf(kPictureName, tint, alpha));
}

// A card face: its value as the game's numeral, 2, 7 and 10 in red as on the real cards.
void Painter::drawCard(CardFace face, const Rect& rect, Color3B tint, double alpha) {
    const float shorter = std::min(rect.size.width, rect.size.height);
    roundedRectangle(cr_, rect, shorter * 0.12);
    setColour(cr_, colourOf(kCardFace, tint, alpha));
    cairo_fill_preserve(cr_);
    setColour(cr_, colourOf(kCardRim, tint, alpha));
    strokeOnScreen(cr_, 1.5);

    const bool red = face.value == 2 || face.value == 7 || face.value == 10;
    // A tall card shows its numeral in its upper part, as the printed cards do: in a hand
    // column each card covers the lower part of the card above it.
    const bool tall = rect.size.height >= rect.size.width * 1.2f;
    const Rect numeral = tall ? Rect(rect.minX(), rect.maxY() - rect.size.height * 0.56f,
                                     rect.size.width, rect.size.height * 0.56f)
                              : rect;
    const float size = tall ? std::min(rect.size.width * 0.7f, rect.size.height * 0.45f)
                            : std::min(rect.size.width * 0.78f, rect.size.height * 0.6f);
    TextSpec spec{(face.big ? kBigNumerals : kSmallNumerals)[face.value - 1], kDefaultFontName, size};
    spec.align = LookPart::Align::Center;
    spec.centreVertically = true;
    spec.keepReadable = true;
    drawText(spec, numeral, colourOf(red ? kCardRed : kCardBlack, tint, alpha));
}

void Painter::drawCardBack(const Rect& rect, Color3B tint, double alpha) {
    const float shorter = std::min(rect.size.width, rect.size.height);
    roundedRectangle(cr_, rect, shorter * 0.12);
    setColour(cr_, colourOf(kCardBack, tint, alpha));
    cairo_fill(cr_);
    const float inset = std::min(3.0f, shorter / 6.0f);
    const Rect inner(rect.minX() + inset, rect.minY() + inset, rect.size.width - 2 * inset,
                     rect.size.height - 2 * inset);
    roundedRectangle(cr_, inner, shorter * 0.08);
    setColour(cr_, colourOf(kCardBackLine, tint, alpha));
    strokeOnScreen(cr_, 1.0);
}

PangoLayout* Painter::layoutFor(const TextSpec& spec) {
    pango_cairo_update_context(cr_, text_);
    PangoLayout* layout = pango_layout_new(text_);
    const std::string fontName(spec.font.empty() ? std::string_view(kDefaultFontName) : spec.font);
    PangoFontDescription* font = pango_font_description_from_string(fontName.c_str());
    pango_font_description_set_absolute_size(font, toPangoUnits(spec.size));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    if (spec.wrapWidth > 0.0f) {
        // The same breaking as measureText, so the lines fall where Label measured them.
        pango_layout_set_width(layout, toPangoUnits(spec.wrapWidth));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout,
                                   spec.align == LookPart::Align::Center  ? PANGO_ALIGN_CENTER
                                   : spec.align == LookPart::Align::Right ? PANGO_ALIGN_RIGHT
                                                                          : PANGO_ALIGN_LEFT);
    }
    pango_layout_set_text(layout, spec.text.data(), static_cast<int>(spec.text.size()));
    return layout;
}

// Lays the text out from the top left of `box` (the node's space is y-up, text runs y-down).
void Painter::drawText(const TextSpec& spec, const Rect& box, Rgba colour) {
    if (spec.text.empty() || !isUsableFontSize(spec.size) || colour.a <= 0.0) {
        return;
    }
    cairo_save(cr_);
    cairo_translate(cr_, box.minX(), box.maxY());
    cairo_scale(cr_, 1.0, -1.0);
    PangoLayout* layout = layoutFor(spec);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    double x = 0.0;
    if (spec.wrapWidth <= 0.0f) {
        const double spare = box.size.width - logical.width;
        x = spec.align == LookPart::Align::Center  ? spare / 2
            : spec.align == LookPart::Align::Right ? spare
                                                   : 0.0;
    }
    const double y = spec.centreVertically ? (box.size.height - logical.height) / 2.0 : 0.0;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr_, &matrix);
    const double middleX = x + logical.x + logical.width / 2.0;
    // The direction the line runs in on the canvas.
    double runX = matrix.xx;
    if (spec.keepReadable && matrix.xx * matrix.yy - matrix.xy * matrix.yx < 0) {
        cairo_translate(cr_, middleX, 0);
        cairo_scale(cr_, -1.0, 1.0);
        cairo_translate(cr_, -middleX, 0);
        runX = -runX;
    }
    if (spec.keepUpright && runX < 0.0) {
        const double middleY = y + logical.y + logical.height / 2.0;
        cairo_translate(cr_, middleX, middleY);
        cairo_scale(cr_, -1.0, -1.0);
        cairo_translate(cr_, -middleX, -middleY);
    }
    cairo_move_to(cr_, x, y);
    setColour(cr_, colour);
    pango_cairo_update_layout(cr_, layout);
    pango_cairo_show_layout(cr_, layout);
    g_object_unref(layout);
    cairo_restore(cr_);
}

}  // namespace

Color3B placeholderColour(const std::string& pictureName) {
    return fromHsv(hueOf(pictureName), 0.22, 0.88);
}

void addLookProvider(LookProvider provider) {
    if (provider) {
        lookProviders().push_back(std::move(provider));
    }
}

CairoSurface renderScene(const Node* root, Size canvas) {
    const int width = std::max(1, static_cast<int>(std::lround(canvas.width)));
    const int height = std::max(1, static_cast<int>(std::lround(canvas.height)));
    CairoSurface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_t* cr = cairo_create(image.get());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (root != nullptr) {
        // Design space is y-up from the bottom left; the image is y-down from the top left.
        cairo_matrix_t flip;
        cairo_matrix_init(&flip, 1, 0, 0, -1, 0, height);
        cairo_set_matrix(cr, &flip);
        Painter painter(cr, {static_cast<float>(width), static_cast<float>(height)});
        painter.drawTree(*root);
    }
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    return image;
}

namespace {

// Captures are written once and read by a share: coded for speed (PNG_IMAGE_FLAG_FAST), not
// size. The canvas is opaque, so cairo's premultiplied pixels are the plain colours.
bool encodePng(cairo_surface_t* image, FILE* file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(cairo_image_surface_get_width(image));
    png.height = static_cast<png_uint_32>(cairo_image_surface_get_height(image));
    // Cairo keeps a pixel as one native 32-bit word, alpha in the top byte.
    png.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    png.flags = PNG_IMAGE_FLAG_FAST;
    cairo_surface_flush(image);
    const int written = png_image_write_to_stdio(&png, file, 0, cairo_image_surface_get_data(image),
                                                 cairo_image_surface_get_stride(image), nullptr);
    png_image_free(&png);
    return written != 0;
}

}  // namespace

bool writePng(cairo_surface_t* image, const std::string& path) {
    if (image == nullptr || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32 || path.empty()) {
        ZK_LOGE("capture: nothing to write to \"%s\"", path.c_str());
        return false;
    }
    const std::string partial = path + ".part";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
        ZK_LOGE("capture: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool coded = encodePng(image, file);
    const bool closed = std::fclose(file) == 0;
    if (!coded || !closed || std::rename(partial.c_str(), path.c_str()) != 0) {
        ZK_LOGE("capture: cannot write %s", path.c_str());
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
