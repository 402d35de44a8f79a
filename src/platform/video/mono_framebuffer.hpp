// Mode 0x11: 640 x 480 pixels of 1 bit, eight to a byte with the leftmost
// pixel in bit 7, 80 bytes a row, rows one after another (38400 bytes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/video/packed_framebuffer.hpp"

namespace tb::video {

class MonoFramebuffer final : public PackedFramebuffer<MonoFramebuffer, 480 * 80, 1> {
public:
    static constexpr int kBytesPerRow = 80;

    MonoFramebuffer() : PackedFramebuffer(Mode::mono_640x480) {}

    static constexpr size_t byte_offset(int x, int y) {
        return static_cast<size_t>(y) * kBytesPerRow + static_cast<size_t>(x >> 3);
    }

    std::span<const Rgb> palette() const override { return monochrome_palette(); }
};

}  // namespace tb::video
