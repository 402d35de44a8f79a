// The graphics primitives the screen preview draws with, one set per
// adapter: a pixel in the pen colour in replace or exclusive-or mode,
// horizontal and vertical runs, solid boxes (EGA/VGA only) and clearing.
// Each works on the adapter's video memory as the adapter lays it out.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/video/cga_framebuffer.hpp"
#include "platform/video/framebuffer.hpp"
#include "platform/video/mono_framebuffer.hpp"
#include "platform/video/planar_framebuffer.hpp"

namespace tb::screen {

class ScreenGraphics {
public:
    virtual ~ScreenGraphics() = default;

    virtual video::Framebuffer& framebuffer() = 0;
    virtual void select_pen(int16_t pen) = 0;
    // Exclusive-or writing (the cross-hair and rubber band) or replace.
    virtual void set_xor(bool on) = 0;
    // Points off the screen are skipped.
    virtual void plot(int x, int y) = 0;
    virtual void horizontal_run(int x1, int x2, int y);
    virtual void vertical_run(int x, int y1, int y2);
    // A line with both ends included (draw_line), pixel by pixel through plot().
    virtual void line(int x1, int y1, int x2, int y2);
    // x1 <= x2, y1 <= y2. Only EGA and VGA fill; the others do nothing.
    virtual void fill_box(int x1, int y1, int x2, int y2) { (void)x1, (void)y1, (void)x2, (void)y2; }
    // The whole visible screen to colour 0.
    virtual void clear() = 0;

    int last_x() { return framebuffer().width() - 1; }
    int last_y() { return framebuffer().height() - 1; }
};

// A line with both ends included: a run when the ends share y or x, else
// the Bresenham line from the end with the smaller x.
inline void draw_line(ScreenGraphics& g, int x1, int y1, int x2, int y2) { g.line(x1, y1, x2, y2); }

// CGA mode 4: the pen is a byte pattern written under the pixel mask.
class CgaGraphics final : public ScreenGraphics {
public:
    // Pen 0..15 to the byte pattern: 0x00, 0xFF, 0xAA, 0x55, then 0xFF, 0xAA, 0x55 repeating.
    static uint8_t pen_pattern(int16_t pen);

    video::Framebuffer& framebuffer() override { return fb_; }
    video::CgaFramebuffer& cga() { return fb_; }
    void select_pen(int16_t pen) override { pattern_ = pen_pattern(pen); }
    void set_xor(bool on) override { xor_ = on; }
    void plot(int x, int y) override;
    void clear() override { fb_.clear(); }

private:
    video::CgaFramebuffer fb_;
    uint8_t pattern_ = 0xFF;
    bool xor_ = false;
};

// Mode 0x11: pen 0 clears pixels, every other pen sets them.
class MonoGraphics final : public ScreenGraphics {
public:
    video::Framebuffer& framebuffer() override { return fb_; }
    video::MonoFramebuffer& mono() { return fb_; }
    void select_pen(int16_t pen) override { draws_ = pen != 0; }
    void set_xor(bool on) override { xor_ = on; }
    void plot(int x, int y) override;
    void clear() override { fb_.clear(); }

private:
    video::MonoFramebuffer fb_;
    bool draws_ = true;
    bool xor_ = false;
};

// EGA mode 0x10 and VGA mode 0x12: pixels are written through the graphics
// controller in write mode 2, selected by the bit mask after a read that
// loads the latches; exclusive-or is the data rotate register's function.
//
// What lines and boxes do most, replacing pixels with the pen colour in all
// four planes, goes straight to the planes: a line a row or a column of
// pixels at a time, each row's pixels under one mask; the last pixel of each
// primitive still loads the latches and sets the registers as the controller
// would, so they end as they would.
// Any other controller state (exclusive-or, planes masked off) takes the
// controller for every pixel.
class PlanarGraphics final : public ScreenGraphics {
public:
    // Pen 0..15 to the palette index: 0, 15, 12, 9, 2, 14, 13, 11, 10, 8, 5, 3, 4, 7, 1, 6.
    static uint8_t pen_colour(int16_t pen);

    explicit PlanarGraphics(video::Mode mode);

    video::Framebuffer& framebuffer() override { return fb_; }
    video::PlanarFramebuffer& planar() { return fb_; }
    void select_pen(int16_t pen) override { colour_ = pen_colour(pen); }
    void set_xor(bool on) override;
    void plot(int x, int y) override;
    void horizontal_run(int x1, int x2, int y) override;
    void vertical_run(int x, int y1, int y2) override;
    void line(int x1, int y1, int x2, int y2) override;
    void fill_box(int x1, int y1, int x2, int y2) override;
    void clear() override;

    uint8_t colour() const { return colour_; }

private:
    // Writes the pen colour into the pixels of MASK in the byte at OFFSET.
    void write_masked(size_t offset, uint8_t mask);
    // Back to write mode 0 and the full bit mask, as after every primitive.
    void end_primitive();
    // Replace mode with every plane enabled: the direct way is exact.
    bool direct() const;

    video::PlanarFramebuffer fb_;
    uint8_t colour_ = 15;
};

// The primitives of an adapter kind 1..5; nullptr for any other.
std::unique_ptr<ScreenGraphics> make_screen_graphics(int adapter_kind);

}  // namespace tb::screen
