/*
 * Encodes one-colour test pictures in memory, PNG through libpng's simplified API and JPEG through
 * libjpeg, and returns the file bytes as a string.
 */
#pragma once

#include <png.h>

// clang-format off
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <string>
#include <vector>

namespace zktest {

// A picture of one colour, encoded as a test's web server would send it.
inline std::string encodePng(int width, int height, std::uint32_t rgba) {
    // The colour is 0xRRGGBBAA, so 0x11223380 gives the bytes 11 22 33 80 for each pixel.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = rgba >> 24;
        pixels[i + 1] = (rgba >> 16) & 0xFF;
        pixels[i + 2] = (rgba >> 8) & 0xFF;
        pixels[i + 3] = rgba & 0xFF;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Called twice: with a null buffer libpng just reports the size needed, and the second call
    // writes into a string of that size. A row stride of 0 means tightly packed rows.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

// The colour is 0xRRGGBB. JPEG is lossy even at quality 95, so decoded values should be compared
// with a tolerance.
inline std::string encodeJpeg(int width, int height, std::uint32_t rgb) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // Starting from a null buffer makes jpeg_mem_dest allocate the memory with malloc. Destroying
    // the compressor doesn't release it, hence the std::free after the copy.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = rgb >> 16;
        row[x * 3 + 1] = (rgb >> 8) & 0xFF;
        row[x * 3 + 2] = rgb & 0xFF;
    }
    // The rows are identical, so one buffer serves them all; the library advances next_scanline on
    // each write.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

}  // namespace zktest
