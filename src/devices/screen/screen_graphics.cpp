#include "devices/screen/screen_graphics.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "devices/screen/screen_adapter.hpp"

namespace tb::screen {

using video::PlanarFramebuffer;
namespace gc = video::gc;

void ScreenGraphics::horizontal_run(int x1, int x2, int y) {
    if (x1 > x2) std::swap(x1, x2);
    for (int x = x1; x <= x2; ++x) plot(x, y);
}

void ScreenGraphics::vertical_run(int x, int y1, int y2) {
    if (y1 > y2) std::swap(y1, y2);
    for (int y = y1; y <= y2; ++y) plot(x, y);
}

void ScreenGraphics::line(int x1, int y1, int x2, int y2) {
    ScreenGraphics& g = *this;
    if (y1 == y2) {
        g.horizontal_run(x1, x2, y1);
        return;
    }
    if (x1 == x2) {
        g.vertical_run(x1, y1, y2);
        return;
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Coordinates come from the device limits, so these differences and
    // their doubles stay far inside int.
    const int dx = x2 - x1;
    const int dy = std::abs(y2 - y1);
    const int sy = y2 > y1 ? 1 : -1;
    int e = 0;
    int x = x1, y = y1;
    g.plot(x, y);
    if (dx >= dy) {
        while (x < x2) {
            ++x;
            e += 2 * dy;
            if (e >= dx) {
                y += sy;
                e -= 2 * dx;
            }
            g.plot(x, y);
        }
    } else {
        for (int i = 0; i < dy; ++i) {
            y += sy;
            e += 2 * dx;
            if (e >= dy) {
                ++x;
                e -= 2 * dy;
            }
            g.plot(x, y);
        }
    }
}

// CGA.

uint8_t CgaGraphics::pen_pattern(int16_t pen) {
    static constexpr uint8_t kRepeating[3] = {0xFF, 0xAA, 0x55};
    return pen <= 0 ? uint8_t{0x00} : kRepeating[(pen - 1) % 3];
}

void CgaGraphics::plot(int x, int y) {
    if (!fb_.contains(x, y)) return;
    uint8_t& byte = fb_.memory()[video::CgaFramebuffer::byte_offset(x, y)];
    const uint8_t mask = video::CgaFramebuffer::pixel_mask(x);
    if (xor_)
        byte ^= mask;
    else
        byte = static_cast<uint8_t>((byte & ~mask) | (pattern_ & mask));
}

// Mode 0x11.

void MonoGraphics::plot(int x, int y) {
    if (!fb_.contains(x, y)) return;
    uint8_t& byte = fb_.memory()[video::MonoFramebuffer::byte_offset(x, y)];
    const uint8_t mask = video::MonoFramebuffer::bit_mask(x);
    if (xor_)
        byte ^= mask;
    else if (draws_)
        byte |= mask;
    else
        byte = static_cast<uint8_t>(byte & ~mask);
}

// EGA and VGA.

uint8_t PlanarGraphics::pen_colour(int16_t pen) {
    static constexpr uint8_t kColours[16] = {0, 15, 12, 9, 2, 14, 13, 11, 10, 8, 5, 3, 4, 7, 1, 6};
    return kColours[static_cast<unsigned>(pen) & 15];
}

PlanarGraphics::PlanarGraphics(video::Mode mode) : fb_(mode) {
    // The mode set leaves the controller in replace mode.
    fb_.set_gc_register(gc::kDataRotate, gc::kReplace);
}

void PlanarGraphics::set_xor(bool on) { fb_.set_gc_register(gc::kDataRotate, on ? gc::kXor : gc::kReplace); }

void PlanarGraphics::write_masked(size_t offset, uint8_t mask) {
    fb_.set_gc_register(gc::kBitMask, mask);
    const auto at = static_cast<uint16_t>(offset);
    (void)fb_.read(at);  // loads the latches, so pixels outside the mask keep their colour
    fb_.write(at, colour_);
}

void PlanarGraphics::end_primitive() {
    fb_.set_gc_register(gc::kMode, 0);
    fb_.set_gc_register(gc::kBitMask, 0xFF);
}

void PlanarGraphics::plot(int x, int y) {
    if (!fb_.contains(x, y)) return;
    fb_.set_gc_register(gc::kMode, 2);
    write_masked(PlanarFramebuffer::byte_offset(x, y), PlanarFramebuffer::bit_mask(x));
    end_primitive();
}

bool PlanarGraphics::direct() const {
    return fb_.gc_register(gc::kDataRotate) == gc::kReplace && fb_.map_mask() == 0x0F;
}

namespace {

// The four plane bytes of one offset as one word (PlanarFramebuffer::cells):
// what the pen colour puts into them where MASK selects.
struct CellWriter {
    uint8_t* cells;
    uint32_t colour;  // per plane all bits or none, as the planes lie in a word

    CellWriter(PlanarFramebuffer& fb, uint8_t pen_colour) : cells(fb.cells()) {
        uint8_t bytes[PlanarFramebuffer::kPlanes];
        for (int p = 0; p < PlanarFramebuffer::kPlanes; ++p) bytes[p] = (pen_colour >> p) & 1 ? 0xFF : 0x00;
        std::memcpy(&colour, bytes, sizeof colour);
    }
    void put(size_t offset, uint8_t mask) const {
        uint8_t* cell = cells + offset * PlanarFramebuffer::kPlanes;
        const uint32_t m = mask * 0x01010101u;
        uint32_t word;
        std::memcpy(&word, cell, sizeof word);
        word = (word & ~m) | (colour & m);
        std::memcpy(cell, &word, sizeof word);
    }
    // Every pixel of the bytes at offsets FIRST .. LAST - 1.
    void fill(size_t first, size_t last) const {
        for (size_t o = first; o < last; ++o) std::memcpy(cells + o * PlanarFramebuffer::kPlanes, &colour, sizeof colour);
    }
};

}  // namespace

void PlanarGraphics::horizontal_run(int x1, int x2, int y) {
    if (x1 > x2) std::swap(x1, x2);
    fill_box(x1, y, x2, y);
}

void PlanarGraphics::vertical_run(int x, int y1, int y2) {
    if (y1 > y2) std::swap(y1, y2);
    if (!direct() || x < 0 || x > last_x()) {
        ScreenGraphics::vertical_run(x, y1, y2);
        return;
    }
    y1 = std::max(y1, 0);
    y2 = std::min(y2, last_y());
    if (y1 > y2) return;
    const uint8_t mask = PlanarFramebuffer::bit_mask(x);
    const CellWriter w(fb_, colour_);
    for (int y = y1; y < y2; ++y) w.put(PlanarFramebuffer::byte_offset(x, y), mask);
    plot(x, y2);
}

void PlanarGraphics::line(int x1, int y1, int x2, int y2) {
    const bool inside = fb_.contains(x1, y1) && fb_.contains(x2, y2);
    if (y1 == y2 || x1 == x2 || !inside || !direct()) {
        ScreenGraphics::line(x1, y1, x2, y2);
        return;
    }
    // The pixels of ScreenGraphics::line, all on the screen since both ends
    // are, but the last one; the pixels of one byte written at once.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const CellWriter w(fb_, colour_);
    const int dx = x2 - x1;
    const int dy = std::abs(y2 - y1);
    const int sy = y2 > y1 ? 1 : -1;
    const ptrdiff_t row_step = sy * PlanarFramebuffer::kBytesPerRow;
    int e = 0;
    int x = x1, y = y1;
    ptrdiff_t row = static_cast<ptrdiff_t>(PlanarFramebuffer::byte_offset(0, y));
    if (dx >= dy) {
        uint8_t mask = 0;
        for (int i = 0; i < dx; ++i) {
            mask |= PlanarFramebuffer::bit_mask(x);
            ++x;
            e += 2 * dy;
            const bool step = e >= dx;
            if (step || (x & 7) == 0) {
                w.put(static_cast<size_t>(row + ((x - 1) >> 3)), mask);
                mask = 0;
            }
            if (step) {
                y += sy;
                row += row_step;
                e -= 2 * dx;
            }
        }
        if (mask) w.put(static_cast<size_t>(row + (x >> 3)), mask);
    } else {
        for (int i = 0; i < dy; ++i) {
            w.put(static_cast<size_t>(row + (x >> 3)), PlanarFramebuffer::bit_mask(x));
            y += sy;
            row += row_step;
            e += 2 * dx;
            if (e >= dy) {
                ++x;
                e -= 2 * dy;
            }
        }
    }
    plot(x, y);
}

void PlanarGraphics::fill_box(int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, last_x());
    y2 = std::min(y2, last_y());
    if (x1 > x2 || y1 > y2) return;
    const int first_byte = x1 >> 3, last_byte = x2 >> 3;
    const auto left_mask = static_cast<uint8_t>(0xFF >> (x1 & 7));
    const auto right_mask = static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
    fb_.set_gc_register(gc::kMode, 2);
    const bool fast = direct();
    for (int y = y1; y <= y2; ++y) {
        const size_t row = PlanarFramebuffer::byte_offset(0, y);
        if (first_byte == last_byte) {
            write_masked(row + first_byte, static_cast<uint8_t>(left_mask & right_mask));
            continue;
        }
        if (fast && y < y2) {
            const CellWriter w(fb_, colour_);
            w.put(row + first_byte, left_mask);
            w.fill(row + first_byte + 1, row + last_byte);
            w.put(row + last_byte, right_mask);
            continue;
        }
        write_masked(row + first_byte, left_mask);
        if (fast) {
            CellWriter(fb_, colour_).fill(row + first_byte + 1, row + last_byte);
        } else {
            for (int b = first_byte + 1; b < last_byte; ++b) write_masked(row + b, 0xFF);
        }
        write_masked(row + last_byte, right_mask);
    }
    end_primitive();
}

void PlanarGraphics::clear() {
    std::fill_n(fb_.cells(), fb_.page_size() * PlanarFramebuffer::kPlanes, uint8_t{0});
}

std::unique_ptr<ScreenGraphics> make_screen_graphics(int adapter_kind) {
    switch (adapter_kind) {
        case kCga: return std::make_unique<CgaGraphics>();
        case kMonoDisplay:
        case kMcgaColour: return std::make_unique<MonoGraphics>();
        case kEga: return std::make_unique<PlanarGraphics>(video::Mode::ega_640x350);
        case kVga: return std::make_unique<PlanarGraphics>(video::Mode::vga_640x480);
        default: return nullptr;
    }
}

}  // namespace tb::screen
