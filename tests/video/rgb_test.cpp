// The whole screen as RGB in each adapter's colours.
#include <gtest/gtest.h>

#include "platform/video/cga_framebuffer.hpp"
#include "platform/video/hercules_framebuffer.hpp"
#include "platform/video/mono_framebuffer.hpp"
#include "platform/video/planar_framebuffer.hpp"

using namespace tb::video;

// Draws a few pixels in each kind of framebuffer, converts the screen with to_rgb and compares
// single pixels with the expected 8-bit colours. The conversion gives a separate picture, so a
// change of pixels or palette shows only after converting again. Pixels next to the drawn ones are
// checked as well, to catch a colour that spills over.
TEST(RgbImage, SixteenColourModesUseTheDefaultPalette) {
    PlanarFramebuffer fb{Mode::ega_640x350};
    // Column number equals colour number, so image.at(c, 10) is palette entry c.
    for (int c = 0; c < 16; ++c)
        fb.put_pixel(c, 10, static_cast<uint8_t>(c));
    const RgbImage image = fb.to_rgb();
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 350);
    // Three bytes a pixel without row padding: 640 * 350 * 3 = 672000.
    ASSERT_EQ(image.rgb.size(), 640u * 350 * 3);
    EXPECT_EQ(image.at(0, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(image.at(1, 10), (Rgb{0, 0, 0xAA}));
    EXPECT_EQ(image.at(6, 10), (Rgb{0xAA, 0x55, 0x00}));  // brown, not dark yellow
    EXPECT_EQ(image.at(7, 10), (Rgb{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(image.at(9, 10), (Rgb{0x55, 0x55, 0xFF}));
    EXPECT_EQ(image.at(12, 10), (Rgb{0xFF, 0x55, 0x55}));
    EXPECT_EQ(image.at(15, 10), (Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(image.at(15, 11), (Rgb{0, 0, 0}));
}

TEST(RgbImage, CgaShowsTheChosenPalette) {
    CgaFramebuffer fb;
    // Two bits a pixel with the leftmost in the high bits: 0x1B is 00 01 10 11.
    fb.memory()[0] = 0x1B;  // pixels 0, 1, 2, 3 of colours 0, 1, 2, 3
    RgbImage image = fb.to_rgb();
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    EXPECT_EQ(image.at(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(image.at(1, 0), (Rgb{0x55, 0xFF, 0xFF}));
    EXPECT_EQ(image.at(2, 0), (Rgb{0xFF, 0x55, 0xFF}));
    EXPECT_EQ(image.at(3, 0), (Rgb{0xFF, 0xFF, 0xFF}));
    // The memory byte stays as it was; only the meaning of colours 1 to 3 changes, so colour 3
    // goes from white to brown.
    fb.set_cga_palette(CgaPalette::green_red_brown);
    image = fb.to_rgb();
    EXPECT_EQ(image.at(1, 0), (Rgb{0x00, 0xAA, 0x00}));
    EXPECT_EQ(image.at(3, 0), (Rgb{0xAA, 0x55, 0x00}));
}

TEST(RgbImage, MonochromeModesAreBlackAndWhite) {
    MonoFramebuffer mono;
    // On the last of the 480 rows; column 4 beside it must stay black.
    mono.put_pixel(5, 479, 1);
    HerculesFramebuffer herc;
    // The last column of a 720-wide row, where a wrong row length would show first.
    herc.put_pixel(719, 2, 1);
    const RgbImage m = mono.to_rgb();
    const RgbImage h = herc.to_rgb();
    EXPECT_EQ(m.at(5, 479), (Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(m.at(4, 479), (Rgb{0, 0, 0}));
    EXPECT_EQ(h.width, 720);
    EXPECT_EQ(h.height, 348);
    EXPECT_EQ(h.at(719, 2), (Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(h.at(719, 3), (Rgb{0, 0, 0}));
}
