// One strip of the page in dots: raster lines 0 .. strip_lines (one more
// than is printed per strip), each line_bytes bytes; row r is device
// x = origin + r, dot y is in byte y / 8 at bit 0x80 >> (y % 8). The last
// row is the first row of the next strip, so that lines crossing the
// boundary join there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/raster/vector_file.hpp"

namespace tb {

class StripBuffer {
public:
    // The configuration keeps (strip_lines + 1) * line_bytes within the
    // 40000-byte strip buffer.
    StripBuffer(int32_t strip_lines, uint16_t line_bytes);

    int32_t strip_lines() const { return strip_lines_; }
    uint16_t line_bytes() const { return line_bytes_; }
    int32_t origin() const { return origin_; }

    // A new page: all dots clear, the first strip starts at row 0.
    void start_page();
    // On to the next strip: its first row is the old last row, the rest clear.
    void next_strip();

    // Draws LINE (device dots) into the rows of the strip. True when it
    // reaches the strip's last row or beyond: another strip is needed.
    bool draw(const VectorLine& line);

    bool dot(int32_t row, int32_t y) const;
    const uint8_t* row(int32_t r) const { return bits_.data() + static_cast<std::size_t>(r) * line_bytes_; }

private:
    // Dots off the strip are skipped. Inline: the lines set every dot through it.
    void set(int32_t row, int32_t y) {
        if (static_cast<uint32_t>(row) > static_cast<uint32_t>(strip_lines_) ||
            static_cast<uint32_t>(y) >= 8u * line_bytes_)
            return;
        bits_[static_cast<std::size_t>(row) * line_bytes_ + static_cast<std::size_t>(y) / 8] |=
            static_cast<uint8_t>(0x80 >> (y % 8));
    }
    void draw_dots(int32_t r1, int32_t y1, int32_t r2, int32_t y2, int32_t dr, int32_t dy);

    int32_t strip_lines_;
    uint16_t line_bytes_;
    int32_t origin_ = 0;
    bool started_ = false;
    std::vector<uint8_t> bits_;
};

// The data bytes of the output line made of rows FIRST.. of STRIP:
//   swap 0: the row's bytes as they are (line_bytes);
//   swap 6: sixel, one byte per dot column for six rows, 63 + the dots with
//           the first row in bit 0 (8 * line_bytes);
//   swap k: one byte per dot column for k rows, the first row in the top
//           bit (8 * line_bytes).
// OUT must hold that many bytes.
void encode_output_line(const StripBuffer& strip, int32_t first, int16_t swap, uint8_t* out);

}  // namespace tb
