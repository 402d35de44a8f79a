// Pictures to and from PNG files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/video/framebuffer.hpp"

namespace tb::video {

// The framebuffer as a paletted PNG in its adapter's colours: 4 bits a pixel
// for up to 16 colours, else 8; encoded once, at a fast compression level.
// Throws tb::Error naming NAME.
std::string encode_png(const Framebuffer& fb, const std::string& name);
// The same for a picture of colour indexes.
std::string encode_png(const IndexedImage& image, const std::string& name);

// Both write the picture through a temporary file in the same directory
// that then takes the name, so a reader never sees half a file. Throw
// tb::Error.
void write_png(const Framebuffer& fb, const std::filesystem::path& path);
void write_png(const RgbImage& image, const std::filesystem::path& path);

// A picture of 8-bit RGB rows made one at a time.
struct RgbRows {
    int width = 0, height = 0;
    int pixels_per_metre = 0;  // above 0: the resolution is stored with it
    std::function<void(int y, uint8_t* row)> row;
};
// Encodes ROWS at a fast compression level (runs of equal bytes only, which
// keeps a busy antialiased picture quick), handing the bytes to WRITE as
// they come (WRITE returns false to stop). nullptr, or what failed.
const char* stream_rgb_png(const RgbRows& rows, const std::function<bool(const uint8_t*, std::size_t)>& write);

// Reads any PNG as 8-bit RGB. Throws tb::Error.
RgbImage read_png(const std::filesystem::path& path);

}  // namespace tb::video
