// CGA mode 4: 320 x 200 pixels of 2 bits, four to a byte with the leftmost
// pixel in the top bits. Even rows lie in the bank at 0x0000, odd rows in the
// bank at 0x2000, 80 bytes a row. A driver writes whole-byte colour patterns
// (colour c repeated: 0x00, 0x55, 0xAA, 0xFF) under a pixel mask.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/video/framebuffer.hpp"

namespace tb::video {

class CgaFramebuffer final : public Framebuffer {
public:
    static constexpr size_t kMemorySize = 0x4000;
    static constexpr size_t kOddBank = 0x2000;
    static constexpr int kBytesPerRow = 80;

    CgaFramebuffer() : Framebuffer(Mode::cga_320x200) {}

    static constexpr size_t byte_offset(int x, int y) {
        return static_cast<size_t>(y & 1) * kOddBank + static_cast<size_t>(y >> 1) * kBytesPerRow +
               static_cast<size_t>(x >> 2);
    }
    // The two bits of pixel x within its byte: 0xC0, 0x30, 0x0C, 0x03 from left to right.
    static constexpr uint8_t pixel_mask(int x) { return static_cast<uint8_t>(0xC0 >> (2 * (x & 3))); }
    // A byte whose four pixels all have colour 0..3.
    static constexpr uint8_t colour_pattern(uint8_t colour) {
        return static_cast<uint8_t>((colour & 3) * 0x55);
    }

    std::span<uint8_t, kMemorySize> memory() { return memory_; }
    std::span<const uint8_t, kMemorySize> memory() const { return memory_; }

    void set_cga_palette(CgaPalette palette) { palette_ = palette; }
    CgaPalette cga_palette_choice() const { return palette_; }

    uint8_t pixel(int x, int y) const override;
    void put_pixel(int x, int y, uint8_t colour) override;
    void clear() override { memory_.fill(0); }
    std::span<const Rgb> palette() const override { return cga_palette(palette_); }

private:
    std::array<uint8_t, kMemorySize> memory_{};
    CgaPalette palette_ = CgaPalette::cyan_magenta_white_bright;
};

}  // namespace tb::video
