/*
 * Models 16-colour planar video memory, where each pixel has one bit in each of four planes,
 * together with the controller registers that shape access to it. A driver sets registers, then
 * goes through read() and write(); read() fills the latches that write() merges with its data, so
 * their order matters. pixel(), put_pixel() and row_colours() go straight to the planes and
 * neither use nor change registers and latches.
 */
#include "platform/video/planar_framebuffer.hpp"

#include <algorithm>
#include <stdexcept>

namespace tb::video {

namespace {

// Bits leaving at the bottom return at the top: 0x81 rotated by 1 is 0xC0.
uint8_t rotate_right(uint8_t value, int count) {
    count &= 7;
    return count == 0 ? value : static_cast<uint8_t>((value >> count) | (value << (8 - count)));
}

// Spreads one plane's bit of a colour over all eight pixels of a byte.
uint8_t expand_bit(uint8_t value, int bit) { return (value >> bit) & 1 ? 0xFF : 0x00; }

}  // namespace

PlanarFramebuffer::PlanarFramebuffer(Mode mode) : Framebuffer(mode) {
    if (mode != Mode::ega_640x350 && mode != Mode::vga_640x480)
        throw std::invalid_argument("PlanarFramebuffer: not a 16-colour planar mode");
    bytes_.assign(kPlaneSize * kPlanes, 0);
    reset_registers();
}

// Plain access: all planes enabled, every bit writable, no rotation or set/reset. Video memory and
// latches keep their contents.
void PlanarFramebuffer::reset_registers() {
    gc_.fill(0);
    gc_[gc::kMisc] = 0x05;  // graphics, memory at A000 (64 KB)
    gc_[gc::kColourDontCare] = 0x0F;
    gc_[gc::kBitMask] = 0xFF;
    map_mask_ = 0x0F;
}

// Numbers beyond the last register are ignored here and read as 0 in gc_register().
void PlanarFramebuffer::set_gc_register(uint8_t index, uint8_t value) {
    if (index < gc::kRegisterCount)
        gc_[index] = value;
}

uint8_t PlanarFramebuffer::gc_register(uint8_t index) const {
    return index < gc::kRegisterCount ? gc_[index] : 0;
}

uint8_t PlanarFramebuffer::read(uint16_t offset) {
    // All four latches load in either read mode, even if the caller drops the result; a read is
    // how a driver prepares a masked write or a latch copy.
    for (int p = 0; p < kPlanes; ++p)
        latches_[p] = at(p, offset);
    if ((gc_[gc::kMode] & 0x08) == 0)
        return latches_[gc_[gc::kReadMapSelect] & 3];
    // Read mode 1: a bit is set where the pixel's colour matches the colour
    // compare register in every plane that colour don't care selects.
    uint8_t differ = 0;
    // With compare colour 5 and all planes selected, a bit survives where planes 0 and 2 hold 1
    // and planes 1 and 3 hold 0. With no plane selected nothing differs and the result is 0xFF.
    for (int p = 0; p < kPlanes; ++p) {
        if ((gc_[gc::kColourDontCare] >> p) & 1)
            differ |= static_cast<uint8_t>(latches_[p] ^ expand_bit(gc_[gc::kColourCompare], p));
    }
    return static_cast<uint8_t>(~differ);
}

uint8_t PlanarFramebuffer::combine(uint8_t source, uint8_t latch) const {
    switch (gc_[gc::kDataRotate] & 0x18) {
    case gc::kAnd:
        return source & latch;
    case gc::kOr:
        return source | latch;
    case gc::kXor:
        return source ^ latch;
    default:
        return source;
    }
}

void PlanarFramebuffer::write(uint16_t offset, uint8_t data) {
    const int write_mode = gc_[gc::kMode] & 3;
    const uint8_t rotated = rotate_right(data, gc_[gc::kDataRotate] & 7);
    uint8_t mask = gc_[gc::kBitMask];
    // In mode 3 the data chooses pixels, not colour: rotated data 0xF0 under bit mask 0x3C leaves
    // 0x30.
    if (write_mode == 3)
        mask &= rotated;
    for (int p = 0; p < kPlanes; ++p) {
        if (((map_mask_ >> p) & 1) == 0)
            continue;
        const uint8_t latch = latches_[p];
        uint8_t source;
        switch (write_mode) {
        case 0:
            source = (gc_[gc::kEnableSetReset] >> p) & 1 ? expand_bit(gc_[gc::kSetReset], p) : rotated;
            break;
        case 1:
            at(p, offset) = latch;  // the latches as they are: no function, no mask
            continue;
        case 2:
            // The data is a colour number: 5 gives 0xFF in planes 0 and 2 and 0x00 in planes 1 and
            // 3.
            source = expand_bit(data, p);
            break;
        default:
            source = expand_bit(gc_[gc::kSetReset], p);
            break;
        }
        const uint8_t result = combine(source, latch);
        // Bits outside the mask come from the latch, not from memory, so the same offset must have
        // been read just before if its other pixels are to stay. Result 0xFF, mask 0x80 and latch
        // 0x0F store 0x8F.
        at(p, offset) = static_cast<uint8_t>((result & mask) | (latch & ~mask));
    }
}

uint8_t PlanarFramebuffer::pixel(int x, int y) const {
    if (!contains(x, y))
        return 0;
    const size_t offset = byte_offset(x, y);
    const uint8_t bit = bit_mask(x);
    uint8_t colour = 0;
    for (int p = 0; p < kPlanes; ++p) {
        if (at(p, offset) & bit)
            colour |= static_cast<uint8_t>(1 << p);
    }
    return colour;
}

void PlanarFramebuffer::put_pixel(int x, int y, uint8_t colour) {
    if (!contains(x, y))
        return;
    const size_t offset = byte_offset(x, y);
    const uint8_t bit = bit_mask(x);
    // Planes whose colour bit is 0 are cleared, so the old colour is replaced rather than mixed
    // in.
    for (int p = 0; p < kPlanes; ++p) {
        uint8_t& byte = at(p, offset);
        byte = static_cast<uint8_t>((colour >> p) & 1 ? byte | bit : byte & ~bit);
    }
}

// Fetches the four plane bytes once for eight pixels instead of once a pixel. Row y is not
// checked, and out needs room for kBytesPerRow * 8 entries.
void PlanarFramebuffer::row_colours(int y, uint8_t* out) const {
    const size_t start = byte_offset(0, y);
    for (int b = 0; b < kBytesPerRow; ++b) {
        const size_t offset = start + static_cast<size_t>(b);
        const uint8_t p0 = at(0, offset), p1 = at(1, offset);
        const uint8_t p2 = at(2, offset), p3 = at(3, offset);
        // Bit 7 is the leftmost pixel, so counting down fills out from left to right.
        for (int bit = 7; bit >= 0; --bit) {
            *out++ = static_cast<uint8_t>(((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) | (((p2 >> bit) & 1) << 2) |
                                          (((p3 >> bit) & 1) << 3));
        }
    }
}

void PlanarFramebuffer::clear() {
    std::fill(bytes_.begin(), bytes_.end(), uint8_t{0});
}

}  // namespace tb::video
