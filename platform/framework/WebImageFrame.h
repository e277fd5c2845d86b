#pragma once

#include <string>

#include "platform/engine/SpriteFrame.h"
#include "platform/framework/ImageDecoder.h"

namespace framework {

// A picture fetched from the web, shown by a sprite like any frame. Unlike the frames of the
// app's sheets it carries its decoded pixels.
class WebImageFrame : public engine::SpriteFrame {
public:
    static WebImageFrame* create(const std::string& name, DecodedImage image) {
        return engine::createObject<WebImageFrame>(name, std::move(image));
    }
    bool init(const std::string& name, DecodedImage image);

    const DecodedImage& getImage() const { return m_image; }

private:
    DecodedImage m_image;
};

}  // namespace framework
