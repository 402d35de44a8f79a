// The preview's graphics primitives on each adapter's video memory: line
// pixels, pen colours as the adapters store them, exclusive-or and boxes.
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "devices/screen/screen_graphics.hpp"

namespace tb::screen {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels a primitive set has drawn (colour other than 0).
Pixels drawn(ScreenGraphics& g) {
    Pixels p;
    video::Framebuffer& fb = g.framebuffer();
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x)
            if (fb.pixel(x, y) != 0) p.insert({x, y});
    return p;
}

struct LineCase {
    int x1, y1, x2, y2;
    Pixels expected;
};

TEST(ScreenLine, BresenhamPixelsFromTheEndWithTheSmallerX) {
    const std::vector<LineCase> cases = {
        // dx >= dy: y steps when the error reaches dx.
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // The same line given from its other end: drawn from the left end, so the same pixels.
        {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // Upwards.
        {0, 5, 4, 3, {{0, 5}, {1, 4}, {2, 4}, {3, 3}, {4, 3}}},
        // dy > dx: dy + 1 pixels.
        {10, 10, 12, 15, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {12, 14}, {12, 15}}},
        {12, 15, 10, 10, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {12, 14}, {12, 15}}},
        // Diagonal.
        {3, 3, 6, 0, {{3, 3}, {4, 2}, {5, 1}, {6, 0}}},
        // Runs and a single point.
        {7, 9, 3, 9, {{3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}}},
        {2, 8, 2, 5, {{2, 5}, {2, 6}, {2, 7}, {2, 8}}},
        {5, 5, 5, 5, {{5, 5}}},
    };
    for (int kind : {1, 2, 4, 5}) {
        for (const LineCase& c : cases) {
            auto g = make_screen_graphics(kind);
            g->select_pen(1);
            draw_line(*g, c.x1, c.y1, c.x2, c.y2);
            EXPECT_EQ(drawn(*g), c.expected)
                << "kind " << kind << " line " << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
        }
    }
}

TEST(ScreenLine, PointsOffTheScreenAreSkipped) {
    auto g = make_screen_graphics(1);
    g->select_pen(1);
    draw_line(*g, 317, 198, 322, 198);
    EXPECT_EQ(drawn(*g), (Pixels{{317, 198}, {318, 198}, {319, 198}}));
}

TEST(CgaGraphics, PensArePatternsUnderThePixelMaskInTheInterleavedBanks) {
    const uint8_t expected[16] = {0x00, 0xFF, 0xAA, 0x55, 0xFF, 0xAA, 0x55, 0xFF,
                                  0xAA, 0x55, 0xFF, 0xAA, 0x55, 0xFF, 0xAA, 0x55};
    for (int pen = 0; pen < 16; ++pen) EXPECT_EQ(CgaGraphics::pen_pattern(pen), expected[pen]) << pen;

    CgaGraphics g;
    auto mem = g.cga().memory();
    g.select_pen(2);  // 0xAA: colour 2
    g.plot(5, 0);     // byte 1, second pixel from the left (mask 0x30)
    EXPECT_EQ(mem[1], 0x20);
    g.select_pen(3);  // 0x55: colour 1
    g.plot(7, 0);     // same byte, mask 0x03
    EXPECT_EQ(mem[1], 0x21);
    g.select_pen(1);
    g.plot(0, 3);     // odd row: bank 0x2000, row 1 of it
    EXPECT_EQ(mem[0x2000 + 80], 0xC0);
    EXPECT_EQ(g.framebuffer().pixel(0, 3), 3);
    g.select_pen(0);  // the background clears
    g.plot(5, 0);
    EXPECT_EQ(mem[1], 0x01);
}

TEST(CgaGraphics, ExclusiveOrFlipsTheMaskedBits) {
    CgaGraphics g;
    g.select_pen(2);
    g.plot(4, 0);
    g.set_xor(true);
    g.select_pen(1);
    g.plot(4, 0);
    EXPECT_EQ(g.cga().memory()[1], 0x40);  // 0x80 ^ 0xC0
    g.plot(4, 0);
    EXPECT_EQ(g.cga().memory()[1], 0x80);
}

