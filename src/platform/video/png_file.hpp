// RGB pictures to and from PNG files.
#pragma once
#include <filesystem>

#include "platform/video/framebuffer.hpp"

namespace tb::video {

// Writes the picture through a temporary file in the same directory that
// then takes the name, so a reader never sees half a file. Throws tb::Error.
void write_png(const RgbImage& image, const std::filesystem::path& path);

// Reads any PNG as 8-bit RGB. Throws tb::Error.
RgbImage read_png(const std::filesystem::path& path);

}  // namespace tb::video
