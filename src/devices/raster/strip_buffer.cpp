#include "devices/raster/strip_buffer.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "devices/raster/raster_config.hpp"  // kSwapSixel

namespace tb {

namespace {

// Pen attribute 2 draws lines two dots wide: four times, shifted by these
// (row, dot) steps.
constexpr int32_t kWideShifts[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

}  // namespace

StripBuffer::StripBuffer(int32_t strip_lines, uint16_t line_bytes)
    : strip_lines_(std::max(strip_lines, 1)),
      line_bytes_(line_bytes),
      bits_((static_cast<std::size_t>(strip_lines_) + 1) * line_bytes_, 0) {}

void StripBuffer::start_page() {
    std::fill(bits_.begin(), bits_.end(), 0);
    origin_ = 0;
    started_ = false;
}

void StripBuffer::next_strip() {
    const std::size_t line = line_bytes_;
    if (started_) origin_ += strip_lines_;
    started_ = true;
    std::memmove(bits_.data(), bits_.data() + static_cast<std::size_t>(strip_lines_) * line, line);
    std::fill(bits_.begin() + static_cast<std::ptrdiff_t>(line),
              bits_.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(strip_lines_) + 1) * line), 0);
}

bool StripBuffer::dot(int32_t row, int32_t y) const {
    if (row < 0 || row > strip_lines_ || y < 0 || y >= 8 * static_cast<int32_t>(line_bytes_)) return false;
    const uint8_t b = bits_[static_cast<std::size_t>(row) * line_bytes_ + static_cast<std::size_t>(y / 8)];
    return (b & (0x80 >> (y % 8))) != 0;
}

// Rows r1 <= r2. A line within one row sets the span between its dots, a
// line along one dot sets it in every row between its ends, any other is
// drawn by Bresenham's algorithm, one dot per step along its longer axis.
void StripBuffer::draw_dots(int32_t r1, int32_t y1, int32_t r2, int32_t y2, int32_t dr, int32_t dy) {
    r1 += dr;
    r2 += dr;
    y1 += dy;
    y2 += dy;
    if (r1 == r2) {
        for (int32_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y) set(r1, y);
        return;
    }
    if (y1 == y2) {
        for (int32_t r = r1; r <= r2; ++r) set(r, y1);
        return;
    }
    const int32_t d_rows = r2 - r1;
    const int32_t d_dots = y2 > y1 ? y2 - y1 : y1 - y2;
    const int32_t step = y2 > y1 ? 1 : -1;
    int32_t r = r1, y = y1;
    int64_t e = 0;
    set(r, y);
    if (d_rows >= d_dots) {
        while (r != r2) {
            ++r;
            e += 2 * static_cast<int64_t>(d_dots);
            if (e >= d_rows) {
                y += step;
                e -= 2 * static_cast<int64_t>(d_rows);
            }
            set(r, y);
        }
    } else {
        while (y != y2) {
            y += step;
            e += 2 * static_cast<int64_t>(d_rows);
            if (e >= d_dots) {
                ++r;
                e -= 2 * static_cast<int64_t>(d_dots);
            }
            set(r, y);
        }
    }
}

bool StripBuffer::draw(const VectorLine& line) {
    int64_t x1 = line.x1, y1 = line.y1, x2 = line.x2, y2 = line.y2;
    // Always from the end nearer the paper's start, so that a line cut at a
    // strip boundary gets the same dot there from either strip.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const bool wide = line.attribute == 2;
    const int64_t first = origin_;
    const int64_t last = static_cast<int64_t>(origin_) + strip_lines_;
    if (x2 < first) return false;
    // The second dot of a wide line counts: it too must be printed.
    const bool more = x2 + (wide ? 1 : 0) >= last;
    if (x1 > last) return more;

    int64_t cy1 = y1, cy2 = y2, cx1 = x1, cx2 = x2;
    if (x1 < first) {
        cy1 = y1 + (y2 - y1) * (first - x1) / (x2 - x1);
        cx1 = first;
    }
    if (x2 > last) {
        cy2 = y1 + (y2 - y1) * (last - x1) / (x2 - x1);
        cx2 = last;
    }
    const auto r1 = static_cast<int32_t>(cx1 - first), r2 = static_cast<int32_t>(cx2 - first);
    const auto d1 = static_cast<int32_t>(cy1), d2 = static_cast<int32_t>(cy2);
    if (wide) {
        for (const auto& s : kWideShifts) draw_dots(r1, d1, r2, d2, s[0], s[1]);
    } else {
        draw_dots(r1, d1, r2, d2, 0, 0);
    }
    return more;
}

void encode_output_line(const StripBuffer& strip, int32_t first, int16_t swap, uint8_t* out) {
    const int32_t columns = 8 * static_cast<int32_t>(strip.line_bytes());
    if (swap == 0) {
        std::memcpy(out, strip.row(first), strip.line_bytes());
    } else if (swap == kSwapSixel) {
        for (int32_t i = 0; i < columns; ++i) {
            int v = 63;
            for (int j = 0; j < 6; ++j)
                if (strip.dot(first + j, i)) v += 1 << j;
            out[i] = static_cast<uint8_t>(v);
        }
    } else {
        for (int32_t i = 0; i < columns; ++i) {
            int v = 0;
            for (int j = 0; j < swap; ++j)
                if (strip.dot(first + j, i)) v |= 0x80 >> j;
            out[i] = static_cast<uint8_t>(v);
        }
    }
}

}  // namespace tb