TEST(MonoGraphics, PenZeroClearsOtherPensSetAndExclusiveOrFlips) {
    MonoGraphics g;
    auto mem = g.mono().memory();
    g.select_pen(7);
    g.plot(9, 2);  // byte 2 * 80 + 1, bit 0x40
    EXPECT_EQ(mem[161], 0x40);
    g.plot(8, 2);
    EXPECT_EQ(mem[161], 0xC0);
    g.select_pen(0);
    g.plot(9, 2);
    EXPECT_EQ(mem[161], 0x80);
    g.set_xor(true);
    g.plot(8, 2);
    g.plot(15, 2);
    EXPECT_EQ(mem[161], 0x01);
}

// The four plane bytes at OFFSET.
std::vector<int> planes_at(PlanarGraphics& g, size_t offset) {
    std::vector<int> v;
    for (int p = 0; p < 4; ++p) v.push_back(g.planar().plane(p)[offset]);
    return v;
}

TEST(PlanarGraphics, PensAreColoursWrittenInEveryPlaneThroughTheBitMask) {
    const uint8_t expected[16] = {0, 15, 12, 9, 2, 14, 13, 11, 10, 8, 5, 3, 4, 7, 1, 6};
    for (int pen = 0; pen < 16; ++pen) EXPECT_EQ(PlanarGraphics::pen_colour(pen), expected[pen]) << pen;

    for (video::Mode mode : {video::Mode::ega_640x350, video::Mode::vga_640x480}) {
        PlanarGraphics g(mode);
        g.select_pen(3);  // colour 9: planes 0 and 3
        g.plot(10, 2);    // byte 2 * 80 + 1, bit 0x20
        EXPECT_EQ(planes_at(g, 161), (std::vector<int>{0x20, 0, 0, 0x20}));
        g.select_pen(4);  // colour 2: plane 1 only; the neighbour keeps its colour
        g.plot(11, 2);
        EXPECT_EQ(planes_at(g, 161), (std::vector<int>{0x20, 0x10, 0, 0x20}));
        EXPECT_EQ(g.framebuffer().pixel(10, 2), 9);
        EXPECT_EQ(g.framebuffer().pixel(11, 2), 2);
        // Every primitive leaves write mode 0 and the full bit mask.
        EXPECT_EQ(g.planar().gc_register(video::gc::kMode), 0);
        EXPECT_EQ(g.planar().gc_register(video::gc::kBitMask), 0xFF);
    }
}

TEST(PlanarGraphics, ExclusiveOrIsTheDataRotateFunction) {
    PlanarGraphics g(video::Mode::vga_640x480);
    g.select_pen(4);  // colour 2
    draw_line(g, 0, 5, 20, 5);
    g.set_xor(true);
    EXPECT_EQ(g.planar().gc_register(video::gc::kDataRotate), 0x18);
    g.select_pen(1);  // colour 15
    draw_line(g, 10, 0, 10, 9);
    EXPECT_EQ(g.framebuffer().pixel(10, 5), 13);  // 2 ^ 15
    EXPECT_EQ(g.framebuffer().pixel(10, 0), 15);
    draw_line(g, 10, 0, 10, 9);
    EXPECT_EQ(g.framebuffer().pixel(10, 5), 2);
    EXPECT_EQ(g.framebuffer().pixel(10, 0), 0);
    g.set_xor(false);
    EXPECT_EQ(g.planar().gc_register(video::gc::kDataRotate), 0x00);
}

