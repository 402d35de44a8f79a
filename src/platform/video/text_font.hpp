// The 8 x 14 character set of code page 437 (the EGA/VGA graphics text
// font) and drawing of characters into a framebuffer at 8 x 14 cells.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/video/framebuffer.hpp"

namespace tb::video {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 14;

// 14 rows from the top; bit 7 of a row is its leftmost pixel.
using Glyph8x14 = std::array<uint8_t, kCellHeight>;

// Indexed by the code page 437 code (generated at build time).
extern const std::array<Glyph8x14, 256> kCp437Font8x14;

inline const Glyph8x14& glyph_8x14(uint8_t code) { return kCp437Font8x14[code]; }

// Draws character code ch in the cell at column, row (pixels 8 * column ..,
// 14 * row ..): the character's pixels in colour, the others in background
// or, without one, left as they are. Pixels off the screen are skipped.
void draw_char(Framebuffer& fb, int column, int row, uint8_t ch, uint8_t colour,
               std::optional<uint8_t> background = std::nullopt);

// Draws the bytes of text (code page 437) in consecutive cells from column.
void draw_string(Framebuffer& fb, int column, int row, std::string_view text, uint8_t colour,
                 std::optional<uint8_t> background = std::nullopt);

}  // namespace tb::video
