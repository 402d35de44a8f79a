// Hercules graphics page 0: 720 x 348 dots of 1 bit in 32768 bytes. Row y
// lies in bank y mod 4 (banks at 0x0000, 0x2000, 0x4000, 0x6000), at row
// y div 4 of 90 bytes; the leftmost dot of a byte is bit 7.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/video/framebuffer.hpp"

namespace tb::video {

class HerculesFramebuffer final : public Framebuffer {
public:
    static constexpr size_t kMemorySize = 0x8000;
    static constexpr size_t kBankSize = 0x2000;
    static constexpr int kBytesPerRow = 90;

    HerculesFramebuffer() : Framebuffer(Mode::hercules_720x348) {}

    static constexpr size_t byte_offset(int x, int y) {
        return static_cast<size_t>(y & 3) * kBankSize + static_cast<size_t>(y >> 2) * kBytesPerRow +
               static_cast<size_t>(x >> 3);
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
