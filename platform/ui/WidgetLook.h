#pragma once

#include "platform/engine/NodeLook.h"

namespace ui {

// How a widget looks, for whoever draws the scene (the screen capture): a list of parts in the
// widget's own coordinates (origin at the bottom left of its content rectangle), drawn in order
// before the widget's children, under the widget's transform, colour and opacity. The engine's
// own record, so that the capture draws widgets from describeLook as they are.
using LookPart = engine::LookPart;
using WidgetLook = engine::NodeLook;

}  // namespace ui
