#include "devices/screen/screen_graphics.hpp"

#include <algorithm>
#include <array>
#include <bit>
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

namespace {

// The four plane bytes of one offset as one word (PlanarFramebuffer::cells):
// the pen colour in all eight pixels.
uint32_t colour_word(uint8_t pen_colour) {
    uint8_t bytes[PlanarFramebuffer::kPlanes];
    for (int p = 0; p < PlanarFramebuffer::kPlanes; ++p) bytes[p] = (pen_colour >> p) & 1 ? 0xFF : 0x00;
    return std::bit_cast<uint32_t>(bytes);
}

// The bit of pixel X in every plane of such a word.
uint32_t pixel_word(int x) { return 0x80808080u >> (x & 7); }

// Writes COLOUR into the bits of MASK of the word at CELL.
template <class Word>
void put_word(uint8_t* cell, Word mask, Word colour) {
    Word word;
    std::memcpy(&word, cell, sizeof word);
    word ^= (word ^ colour) & mask;
    std::memcpy(cell, &word, sizeof word);
}

// The cells of two neighbouring offsets as one 64-bit word, FIRST the bit
// mask in every plane of the first offset and SECOND of the second.
constexpr uint64_t pair_mask(uint8_t first, uint8_t second) {
    std::array<uint8_t, 2 * PlanarFramebuffer::kPlanes> bytes{};
    for (int p = 0; p < PlanarFramebuffer::kPlanes; ++p) {
        bytes[p] = first;
        bytes[PlanarFramebuffer::kPlanes + p] = second;
    }
    return std::bit_cast<uint64_t>(bytes);
}

// Of the 16 pixels of such a pair, the leftmost of the first offset pixel 0:
// the masks of pixels FROM .. 15 and of pixels 0 .. TO.
constexpr std::array<uint64_t, 8> kPairFrom = [] {
    std::array<uint64_t, 8> t{};
    for (int from = 0; from < 8; ++from) t[from] = pair_mask(static_cast<uint8_t>(0xFF >> from), 0xFF);
    return t;
}();

constexpr std::array<uint64_t, 16> kPairTo = [] {
    std::array<uint64_t, 16> t{};
    for (int to = 0; to < 16; ++to) {
        const auto bits = static_cast<uint16_t>(0xFFFF << (15 - to));
        t[to] = pair_mask(static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits));
    }
    return t;
}();

// What the pen colour puts into the cells where a mask selects.
struct CellWriter {
    uint8_t* cells;
    uint32_t colour;

    CellWriter(PlanarFramebuffer& fb, uint8_t pen_colour) : cells(fb.cells()), colour(colour_word(pen_colour)) {}
    void put(size_t offset, uint8_t mask) const {
        put_word(cells + offset * PlanarFramebuffer::kPlanes, mask * 0x01010101u, colour);
    }
    // Every pixel of the bytes at offsets FIRST .. LAST - 1.
    void fill(size_t first, size_t last) const {
        for (size_t o = first; o < last; ++o) std::memcpy(cells + o * PlanarFramebuffer::kPlanes, &colour, sizeof colour);
    }
};

// Pixels FROM .. TO of a row, counted from the leftmost pixel of the byte
// whose cell is at CELL; TO >= 16.
[[gnu::noinline]] void put_long_span(uint8_t* cell, unsigned from, unsigned to, uint32_t colour) {
    uint8_t* last = cell + (to >> 3) * PlanarFramebuffer::kPlanes;
    put_word(cell, (0xFFu >> from) * 0x01010101u, colour);
    for (uint8_t* c = cell + PlanarFramebuffer::kPlanes; c < last; c += PlanarFramebuffer::kPlanes)
        std::memcpy(c, &colour, sizeof colour);
    put_word(last, (0xFFu << (7 - (to & 7)) & 0xFFu) * 0x01010101u, colour);
}

