/*
 * Decodes PNG with libpng and JPEG with libjpeg into tightly packed RGBA. The leading bytes choose
 * the decoder, and each decoder checks the dimensions in the header before it sizes the pixel
 * buffer. Refused input comes back as nullopt after a log line. libjpeg reports fatal errors
 * through a callback that must not return, so the JPEG path leaves it with longjmp, and that
 * decides which function owns which object.
 */
#include "platform/framework/ImageDecoder.h"

#include <png.h>

// clang-format off
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>

#include "platform/engine/Log.h"

namespace framework {
namespace {

bool looksLikePng(std::string_view bytes) {
    // The length is tested first because png_sig_cmp reads all 8 signature bytes.
    return bytes.size() >= 8 &&
           png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

bool looksLikeJpeg(std::string_view bytes) {
    // The casts matter where char is signed: a raw 0xFF byte would compare as -1 and never match.
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// Where long has 32 bits, a huge unsigned header value turns negative in the conversion and fails
// the first test; elsewhere it exceeds the limit.
bool acceptedSize(long width, long height) {
    return width > 0 && height > 0 && width <= kMaxDecodedSide && height <= kMaxDecodedSide;
}

std::optional<DecodedImage> decodePng(std::string_view bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        ZK_LOGW("ImageDecoder: PNG header refused: %s", image.message);
        return std::nullopt;
    }
    if (!acceptedSize(image.width, image.height)) {
        ZK_LOGW("ImageDecoder: PNG of %ux%u refused", image.width, image.height);
        png_image_free(&image);
        return std::nullopt;
    }
    // Set before PNG_IMAGE_SIZE, which works from the format as well as the dimensions. At 4 bytes
    // a pixel, a 132x132 picture needs 69696 bytes.
    image.format = PNG_FORMAT_RGBA;
    DecodedImage decoded;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 tells libpng that the rows follow each other without padding, which is how
    // the buffer was sized.
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
        ZK_LOGW("ImageDecoder: PNG data refused: %s", image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    return decoded;
}

// The manager must stay the first member: libjpeg only hands back a pointer to it, and jpegFail
// casts that pointer to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Counts warnings as libjpeg's own handler does, without printing them.
void jpegQuiet(j_common_ptr info, int level) {
    // Negative levels are warnings about corrupt data; the others are trace messages and are
    // ignored. runJpeg reads the count at the end.
    if (level < 0) {
        ++info->err->num_warnings;
    }
}

void copyRgbRow(const std::vector<std::uint8_t>& row, int width, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        out[x * 4 + 0] = row[x * 3 + 0];
        out[x * 4 + 1] = row[x * 3 + 1];
        out[x * 4 + 2] = row[x * 3 + 2];
        out[x * 4 + 3] = 0xFF;
    }
}

// The frame that holds setjmp keeps no object of its own that changes after it: the picture and
// the row buffer belong to the caller, and a jump leaves only libjpeg's own C frames.
bool runJpeg(std::string_view bytes, DecodedImage* decoded, std::vector<std::uint8_t>* row) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    // Answers 0 when first called and 1 when jpegFail jumps back. It stands before
    // jpeg_create_decompress so that an error there lands here too; info starts zeroed, so it can
    // be destroyed even if creation failed.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        ZK_LOGW("ImageDecoder: JPEG data refused");
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!acceptedSize(info.image_width, info.image_height)) {
        ZK_LOGW("ImageDecoder: JPEG of %ux%u refused", info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Must come after jpeg_read_header, which picks a default, and before jpeg_start_decompress.
    // It gives three bytes a pixel for grey pictures too, as the row buffer and copyRgbRow expect.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    decoded->width = static_cast<int>(info.output_width);
    decoded->height = static_cast<int>(info.output_height);
    decoded->rgba.resize(static_cast<std::size_t>(decoded->width) * decoded->height * 4);
    row->resize(static_cast<std::size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which advances output_scanline. At a width of 100, row 2 is
        // written from byte 800.
        const std::size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row->data()};
        jpeg_read_scanlines(&info, rows, 1);
        copyRgbRow(*row, decoded->width, decoded->rgba.data() + y * decoded->width * 4);
    }
    jpeg_finish_decompress(&info);
    // A damaged picture decodes with grey filler and warnings; leave the sprite as it was instead.
    const bool clean = error.manager.num_warnings == 0;
    jpeg_destroy_decompress(&info);
    if (!clean) {
        ZK_LOGW("ImageDecoder: JPEG data damaged");
    }
    return clean;
}

std::optional<DecodedImage> decodeJpeg(std::string_view bytes) {
    DecodedImage decoded;
    std::vector<std::uint8_t> row;
    if (!runJpeg(bytes, &decoded, &row)) {
        return std::nullopt;
    }
    return decoded;
}

}  // namespace

std::optional<DecodedImage> decodeImage(std::string_view bytes) {
    if (looksLikePng(bytes)) {
        return decodePng(bytes);
    }
    if (looksLikeJpeg(bytes)) {
        return decodeJpeg(bytes);
    }
    ZK_LOGW("ImageDecoder: %zu bytes are neither PNG nor JPEG", bytes.size());
    return std::nullopt;
}

}  // namespace framework
