// Pictures: a head image as the web or a damaged cache hands it over, and the image files that
// sprites show. Decoding must refuse what is not a whole picture of an accepted size, give
// exactly width x height RGBA pixels otherwise, agree with the header reader on the size, and
// the picture must show on a sprite and draw.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "fuzz/support/FuzzChecks.h"
#include "platform/engine/ImageFiles.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/Sprite.h"
#include "platform/framework/ImageDecoder.h"
#include "platform/framework/WebImageFrame.h"
#include "support/EngineHarness.h"

namespace {
testing_support::EngineHarness* harness = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLog();
    harness = new testing_support::EngineHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<engine::Size> header = engine::imageSizeFromHeader(bytes);
    std::optional<framework::DecodedImage> image = framework::decodeImage(bytes);
    if (!image) {
        return 0;
    }
    FUZZ_CHECK(image->width > 0 && image->height > 0 &&
                   image->width <= framework::kMaxDecodedSide &&
                   image->height <= framework::kMaxDecodedSide,
               "a decoded picture of a refused size");
    FUZZ_CHECK(image->rgba.size() ==
                   static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4,
               "pixels that do not fill the picture");
    FUZZ_CHECK(header.has_value() && header->width == static_cast<float>(image->width) &&
                   header->height == static_cast<float>(image->height),
               "the header reader and the decoder disagree on the size");

    engine::RefPtr<engine::Sprite> head(engine::Sprite::create());
    framework::WebImageFrame* frame = framework::WebImageFrame::create("head:1", std::move(*image));
    FUZZ_CHECK(frame != nullptr, "a decoded picture that makes no frame");
    head->setSpriteFrame(frame);
    head->setPosition(engine::Vec2(80, 45));
    harness->scene()->addChild(head.get());
    engine::renderScene(harness->scene(), engine::Size(160, 90));
    head->removeFromParentAndCleanup(true);
    harness->frame();
    return 0;
}
