// Pictures to and from PNG files.
#pragma once
#include <filesystem>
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

// Reads any PNG as 8-bit RGB. Throws tb::Error.
RgbImage read_png(const std::filesystem::path& path);

}  // namespace tb::video
