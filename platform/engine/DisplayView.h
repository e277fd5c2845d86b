#pragma once

#include <string>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"

namespace engine {

// The bit depths of the drawing surface, asked for before the surface exists.
struct SurfaceAttributes {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;

    bool operator==(const SurfaceAttributes&) const = default;
};

// The drawing surface the director shows its scenes on (on the phone, the app's window). There
// is no GPU here: the view keeps its name, its frame size and the surface attributes it was
// made with, and the screen capture draws the design area as before.
class DisplayView : public Ref {
public:
    static DisplayView* create(const std::string& name) {
        return createObject<DisplayView>(name);
    }
    bool init(const std::string& name);

    const std::string& getViewName() const { return name_; }
    Size getFrameSize() const { return frameSize_; }
    void setFrameSize(Size size);
    // The attributes in force when the view was made.
    const SurfaceAttributes& getSurfaceAttributes() const { return attributes_; }

    // What the next view is made with; the application sets them before its launch.
    static void setDefaultSurfaceAttributes(const SurfaceAttributes& attributes);
    static SurfaceAttributes getDefaultSurfaceAttributes();

private:
    std::string name_;
    Size frameSize_{1280.0f, 720.0f};
    SurfaceAttributes attributes_;
};

}  // namespace engine
