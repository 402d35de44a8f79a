// Byte and bit layout of each mode's video memory, and the graphics
// controller of the 16-colour modes.
#include <gtest/gtest.h>

#include "platform/video/cga_framebuffer.hpp"
#include "platform/video/hercules_framebuffer.hpp"
#include "platform/video/mono_framebuffer.hpp"
#include "platform/video/planar_framebuffer.hpp"

using namespace tb::video;

TEST(CgaLayout, RowsInterleaveInTwoBanksWithTwoBitPixels) {
    struct Case {
        int x, y;
        size_t offset;
        uint8_t mask;
    };
    for (const Case& c : {Case{0, 0, 0x0000, 0xC0}, Case{1, 0, 0x0000, 0x30}, Case{3, 0, 0x0000, 0x03},
                          Case{4, 0, 0x0001, 0xC0}, Case{0, 1, 0x2000, 0xC0}, Case{0, 2, 80, 0xC0},
                          Case{319, 199, 0x2000 + 99 * 80 + 79, 0x03}}) {
        EXPECT_EQ(CgaFramebuffer::byte_offset(c.x, c.y), c.offset) << c.x << "," << c.y;
        EXPECT_EQ(CgaFramebuffer::pixel_mask(c.x), c.mask) << c.x;
    }

    // A pen pattern written under a pixel mask colours just that pixel.
    CgaFramebuffer fb;
    auto mem = fb.memory();
    const size_t at = CgaFramebuffer::byte_offset(6, 3);
    mem[at] = static_cast<uint8_t>((mem[at] & ~CgaFramebuffer::pixel_mask(6)) | (0xAA & CgaFramebuffer::pixel_mask(6)));
    EXPECT_EQ(at, 0x2000u + 80 + 1);
    EXPECT_EQ(mem[at], 0x08);
    EXPECT_EQ(fb.pixel(6, 3), 2);
    EXPECT_EQ(fb.pixel(7, 3), 0);
    EXPECT_EQ(fb.pixel(6, 2), 0);

    // put_pixel writes the same bits; the patterns of colours 0..3.
    fb.put_pixel(319, 199, 3);
    EXPECT_EQ(mem[0x2000 + 99 * 80 + 79], 0x03);
    EXPECT_EQ(fb.pixel(319, 199), 3);
    EXPECT_EQ(CgaFramebuffer::colour_pattern(1), 0x55);
    EXPECT_EQ(CgaFramebuffer::colour_pattern(2), 0xAA);
    EXPECT_EQ(CgaFramebuffer::colour_pattern(3), 0xFF);
    fb.clear();
    EXPECT_EQ(fb.pixel(319, 199), 0);
}

TEST(HerculesLayout, FourBanksOfNinetyByteRows) {
    EXPECT_EQ(HerculesFramebuffer::byte_offset(0, 0), 0u);
    EXPECT_EQ(HerculesFramebuffer::byte_offset(0, 1), 0x2000u);
    EXPECT_EQ(HerculesFramebuffer::byte_offset(0, 2), 0x4000u);
    EXPECT_EQ(HerculesFramebuffer::byte_offset(0, 3), 0x6000u);
    EXPECT_EQ(HerculesFramebuffer::byte_offset(8, 4), 91u);
    // The far corner of the dot grid: byte 3 * 0x2000 + 86 * 90 + 89, bit 0x01.
    EXPECT_EQ(HerculesFramebuffer::byte_offset(719, 347), 32405u);
    EXPECT_EQ(HerculesFramebuffer::bit_mask(719), 0x01);

    HerculesFramebuffer fb;
    fb.put_pixel(0, 0, 1);
    fb.put_pixel(719, 347, 1);
    fb.put_pixel(720, 0, 1);  // off the grid: ignored
    EXPECT_EQ(fb.memory()[0], 0x80);
    EXPECT_EQ(fb.memory()[32405], 0x01);
    EXPECT_EQ(fb.memory()[90], 0x00);
    fb.memory()[0x2000 + 5] = 0x10;  // dot (43, 1)
    EXPECT_EQ(fb.pixel(43, 1), 1);
    EXPECT_EQ(fb.pixel(42, 1), 0);
}

TEST(MonoLayout, EightPixelsAByteRowAfterRow) {
    MonoFramebuffer fb;
    EXPECT_EQ(MonoFramebuffer::kMemorySize, 38400u);
    EXPECT_EQ(MonoFramebuffer::byte_offset(639, 479), 38399u);
    fb.memory()[MonoFramebuffer::byte_offset(10, 2)] |= MonoFramebuffer::bit_mask(10);
    EXPECT_EQ(fb.memory()[161], 0x20);
    EXPECT_EQ(fb.pixel(10, 2), 1);
    fb.put_pixel(10, 2, 0);
    EXPECT_EQ(fb.memory()[161], 0x00);
}

class PlanarController : public ::testing::Test {
protected:
    PlanarFramebuffer fb{Mode::vga_640x480};

    void set_planes(uint16_t offset, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
        fb.plane(0)[offset] = p0;
        fb.plane(1)[offset] = p1;
        fb.plane(2)[offset] = p2;
        fb.plane(3)[offset] = p3;
    }
    // The driver's pixel write: write mode 2, bit mask, read to load the latches, write the colour.
    void write_colour(uint16_t offset, uint8_t mask, uint8_t colour) {
        fb.set_gc_register(gc::kMode, 2);
        fb.set_gc_register(gc::kBitMask, mask);
        (void)fb.read(offset);
        fb.write(offset, colour);
        fb.set_gc_register(gc::kMode, 0);
        fb.set_gc_register(gc::kBitMask, 0xFF);
    }
};

