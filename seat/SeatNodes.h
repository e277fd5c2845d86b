#pragma once

// Node helpers that the seat's files share.

#include <string>

#include "platform/engine/Actions.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Node.h"
#include "platform/engine/RefPtr.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WidgetFind.h"

namespace engine {
class Sprite;
}

namespace seatnodes {

inline constexpr const char* kBigCardBackFrame = "bigCardBack.png";

// Takes every child of that name out of `parent`, its actions stopped.
void removeAllNamed(engine::Node* parent, const char* name);

inline void setShown(engine::Node* node, bool shown) {
    if (node != nullptr) {
        node->setVisible(shown);
    }
}

// A copy of the table's shown card, for backs and faces that fly over the seat.
inline ui::ImageView* cloneOf(ui::ImageView* image) {
    return image == nullptr ? nullptr : dynamic_cast<ui::ImageView*>(image->clone());
}

// A template that lives on outside the tree, to be cloned: held by its owner, off its parent.
template <class T>
engine::RefPtr<T> detachTemplate(engine::Node* parent, const char* name) {
    engine::RefPtr<T> kept(ui::findChild<T>(parent, name));
    if (kept) {
        kept->removeFromParentAndCleanup(false);
    }
    return kept;
}

// A card turned over, run on its back: the back slides down its own height and hides, the
// face shows, and after a moment `then` runs.
inline engine::Sequence* turnOver(const ui::ImageView* back, engine::RefPtr<ui::ImageView> face,
                                  engine::FiniteTimeAction* then) {
    return engine::Sequence::create({
        engine::MoveBy::create(0.3, engine::Vec2(0.0f, -back->getContentSize().height)),
        engine::Hide::create(),
        engine::CallFunction::create([face] { face->setVisible(true); }),
        engine::Delay::create(0.5),
        then,
    });
}

// The empty sprite "head" that the head-image downloader fills, in a clipping node "clipping"
// of `holder` with `mask` as its stencil, at the holder's centre. Built on the first call,
// found on the next; none when the mask picture is missing.
engine::Sprite* roundHeadImage(engine::Node* holder, const std::string& mask, engine::Size headSize,
                               bool sizeFromMask);

}  // namespace seatnodes
