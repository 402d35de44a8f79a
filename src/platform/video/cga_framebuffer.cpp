/*
 * Reads and replaces single 2-bit pixels in CGA memory, leaving the other three in the byte alone.
 */
#include "platform/video/cga_framebuffer.hpp"

namespace tb::video {

uint8_t CgaFramebuffer::pixel(int x, int y) const {
    if (!contains(x, y))
        return 0;
    // For x = 5, x & 3 is 1 and the shift 4.
    const int shift = 6 - 2 * (x & 3);
    return static_cast<uint8_t>((memory_[byte_offset(x, y)] >> shift) & 3);
}

void CgaFramebuffer::put_pixel(int x, int y, uint8_t colour) {
    if (!contains(x, y))
        return;
    uint8_t& byte = memory_[byte_offset(x, y)];
    const uint8_t mask = pixel_mask(x);
    byte = static_cast<uint8_t>((byte & ~mask) | (colour_pattern(colour) & mask));
}

}  // namespace tb::video