// Pixels XA .. XB (XA <= XB) of the row whose cells start at ROW; COLOURS
// is the colour word twice. A span within two bytes is one access; the
// second byte, when the span ends in the first, is written back as it was.
[[gnu::always_inline]] inline void put_span(uint8_t* row, unsigned xa, unsigned xb, uint64_t colours) {
    uint8_t* cell = row + (xa >> 3) * PlanarFramebuffer::kPlanes;
    const unsigned from = xa & 7;
    const unsigned to = xb - (xa & ~7u);
    if (to < 16) [[likely]]
        put_word(cell, kPairFrom[from] & kPairTo[to], colours);
    else
        put_long_span(cell, from, to, static_cast<uint32_t>(colours));
}

// The runs of a Bresenham line along its major axis (MAJOR >= MINOR > 0):
// the pixel i steps along from the first lies floor((2 MINOR i + MAJOR) /
// 2 MAJOR) steps across, so run k >= 1 starts at i = ceil((2 MAJOR k -
// MAJOR) / 2 MINOR), and run 0 is the pixels before run 1.
class Runs {
public:
    Runs(unsigned major, unsigned minor)
        : major_(major),
          twice_minor_(2 * minor),
          whole_(2 * major / twice_minor_),
          part_(2 * major % twice_minor_),
          slack_(start(1) * twice_minor_ - major) {}
    // Where run K >= 1 starts, in steps from the first pixel.
    unsigned start(unsigned k) const { return (2 * major_ * k - major_ + twice_minor_ - 1) / twice_minor_; }
    // Every run but the first and the last is this long or one longer.
    unsigned whole() const { return whole_; }
    // The runs from run 1 on, one a call: 1 when it is one longer than
    // whole(), else 0. No branch: which runs are longer follows no pattern
    // a predictor could learn. SLACK is where the run after it starts,
    // times 2 MINOR, less 2 MAJOR k - MAJOR; it stays in [0, 2 MINOR).
    unsigned longer() {
        const unsigned borrow = slack_ < part_;
        slack_ = slack_ - part_ + (twice_minor_ & (0u - borrow));
        return borrow;
    }

private:
    unsigned major_, twice_minor_, whole_, part_, slack_;
};

// The pixels of a line from X1 with DX >= DY > 0 but the last, a row at a
// time; ROW is the first row's cells, STEP from row to row.
void put_shallow_line(uint8_t* row, ptrdiff_t step, unsigned x1, unsigned dx, unsigned dy, uint32_t colour) {
    const uint64_t colours = colour | static_cast<uint64_t>(colour) << 32;
    Runs runs(dx, dy);
    const unsigned whole = runs.whole();
    unsigned xa = x1;
    if (whole > 8) {  // long runs: a span at a time
        unsigned next = x1 + runs.start(1);
        for (unsigned k = dy; k > 0; --k) {
            put_span(row, xa, next - 1, colours);
            row += step;
            xa = next;
            next += whole + runs.longer();
        }
    } else {
        // The rows between the first and the last are whole() or whole() + 1
        // pixels, within two bytes: their masks by where they start in a
        // byte, made once for the line.
        uint64_t masks[2][8];
        for (unsigned from = 0; from < 8; ++from)
            for (unsigned longer = 0; longer < 2; ++longer)
                masks[longer][from] = kPairFrom[from] & kPairTo[from + whole + longer - 1];
        const unsigned next = x1 + runs.start(1);
        put_span(row, xa, next - 1, colours);
        xa = next;
        uint8_t* cell = row + step + (xa >> 3) * PlanarFramebuffer::kPlanes;
        unsigned from = xa & 7;
        for (unsigned k = dy - 1; k > 0; --k) {
            const unsigned longer = runs.longer();
            put_word(cell, masks[longer][from], colours);
            const unsigned end = from + whole + longer;
            cell += step + (end >> 3) * PlanarFramebuffer::kPlanes;
            from = end & 7;
        }
        xa = x1 + runs.start(dy);  // where the last row starts; CELL is its cell
        row = cell - (xa >> 3) * PlanarFramebuffer::kPlanes;
    }
    if (xa < x1 + dx) put_span(row, xa, x1 + dx - 1, colours);
}

