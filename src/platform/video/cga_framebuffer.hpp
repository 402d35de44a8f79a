// CGA mode 4: 320 x 200 pixels of 2 bits, four to a byte with the leftmost
// pixel in the top bits. Even rows lie in the bank at 0x0000, odd rows in the
// bank at 0x2000, 80 bytes a row. A driver writes whole-byte colour patterns
// (colour c repeated: 0x00, 0x55, 0xAA, 0xFF) under a pixel mask
// (0xC0, 0x30, 0x0C, 0x03 from left to right).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/video/packed_framebuffer.hpp"

namespace tb::video {

class CgaFramebuffer final : public PackedFramebuffer<CgaFramebuffer, 0x4000, 2> {
public:
    static constexpr size_t kOddBank = 0x2000;
    static constexpr int kBytesPerRow = 80;

    CgaFramebuffer() : PackedFramebuffer(Mode::cga_320x200) {}

    static constexpr size_t byte_offset(int x, int y) {
        return static_cast<size_t>(y & 1) * kOddBank + static_cast<size_t>(y >> 1) * kBytesPerRow +
               static_cast<size_t>(x >> 2);
    }

    void set_cga_palette(CgaPalette palette) { palette_ = palette; }
    CgaPalette cga_palette_choice() const { return palette_; }

    std::span<const Rgb> palette() const override { return cga_palette(palette_); }

private:
    CgaPalette palette_ = CgaPalette::cyan_magenta_white_bright;
};

}  // namespace tb::video