TEST(PlanarGraphics, FillBoxWritesWholeBytesAndMasksTheEnds) {
    PlanarGraphics g(video::Mode::ega_640x350);
    g.select_pen(2);  // colour 12: planes 2 and 3
    g.fill_box(5, 3, 26, 4);
    for (int y : {3, 4}) {
        const size_t row = static_cast<size_t>(y) * 80;
        EXPECT_EQ(planes_at(g, row + 0), (std::vector<int>{0, 0, 0x07, 0x07}));
        EXPECT_EQ(planes_at(g, row + 1), (std::vector<int>{0, 0, 0xFF, 0xFF}));
        EXPECT_EQ(planes_at(g, row + 2), (std::vector<int>{0, 0, 0xFF, 0xFF}));
        EXPECT_EQ(planes_at(g, row + 3), (std::vector<int>{0, 0, 0xE0, 0xE0}));
        EXPECT_EQ(planes_at(g, row + 4), (std::vector<int>{0, 0, 0, 0}));
    }
    EXPECT_EQ(planes_at(g, 2 * 80 + 1), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(planes_at(g, 5 * 80 + 1), (std::vector<int>{0, 0, 0, 0}));

    // Within one byte, over what is there.
    g.select_pen(13);  // colour 7
    g.fill_box(1, 4, 2, 4);
    EXPECT_EQ(planes_at(g, 4 * 80), (std::vector<int>{0x60, 0x60, 0x67, 0x07}));
    EXPECT_EQ(g.framebuffer().pixel(0, 4), 0);
    EXPECT_EQ(g.framebuffer().pixel(2, 4), 7);
    EXPECT_EQ(g.framebuffer().pixel(5, 4), 12);
}

TEST(ScreenGraphics, OnlyTheColourPlanesFillBoxes) {
    for (int kind : {1, 2, 3}) {
        auto g = make_screen_graphics(kind);
        g->select_pen(1);
        g->fill_box(0, 0, 50, 50);
        EXPECT_TRUE(drawn(*g).empty()) << kind;
    }
}

TEST(ScreenGraphics, ClearEmptiesTheScreen) {
    for (int kind : {1, 2, 4, 5}) {
        auto g = make_screen_graphics(kind);
        g->select_pen(1);
        draw_line(*g, 0, 0, g->last_x(), g->last_y());
        ASSERT_FALSE(drawn(*g).empty());
        g->clear();
        EXPECT_TRUE(drawn(*g).empty()) << kind;
    }
}

}  // namespace
}  // namespace tb::screen

