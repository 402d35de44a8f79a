// Hercules graphics page 0: 720 x 348 dots of 1 bit in 32768 bytes. Row y
// lies in bank y mod 4 (banks at 0x0000, 0x2000, 0x4000, 0x6000), at row
// y div 4 of 90 bytes; the leftmost dot of a byte is bit 7.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/video/packed_framebuffer.hpp"

namespace tb::video {

class HerculesFramebuffer final : public PackedFramebuffer<HerculesFramebuffer, 0x8000, 1> {
public:
    static constexpr size_t kBankSize = 0x2000;
    static constexpr int kBytesPerRow = 90;

    HerculesFramebuffer() : PackedFramebuffer(Mode::hercules_720x348) {}

    static constexpr size_t byte_offset(int x, int y) {
        return static_cast<size_t>(y & 3) * kBankSize + static_cast<size_t>(y >> 2) * kBytesPerRow +
               static_cast<size_t>(x >> 3);
    }

    std::span<const Rgb> palette() const override { return monochrome_palette(); }
};

}  // namespace tb::video