// Writes N pixels of MASK down a column from CELL on; returns the cell below them.
[[gnu::always_inline]] inline uint8_t* put_column(uint8_t* cell, ptrdiff_t step, unsigned n, uint32_t mask,
                                                  uint32_t colour) {
    for (; n > 0; --n) {
        put_word(cell, mask, colour);
        cell += step;
    }
    return cell;
}

// One pixel right, MASK being pixel_word() of the pixel and CELL its cell:
// past bit 0 into the next byte's bit 7.
[[gnu::always_inline]] inline void step_right(uint32_t& mask, uint8_t*& cell) {
    const uint32_t wrap = mask & 1;
    mask = (mask >> 1) | (wrap * 0x80808080u);
    cell += wrap * PlanarFramebuffer::kPlanes;
}

// The pixels of a line from X1 with DY > DX > 0 but the last, a column at
// a time; ROW is the first row's cells, STEP from row to row. The columns
// between the first and the last are whole() pixels, a loop the predictor
// learns, and one pixel more written with an empty mask or not.
void put_steep_line(uint8_t* row, ptrdiff_t step, unsigned x1, unsigned dx, unsigned dy, uint32_t colour) {
    Runs runs(dy, dx);
    uint32_t mask = pixel_word(static_cast<int>(x1));
    uint8_t* cell = put_column(row + (x1 >> 3) * PlanarFramebuffer::kPlanes, step, runs.start(1), mask, colour);
    const unsigned whole = runs.whole();
    for (unsigned n = dx - 1; n > 0; --n) {
        step_right(mask, cell);
        const unsigned longer = runs.longer();
        cell = put_column(cell, step, whole, mask, colour);
        put_word(cell, mask & (0u - longer), colour);
        cell += step & -static_cast<ptrdiff_t>(longer);
    }
    step_right(mask, cell);
    put_column(cell, step, dy - runs.start(dx), mask, colour);
}

}  // namespace

void PlanarGraphics::plot(int x, int y) {
    if (!fb_.contains(x, y)) return;
    fb_.set_gc_register(gc::kMode, 2);
    const size_t offset = PlanarFramebuffer::byte_offset(x, y);
    const uint8_t mask = PlanarFramebuffer::bit_mask(x);
    if (direct()) {
        // Write mode 2 in replace mode: the colour where the bit mask is set,
        // the latches the read loaded elsewhere, which are the planes' own bytes.
        fb_.set_gc_register(gc::kBitMask, mask);
        (void)fb_.read(static_cast<uint16_t>(offset));
        CellWriter(fb_, colour_).put(offset, mask);
    } else {
        write_masked(offset, mask);
    }
    end_primitive();
}

bool PlanarGraphics::direct() const {
    return fb_.gc_register(gc::kDataRotate) == gc::kReplace && fb_.map_mask() == 0x0F;
}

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
    // are, but the last one, which goes through plot().
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1;
    const int dy = std::abs(y2 - y1);
    uint8_t* row = fb_.cells() + PlanarFramebuffer::byte_offset(0, y1) * PlanarFramebuffer::kPlanes;
    const ptrdiff_t step = (y2 > y1 ? 1 : -1) * PlanarFramebuffer::kBytesPerRow * PlanarFramebuffer::kPlanes;
    const auto x = static_cast<unsigned>(x1);
    if (dx >= dy)
        put_shallow_line(row, step, x, static_cast<unsigned>(dx), static_cast<unsigned>(dy), colour_word(colour_));
    else
        put_steep_line(row, step, x, static_cast<unsigned>(dx), static_cast<unsigned>(dy), colour_word(colour_));
    plot(x2, y2);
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