namespace tb::screen {
namespace {

// Every pixel and box byte through the graphics controller: write mode 2,
// the bit mask, a read to load the latches, the colour written.
class ControllerGraphics final : public ScreenGraphics {
public:
    ControllerGraphics() : fb_(video::Mode::vga_640x480) {}
    video::Framebuffer& framebuffer() override { return fb_; }
    video::PlanarFramebuffer& planar() { return fb_; }
    void select_pen(int16_t pen) override { colour_ = PlanarGraphics::pen_colour(pen); }
    void set_xor(bool on) override { fb_.set_gc_register(video::gc::kDataRotate, on ? video::gc::kXor : 0); }
    void plot(int x, int y) override {
        if (!fb_.contains(x, y)) return;
        fb_.set_gc_register(video::gc::kMode, 2);
        write(video::PlanarFramebuffer::byte_offset(x, y), video::PlanarFramebuffer::bit_mask(x));
        end();
    }
    void horizontal_run(int x1, int x2, int y) override { fill_box(std::min(x1, x2), y, std::max(x1, x2), y); }
    void fill_box(int x1, int y1, int x2, int y2) override {
        x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::min(x2, last_x()), y2 = std::min(y2, last_y());
        if (x1 > x2 || y1 > y2) return;
        fb_.set_gc_register(video::gc::kMode, 2);
        for (int y = y1; y <= y2; ++y)
            for (int b = x1 >> 3; b <= x2 >> 3; ++b) {
                uint8_t mask = 0xFF;
                if (b == x1 >> 3) mask &= static_cast<uint8_t>(0xFF >> (x1 & 7));
                if (b == x2 >> 3) mask &= static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
                write(video::PlanarFramebuffer::byte_offset(0, y) + static_cast<size_t>(b), mask);
            }
        end();
    }
    void clear() override { fb_.clear(); }

private:
    void write(size_t at, uint8_t mask) {
        fb_.set_gc_register(video::gc::kBitMask, mask);
        (void)fb_.read(static_cast<uint16_t>(at));
        fb_.write(static_cast<uint16_t>(at), colour_);
    }
    void end() {
        fb_.set_gc_register(video::gc::kMode, 0);
        fb_.set_gc_register(video::gc::kBitMask, 0xFF);
    }
    video::PlanarFramebuffer fb_;
    uint8_t colour_ = 15;
};

// The direct plane writes of lines, runs and boxes leave planes, latches and
// registers exactly as the controller does, in replace mode over a picture
// of other colours, in exclusive-or mode and with planes masked off; lines
// with ends off the screen included.
TEST(PlanarGraphics, DirectWritesEndAsTheControllerLeavesEverything) {
    struct Setting {
        bool exclusive_or;
        uint8_t map_mask;
    };
    for (const Setting s : {Setting{false, 0x0F}, Setting{true, 0x0F}, Setting{false, 0x05}}) {
        SCOPED_TRACE(::testing::Message() << "xor " << s.exclusive_or << " map mask " << int{s.map_mask});
        PlanarGraphics fast(video::Mode::vga_640x480);
        ControllerGraphics model;
        uint32_t seed = 7;
        auto next = [&seed](int lo, int hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
        };
        for (int i = 0; i < 3000; ++i) {  // a picture of every colour under the primitives
            const int x = next(0, 639), y = next(0, 479);
            const auto c = static_cast<uint8_t>(next(0, 15));
            fast.planar().put_pixel(x, y, c);
            model.planar().put_pixel(x, y, c);
        }
        for (ScreenGraphics* g : {static_cast<ScreenGraphics*>(&fast), static_cast<ScreenGraphics*>(&model)}) {
            g->set_xor(s.exclusive_or);
        }
        fast.planar().set_map_mask(s.map_mask);
        model.planar().set_map_mask(s.map_mask);
        for (int i = 0; i < 400; ++i) {
            const int16_t pen = static_cast<int16_t>(next(0, 15));
            const int kind = next(0, 3);
            const int x1 = next(-20, 660), y1 = next(-20, 500);
            const int x2 = kind == 1 ? x1 : next(-20, 660), y2 = kind == 2 ? y1 : next(-20, 500);
            for (ScreenGraphics* g : {static_cast<ScreenGraphics*>(&fast), static_cast<ScreenGraphics*>(&model)}) {
                g->select_pen(pen);
                if (kind == 3)
                    g->fill_box(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
                else
                    draw_line(*g, x1, y1, x2, y2);
            }
            ASSERT_EQ(fast.planar().latches(), model.planar().latches()) << "primitive " << i;
            for (uint8_t r = 0; r < video::gc::kRegisterCount; ++r)
                ASSERT_EQ(fast.planar().gc_register(r), model.planar().gc_register(r)) << "register " << int{r};
        }
        for (int p = 0; p < video::PlanarFramebuffer::kPlanes; ++p)
            EXPECT_TRUE(std::ranges::equal(fast.planar().plane(p), model.planar().plane(p))) << "plane " << p;
    }
}

// Lines fully on the screen at every slope and byte alignment, long and
// short, over a picture, in replace mode: the direct writes a row or a
// column at a time give the controller's pixels.
TEST(PlanarGraphics, DirectLinesAtEverySlopeAreTheControllersPixels) {
    PlanarGraphics fast(video::Mode::vga_640x480);
    ControllerGraphics model;
    for (int y = 0; y < 480; y += 3)  // stripes of colour under the lines
        for (int x = (y * 7) % 11; x < 640; x += 5) {
            fast.planar().put_pixel(x, y, static_cast<uint8_t>(x % 16));
            model.planar().put_pixel(x, y, static_cast<uint8_t>(x % 16));
        }
    struct Fan {
        int cx, cy, reach;  // lines from the centre to every point of a square around it
    };
    int16_t pen = 1;
    for (const Fan f : {Fan{320, 240, 230}, Fan{103, 77, 40}, Fan{9, 470, 9}, Fan{600, 5, 3}}) {
        for (int k = -f.reach; k <= f.reach; ++k) {
            const int ends[4][2] = {{f.cx + k, f.cy - f.reach}, {f.cx + k, f.cy + f.reach},
                                    {f.cx - f.reach, f.cy + k}, {f.cx + f.reach, f.cy + k}};
            for (const auto& end : ends) {
                pen = static_cast<int16_t>(pen % 15 + 1);
                for (ScreenGraphics* g : {static_cast<ScreenGraphics*>(&fast), static_cast<ScreenGraphics*>(&model)}) {
                    g->select_pen(pen);
                    draw_line(*g, f.cx + k % 8, f.cy, end[0], end[1]);
                }
            }
        }
    }
    for (int p = 0; p < video::PlanarFramebuffer::kPlanes; ++p)
        EXPECT_TRUE(std::ranges::equal(fast.planar().plane(p), model.planar().plane(p))) << "plane " << p;
    EXPECT_EQ(fast.planar().latches(), model.planar().latches());
}

}  // namespace
}  // namespace tb::screen
