/*
 * Draws code page 437 text by turning cell positions into pixels and setting them one by one
 * through the framebuffer.
 */
#include "platform/video/text_font.hpp"

namespace tb::video {

void draw_char(Framebuffer& fb, int column, int row, uint8_t ch, uint8_t colour,
               std::optional<uint8_t> background) {
    const Glyph8x14& glyph = glyph_8x14(ch);
    const int x0 = column * kCellWidth;
    const int y0 = row * kCellHeight;
    for (int dy = 0; dy < kCellHeight; ++dy) {
        for (int dx = 0; dx < kCellWidth; ++dx) {
            // Bit 7 is tested first: a row of 0x81 sets dx 0 and 7.
            if (glyph[dy] & (0x80 >> dx))
                fb.put_pixel(x0 + dx, y0 + dy, colour);
            else if (background)
                fb.put_pixel(x0 + dx, y0 + dy, *background);
        }
    }
}

// Neither wraps nor interprets control codes: a newline byte draws glyph 10.
void draw_string(Framebuffer& fb, int column, int row, std::string_view text, uint8_t colour,
                 std::optional<uint8_t> background) {
    for (const char c : text)
        draw_char(fb, column++, row, static_cast<uint8_t>(c), colour, background);
}

}  // namespace tb::video