TEST_F(PlanarController, WriteModeTwoPutsTheColourUnderTheBitMask) {
    set_planes(100, 0xFF, 0x00, 0xFF, 0x00);  // eight pixels of colour 5
    write_colour(100, 0x18, 12);             // pixels 3 and 4 of the byte
    EXPECT_EQ(fb.plane(0)[100], 0xE7);
    EXPECT_EQ(fb.plane(1)[100], 0x00);
    EXPECT_EQ(fb.plane(2)[100], 0xFF);
    EXPECT_EQ(fb.plane(3)[100], 0x18);
    // Byte 100 of row 1 holds pixels 160..167 of y = 1.
    EXPECT_EQ(fb.pixel(163, 1), 12);
    EXPECT_EQ(fb.pixel(162, 1), 5);
    EXPECT_EQ(fb.pixel(165, 1), 5);
}

TEST_F(PlanarController, ExclusiveOrTwiceRestores) {
    set_planes(7, 0x0F, 0xF0, 0x00, 0xFF);
    fb.set_gc_register(gc::kDataRotate, gc::kXor);
    write_colour(7, 0x81, 15);
    EXPECT_EQ(fb.plane(0)[7], 0x8E);
    EXPECT_EQ(fb.plane(1)[7], 0x71);
    EXPECT_EQ(fb.plane(2)[7], 0x81);
    EXPECT_EQ(fb.plane(3)[7], 0x7E);
    write_colour(7, 0x81, 15);
    EXPECT_EQ(fb.plane(0)[7], 0x0F);
    EXPECT_EQ(fb.plane(1)[7], 0xF0);
    EXPECT_EQ(fb.plane(2)[7], 0x00);
    EXPECT_EQ(fb.plane(3)[7], 0xFF);
    fb.set_gc_register(gc::kDataRotate, gc::kReplace);
    write_colour(7, 0x81, 0);
    EXPECT_EQ(fb.plane(3)[7], 0x7E);
}

TEST_F(PlanarController, AndOrFunctionsAndMapMask) {
    set_planes(0, 0xF0, 0xF0, 0xF0, 0xF0);
    fb.set_gc_register(gc::kDataRotate, gc::kAnd);
    write_colour(0, 0xFF, 0x3);  // planes 0,1 keep 0xF0; planes 2,3 cleared
    EXPECT_EQ(fb.plane(0)[0], 0xF0);
    EXPECT_EQ(fb.plane(2)[0], 0x00);
    fb.set_gc_register(gc::kDataRotate, gc::kOr);
    fb.set_map_mask(0x04);  // only plane 2 takes the write
    write_colour(0, 0xFF, 0xF);
    EXPECT_EQ(fb.plane(2)[0], 0xFF);
    EXPECT_EQ(fb.plane(3)[0], 0x00);
    EXPECT_EQ(fb.plane(1)[0], 0xF0);
}

TEST_F(PlanarController, WriteModeZeroSetResetRotateAndLatchCopy) {
    // Planes 0 and 2 from set/reset (colour 1 in those planes: plane 0 set,
    // plane 2 clear), planes 1 and 3 from the data byte rotated right by 4.
    fb.set_gc_register(gc::kSetReset, 0x01);
    fb.set_gc_register(gc::kEnableSetReset, 0x05);
    fb.set_gc_register(gc::kDataRotate, 4);
    (void)fb.read(50);
    fb.write(50, 0x12);
    EXPECT_EQ(fb.plane(0)[50], 0xFF);
    EXPECT_EQ(fb.plane(1)[50], 0x21);
    EXPECT_EQ(fb.plane(2)[50], 0x00);
    EXPECT_EQ(fb.plane(3)[50], 0x21);

    // Write mode 1 copies the latches: a byte of all planes moved at once.
    fb.reset_registers();
    (void)fb.read(50);
    EXPECT_EQ(fb.latches()[1], 0x21);
    fb.set_gc_register(gc::kMode, 1);
    fb.write(9000, 0x00);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(fb.plane(p)[9000], fb.plane(p)[50]) << p;
}

TEST_F(PlanarController, ReadModesGivePlaneOrColourCompare) {
    set_planes(3, 0xAA, 0xCC, 0xF0, 0x00);
    fb.set_gc_register(gc::kReadMapSelect, 1);
    EXPECT_EQ(fb.read(3), 0xCC);
    // Read mode 1: which pixels have colour 3 (planes 0 and 1 set, 2 and 3 clear)?
    fb.set_gc_register(gc::kMode, 0x08);
    fb.set_gc_register(gc::kColourCompare, 3);
    EXPECT_EQ(fb.read(3), 0x08);
    fb.set_gc_register(gc::kColourDontCare, 0x03);  // planes 2 and 3 ignored
    EXPECT_EQ(fb.read(3), 0x88);
}

TEST(PlanarLayout, EgaPageAndPixelBits) {
    PlanarFramebuffer ega{Mode::ega_640x350};
    EXPECT_EQ(ega.page_size(), 28000u);
    EXPECT_EQ(PlanarFramebuffer(Mode::vga_640x480).page_size(), 38400u);
    ega.put_pixel(639, 349, 9);
    const size_t at = PlanarFramebuffer::byte_offset(639, 349);
    EXPECT_EQ(at, 27999u);
    EXPECT_EQ(ega.plane(0)[at], 0x01);
    EXPECT_EQ(ega.plane(1)[at], 0x00);
    EXPECT_EQ(ega.plane(3)[at], 0x01);
    EXPECT_EQ(ega.pixel(639, 349), 9);
    EXPECT_EQ(ega.pixel(639, 350), 0);  // below the grid
    EXPECT_THROW(PlanarFramebuffer{Mode::cga_320x200}, std::invalid_argument);
}
