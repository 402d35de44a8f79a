// Video memory that packs 8 / Bits pixels into each byte, the leftmost pixel
// in the top bits (CGA, mono and Hercules graphics). Layout gives the byte of
// a pixel: a static byte_offset(x, y). The mode's class derives from this and
// adds its layout and palette.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/video/framebuffer.hpp"

namespace tb::video {

template <class Layout, size_t MemorySize, int Bits>
class PackedFramebuffer : public Framebuffer {
    static_assert(Bits == 1 || Bits == 2, "a pixel has 1 or 2 bits");

public:
    static constexpr size_t kMemorySize = MemorySize;
    static constexpr int kPixelsPerByte = 8 / Bits;
    static constexpr uint8_t kColourMask = (1 << Bits) - 1;

    // The bits of pixel x within its byte, from the top bits for the leftmost.
    static constexpr uint8_t pixel_mask(int x) {
        return static_cast<uint8_t>((kColourMask << (8 - Bits)) >> (Bits * (x & (kPixelsPerByte - 1))));
    }
    // Where one bit is one pixel, the pixel's mask is its bit.
    static constexpr uint8_t bit_mask(int x)
        requires(Bits == 1)
    {
        return pixel_mask(x);
    }
    // A byte whose pixels all have the colour (cut to the bits a pixel has).
    static constexpr uint8_t colour_pattern(uint8_t colour) {
        return static_cast<uint8_t>((colour & kColourMask) * (0xFF / kColourMask));
    }

    std::span<uint8_t, kMemorySize> memory() { return memory_; }
    std::span<const uint8_t, kMemorySize> memory() const { return memory_; }

    uint8_t pixel(int x, int y) const override {
        if (!contains(x, y))
            return 0;
        const int shift = 8 - Bits - Bits * (x & (kPixelsPerByte - 1));
        return static_cast<uint8_t>((memory_[Layout::byte_offset(x, y)] >> shift) & kColourMask);
    }
    void put_pixel(int x, int y, uint8_t colour) override {
        if (!contains(x, y))
            return;
        uint8_t& byte = memory_[Layout::byte_offset(x, y)];
        const uint8_t mask = pixel_mask(x);
        byte = static_cast<uint8_t>((byte & ~mask) | (colour_pattern(colour) & mask));
    }
    void clear() override { memory_.fill(0); }

protected:
    explicit PackedFramebuffer(Mode mode) : Framebuffer(mode) {}

private:
    std::array<uint8_t, kMemorySize> memory_{};
};

}  // namespace tb::video
