// The code page 437 character set and drawing characters into cells.
#include <gtest/gtest.h>

#include <set>

#include "platform/video/cga_framebuffer.hpp"
#include "platform/video/planar_framebuffer.hpp"
#include "platform/video/text_font.hpp"

using namespace tb::video;

namespace {

int pixels_set(const Glyph8x14& g) {
    int n = 0;
    for (uint8_t row : g)
        n += __builtin_popcount(row);
    return n;
}

}  // namespace

TEST(Font8x14, GlyphsAreTheCodePage437Characters) {
    // 'A': a peak at the top, two legs and a crossbar.
    const Glyph8x14& a = glyph_8x14('A');
    EXPECT_EQ(a[3], 0x10);
    EXPECT_EQ(a[8], 0xFE);
    EXPECT_EQ(a[11], 0xC6);
    EXPECT_EQ(pixels_set(glyph_8x14(' ')), 0);
    EXPECT_EQ(pixels_set(glyph_8x14(0xDB)), 8 * 14);  // full block
    // Up arrow: a shaft in the middle columns and a wider head above it.
    const Glyph8x14& up = glyph_8x14(0x18);
    EXPECT_EQ(up[10], 0x18);
    EXPECT_EQ(up[5], 0x7E);

    // The three places where this character set departs from its neighbours:
    // cent sign, yen sign and right guillemet, each unlike every other glyph.
    std::set<Glyph8x14> others;
    for (int c = 0; c < 256; ++c) {
        if (c != 0x9B && c != 0x9D && c != 0xAF)
            others.insert(glyph_8x14(static_cast<uint8_t>(c)));
    }
    for (uint8_t c : {0x9B, 0x9D, 0xAF}) {
        EXPECT_GT(pixels_set(glyph_8x14(c)), 10) << int(c);
        EXPECT_EQ(others.count(glyph_8x14(c)), 0u) << int(c);
    }
    // The right guillemet is the left one mirrored (one column further right).
    for (int row = 0; row < kCellHeight; ++row) {
        const uint8_t right = glyph_8x14(0xAF)[row];
        uint8_t mirrored = 0;
        for (int b = 0; b < 8; ++b)
            mirrored |= static_cast<uint8_t>(((right >> b) & 1) << (7 - b));
        EXPECT_EQ(static_cast<uint8_t>(mirrored << 1), glyph_8x14(0xAE)[row]) << row;
    }
}

TEST(Font8x14, DrawsIntoTheCellOfColumnAndRow) {
    PlanarFramebuffer fb{Mode::vga_640x480};
    fb.put_pixel(16 + 7, 14 * 33, 5);  // a pixel of cell (2, 33) outside the glyph
    draw_char(fb, 2, 33, 'A', 12);
    const Glyph8x14& a = glyph_8x14('A');
    for (int dy = 0; dy < kCellHeight; ++dy) {
        for (int dx = 0; dx < kCellWidth; ++dx) {
            const bool ink = a[dy] & (0x80 >> dx);
            const uint8_t expected = ink ? 12 : (dx == 7 && dy == 0 ? 5 : 0);
            EXPECT_EQ(fb.pixel(16 + dx, 14 * 33 + dy), expected) << dx << "," << dy;
        }
    }

    // A bar of background with black text: the overlay's way of drawing.
    draw_string(fb, 78, 2, "ABC", 0, 7);  // 'C' falls off the right edge
    EXPECT_EQ(fb.pixel(78 * 8, 28), 7);
    EXPECT_EQ(fb.pixel(78 * 8 + 3, 28 + 3), 0);  // top of 'A'
    EXPECT_EQ(fb.pixel(639, 41), 7);
    EXPECT_EQ(fb.pixel(639, 42), 0);

    // Any framebuffer: the CGA colour pattern lands in its bank.
    CgaFramebuffer cga;
    draw_char(cga, 0, 0, 0xDB, 3);
    EXPECT_EQ(cga.memory()[0], 0xFF);
    EXPECT_EQ(cga.memory()[1], 0xFF);
    EXPECT_EQ(cga.memory()[0x2000], 0xFF);
    EXPECT_EQ(cga.memory()[2], 0x00);
}
