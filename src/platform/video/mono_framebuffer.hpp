// Mode 0x11: 640 x 480 pixels of 1 bit, eight to a byte with the leftmost
// pixel in bit 7, 80 bytes a row, rows one after another (38400 bytes).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/video/framebuffer.hpp"

namespace tb::video {

class MonoFramebuffer final : public Framebuffer {
public:
    static constexpr int kBytesPerRow = 80;
    static constexpr size_t kMemorySize = 480 * kBytesPerRow;

    MonoFramebuffer() : Framebuffer(Mode::mono_640x480) {}

    static constexpr size_t byte_offset(int x, int y) {
        return static_cast<size_t>(y) * kBytesPerRow + static_cast<size_t>(x >> 3);
    }
    static constexpr uint8_t bit_mask(int x) { return static_cast<uint8_t>(0x80 >> (x & 7)); }

    std::span<uint8_t, kMemorySize> memory() { return memory_; }
    std::span<const uint8_t, kMemorySize> memory() const { return memory_; }

    uint8_t pixel(int x, int y) const override {
        return contains(x, y) && (memory_[byte_offset(x, y)] & bit_mask(x)) ? 1 : 0;
    }
    void put_pixel(int x, int y, uint8_t colour) override {
        if (!contains(x, y))
            return;
        uint8_t& byte = memory_[byte_offset(x, y)];
        byte = static_cast<uint8_t>((colour & 1) ? byte | bit_mask(x) : byte & ~bit_mask(x));
    }
    void clear() override { memory_.fill(0); }
    std::span<const Rgb> palette() const override { return monochrome_palette(); }

private:
    std::array<uint8_t, kMemorySize> memory_{};
};

}  // namespace tb::video
