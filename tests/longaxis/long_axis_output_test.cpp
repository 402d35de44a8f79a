// Long-axis plotting on port "file": how lines are cut at the frame edge,
// the HP-GL of each frame, the work files and the scaling.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "common/le.hpp"
#include "devices/driver_factory.hpp"
#include "long_axis_fixture.hpp"

namespace tb {
namespace {

using test::kHpglPrefix;
using test::long_axis_of;
using test::no_work_files;
using test::read_file;
using test::ScopedEnv;
using test::ScratchDir;
using test::StreamPlotter;
using test::write_file;
using test::open_work_files;

class LongAxisTest : public ::testing::Test {
protected:
    ScratchDir dir;
    ScopedEnv path{"PATH", std::nullopt};
};

// One frame is x 0..1000 (the edge is x = 0), the roll y 600..1400.
const std::string kFrame1000 = "PAGE STREAM P1-P2 0 0 1000 2000 END";

TEST(PanelSplit, CutsAtTheEdgeTruncatingTowardZero) {
    struct Case {
        int32_t x1, y1, x2, y2;
        PanelSplit want;
    };
    const Case cases[] = {
        {500, 700, 200, 900, {0, 500, 700, 200, 900}},              // inside
        {0, 700, 0, 900, {0, 0, 700, 0, 900}},                      // on the edge is inside
        {-10, 700, -20, 900, {3, -10, 700, -20, 900}},              // beyond
        {500, 700, -500, 700, {2, 500, 700, 0, 700}},               // B beyond, level
        {500, 700, -1000, 800, {2, 500, 700, 0, 733}},              // 33.3 down to 33
        {500, 800, -1000, 700, {2, 500, 800, 0, 767}},              // -33.3 up to -33
        {-1500, 800, 200, 900, {1, 0, 888, 200, 900}},              // A beyond: 88.2 to 88
        {-1500, 900, 200, 800, {1, 0, 812, 200, 800}},              // -88.2 to -88
        {-1, 0, 2, 3, {1, 0, 1, 2, 3}},                             // exact
        {0, 5, -7, 12, {2, 0, 5, 0, 5}},                            // starts on the edge
    };
    for (const Case& c : cases) {
        const PanelSplit s = split_at_panel_edge(0, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ((std::array{s.code, s.x1, s.y1, s.x2, s.y2}),
                  (std::array{c.want.code, c.want.x1, c.want.y1, c.want.x2, c.want.y2}))
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST_F(LongAxisTest, APlotThreeFramesLongIsDrawnFrameByFrame) {
    StreamPlotter p(kFrame1000);
    p.d.open_device();
    p.d.set_scaling();
    EXPECT_EQ(open_work_files(), 1);
    EXPECT_TRUE(no_work_files());
    EXPECT_EQ(long_axis_of(p.d).panel_length(), 1000);
    EXPECT_EQ(long_axis_of(p.d).panel_edge(), 0);

    p.d.select_pen(1);
    p.d.move_to(500, 700);
    p.d.draw_to(-500, 700);   // leaves the first frame
    p.d.draw_to(-1500, 800);  // wholly beyond
    p.d.draw_to(200, 900);    // comes back
    EXPECT_EQ(long_axis_of(p.d).panels_reached(), 3u);
    p.d.end_page(kEndPageLast);
    EXPECT_EQ(open_work_files(), 0);
    p.d.close_device();

    EXPECT_EQ(read_file("hpgl01.out"),
              kHpglPrefix + "IN;" +
                  // frame 1: up to the edge, and back from it
                  "PU500,700PU;SP1;PA;PD0,700PU0,888PD200,900PU;SP0;"
                  // frame 2: the rest shifted by 1000, cut again at the edge
                  "FR;PU1000,700PU;SP1;PA;PD500,700,0,750PU0,829PD1000,888PU;SP0;"
                  // frame 3
                  "FR;PU1000,750PU;SP1;PA;PD500,800,1000,829PU;SP0;"
                  "AF;IN;\x1b.Z");
    EXPECT_EQ(p.h.console.output(), "");
}

TEST_F(LongAxisTest, AFittingPlotSendsNoFrameAdvanceAndEveryPageGetsAFreshWorkFile) {
    StreamPlotter p(kFrame1000);
    p.d.open_device();
    p.d.set_scaling();
    p.d.select_pen(2);
    p.d.move_to(0, 600);
    p.d.draw_to(1000, 1400);  // from the edge itself to the start of the frame
    p.d.end_page(kEndPageMore);
    EXPECT_EQ(open_work_files(), 1);  // for the next page
    p.h.desc.scaling_done = 0;
    p.d.set_scaling();
    p.d.select_pen(1);
    p.d.move_to(10, 700);
    p.d.draw_to(-10, 700);
    p.d.end_page(kEndPageLast);
    EXPECT_TRUE(no_work_files());
    p.d.close_device();
    EXPECT_EQ(read_file("hpgl01.out"), kHpglPrefix + "IN;PU0,600PU;SP2;PA;PD1000,1400PU;SP0;AF;IN;" +
                                           "PU10,700PU;SP1;PA;PD0,700PU;SP0;FR;PU1000,700PU;SP1;PA;PD990,700PU;SP0;"
                                           "AF;IN;\x1b.Z");
}

// Beyond the edge a polyline stays one polyline on the next frame; a pen
// change or a new start begins another.
TEST_F(LongAxisTest, PolylinesBeyondTheEdgeKeepTheirShape) {
    StreamPlotter p(kFrame1000);
    p.d.open_device();
    p.d.set_scaling();
    p.d.select_pen(3);
    p.d.move_to(-100, 700);
    p.d.draw_to(-200, 700);
    p.d.draw_to(-300, 800);
    p.d.select_pen(4);
    p.d.draw_to(-400, 800);  // touches the last line, in another pen
    p.d.move_to(-500, 900);
    p.d.draw_to(-600, 900);  // a new polyline in the same pen
    p.d.move_to(50, 1000);
    p.d.draw_to(-50, 1000);  // cut: its beyond part starts at the edge
    EXPECT_EQ(long_axis_of(p.d).panels_reached(), 2u);
    p.d.end_page(kEndPageLast);
    p.d.close_device();
    EXPECT_EQ(read_file("hpgl01.out"), kHpglPrefix + "IN;PU50,1000PU;SP4;PA;PD0,1000PU;SP0;" +
                                           "FR;PU900,700PU;SP3;PA;PD800,700,700,800PU;SP4;PA;PD600,800"
                                           "PU500,900PD400,900PU1000,1000PD950,1000PU;SP0;AF;IN;\x1b.Z");
    EXPECT_TRUE(no_work_files());
}

// Random polylines up to seven frames long.
TEST_F(LongAxisTest, FramesTogetherDrawEveryLineOnceWithoutGaps) {
    std::mt19937 rng(20240611);
    auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    StreamPlotter p(kFrame1000);
    p.d.open_device();
    p.d.set_scaling();
    std::vector<test::PlotLine> plot;
    for (int polyline = 0; polyline < 60; ++polyline) {
        const int16_t pen = static_cast<int16_t>(uniform(1, 3));
        p.d.select_pen(pen);
        int32_t x = uniform(-6000, 1000), y = uniform(600, 1400);
        p.d.move_to(x, y);
        for (int k = uniform(1, 5); k > 0; --k) {
            const int32_t nx = std::clamp(x + uniform(-2500, 2500), -6000, 1000), ny = uniform(600, 1400);
            p.d.draw_to(nx, ny);
            plot.push_back({static_cast<char>('0' + pen), x, y, nx, ny});
            x = nx;
            y = ny;
        }
    }
    p.d.end_page(kEndPageLast);
    p.d.close_device();
    EXPECT_TRUE(no_work_files());

    const test::HpglReading r = test::read_hpgl(read_file("hpgl01.out"));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.frames, 6);
    EXPECT_EQ(r.pages, 1);
    test::expect_frames_cover(r, 0, plot, 0, 1000, 600, 1400);
}

// The plain panel-by-panel replay, kept as the reference: each page end
// plays back everything beyond the last frame, frame after frame, through
// one work file of (pen, start) and end point records per frame.
class ReplayModel {
public:
    ReplayModel(HpglDriver& d, int32_t edge, int32_t length) : d_(d), edge_(edge), length_(length) {}
    void move_to(int32_t x, int32_t y) { cx_ = x, cy_ = y; }
    void draw_to(int32_t x, int32_t y) {
        const PanelSplit s = split_at_panel_edge(edge_, cx_, cy_, x, y);
        if (s.code == 0 || s.code == 2) d_.hpgl_move_to(cx_, cy_);
        if (s.code == 1) d_.hpgl_move_to(s.x1, s.y1);
        if (s.code != 3) d_.hpgl_draw_to(s.code == 2 ? s.x2 : x, s.code == 2 ? s.y2 : y);
        if (s.code == 1) write(cx_, cy_, s.x1, s.y1);
        if (s.code == 2) write(s.x2, s.y2, x, y);
        if (s.code == 3) write(cx_, cy_, x, y);
        cx_ = x, cy_ = y;
    }
    void end_page() {
        d_.reserve(10);
        d_.append("PU;SP0;");
        d_.flush();
        while (!out_.empty()) {
            const std::vector<Record> in = std::move(out_);
            out_.clear();
            last_x_ = last_y_ = -20000000;
            last_pen_ = -1;
            d_.reserve(3);
            d_.append("FR;");
            d_.flush();
            d_.forget_plotter_state();
            for (std::size_t i = 0; i < in.size(); ++i) {
                if (in[i].pen) {
                    d_.select_pen(static_cast<int16_t>(in[i].y));
                    ++i;
                    move_to(in[i].x + length_, in[i].y);
                } else {
                    draw_to(in[i].x + length_, in[i].y);
                }
            }
            d_.reserve(10);
            d_.append("PU;SP0;");
            d_.flush();
        }
        d_.reserve(6);
        d_.append("AF;IN;");
        d_.flush();
        d_.forget_plotter_state();
    }

private:
    struct Record {
        bool pen;
        int32_t x, y;
    };
    void write(int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
        if (sx != last_x_ || sy != last_y_ || d_.pen_number() != last_pen_) {
            last_pen_ = d_.pen_number();
            out_.push_back({true, 0, last_pen_});
            out_.push_back({false, sx, sy});
        }
        out_.push_back({false, ex, ey});
        last_x_ = ex, last_y_ = ey;
    }
    HpglDriver& d_;
    int32_t edge_, length_;
    int32_t cx_ = 0, cy_ = 0;
    std::vector<Record> out_;
    int32_t last_x_ = -20000000, last_y_ = -20000000, last_pen_ = -1;
};

// Random polylines and pen changes over three pages: the plotter gets the
// bytes of the panel-by-panel replay.
TEST_F(LongAxisTest, PlotsAsThePanelByPanelReplayDoes) {
    std::mt19937 rng(7);
    auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    StreamPlotter p(kFrame1000);
    // The reference draws through a driver of its own, on lpt1.
    write_file("model.cfg", "P1-P2 0 0 1000 2000 END");
    write_file("model.out", "");
    ScopedEnv lpt("TB_LPT1", (dir.path() / "model.out").string());
    ScopedEnv here("PATH", dir.path().string());
    test::DriverHarness mh(0);
    mh.settings.config_file = "model.cfg";
    HpglDriver md(mh.ctx());
    p.d.open_device();
    md.open_device();
    md.append("IN;");
    ReplayModel model(md, 0, 1000);
    for (int page = 0; page < 3; ++page) {
        p.h.desc.scaling_done = 0;
        p.d.set_scaling();
        for (int polyline = 0; polyline < 400; ++polyline) {
            const auto pen = static_cast<int16_t>(uniform(1, 3));
            p.d.select_pen(pen);
            md.select_pen(pen);
            // Lines up to the roll's end, many on the edges of frames.
            auto coordinate = [&] { return uniform(0, 3) == 0 ? -1000 * uniform(0, 40) : uniform(-40000, 1000); };
            int32_t x = coordinate();
            p.d.move_to(x, 700);
            model.move_to(x, 700);
            for (int k = uniform(1, 6); k > 0; --k) {
                x = uniform(0, 1) ? coordinate() : std::clamp(x + uniform(-2500, 2500), -40000, 1000);
                const int32_t y = uniform(600, 1400);
                p.d.draw_to(x, y);
                model.draw_to(x, y);
            }
        }
        p.d.end_page(page == 2 ? kEndPageLast : kEndPageMore);
        model.end_page();
    }
    p.d.close_device();
    md.close_device();
    const std::string out = read_file("hpgl01.out");
    EXPECT_GT(test::read_hpgl(out).frames, 100);
    EXPECT_TRUE(out == read_file("model.out")) << "the plotter's bytes differ from the replay's";
}

// OPTIMIZE on a roll: each frame draws the same segments in each pen as
// without it, and selects each of its pens once.
TEST_F(LongAxisTest, OptimizedFramesDrawTheSameSegments) {
    auto plot = [&](bool optimize) {
        ScratchDir sub;
        write_file("tb-hpgl.cfg", std::string("PAGE STREAM P1-P2 0 0 1000 2000 ") + (optimize ? "OPTIMIZE ON " : "") +
                                      "END");
        test::DriverHarness h(test::kFilePort);
        auto d = make_driver(2, h.ctx());
        d->open_device();
        d->set_scaling();
        std::mt19937 rng(5);
        auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
        for (int polyline = 0; polyline < 300; ++polyline) {
            d->select_pen(static_cast<int16_t>(uniform(1, 3)));
            int32_t x = uniform(-4000, 1000), y = uniform(600, 1400);
            d->move_to(x, y);
            for (int k = uniform(1, 4); k > 0; --k) {
                x = std::clamp(x + uniform(-700, 700), -4000, 1000);
                y = uniform(600, 1400);
                d->draw_to(x, y);
            }
        }
        d->end_page(kEndPageLast);
        d->close_device();
        return read_file("hpgl01.out");
    };
    const std::string plain = plot(false), optimized = plot(true);
    using Key = std::tuple<int, char, int32_t, int32_t, int32_t, int32_t>;
    auto segments = [](const std::string& out) {
        const test::HpglReading r = test::read_hpgl(out);
        EXPECT_EQ(r.error, "");
        std::map<int, std::set<Key>> frames;
        for (const test::DrawnLine& l : r.lines) {
            if (l.x1 == l.x2 && l.y1 == l.y2) continue;
            const bool swap = std::tie(l.x1, l.y1) > std::tie(l.x2, l.y2);
            frames[l.frame].insert(swap ? Key{l.page, l.pen, l.x2, l.y2, l.x1, l.y1}
                                        : Key{l.page, l.pen, l.x1, l.y1, l.x2, l.y2});
        }
        return frames;
    };
    const auto a = segments(plain), b = segments(optimized);
    EXPECT_EQ(a.size(), 5u);
    EXPECT_TRUE(a == b) << "the frames differ";
    // Frame by frame, each pen is selected once: "SP1" .. "SP3" and the
    // "SP0" that ends the frame.
    std::size_t selections = 0;
    for (std::size_t at = optimized.find(";SP"); at != std::string::npos; at = optimized.find(";SP", at + 1))
        ++selections;
    EXPECT_LE(selections, 5u * 4u);
    EXPECT_GT(plain.size(), optimized.size());
}

struct ScalingCase {
    int16_t orientation;
    double m11, m12, m21, m22, ox, oy, width, height;
    int32_t lx0, ly0, lx1, ly1;
    std::array<int16_t, 9> placements;  // for placements 1..9
};

TEST_F(LongAxisTest, ScalingRunsAlongTheRollFromItsStart) {
    const ScalingCase cases[] = {
        {0, -4, 0, 0, 4, 1000, 600, 1000250, 200, 1000, 600, -4000000, 1400, {1, 2, 3, 1, 2, 3, 1, 2, 3}},
        {1, 0, -4, -4, 0, 1000, 1400, 200, 1000250, 1000, 1400, -4000000, 600, {1, 1, 1, 4, 4, 4, 7, 7, 7}},
    };
    for (const ScalingCase& c : cases) {
        for (int16_t placement = 1; placement <= 9; ++placement) {
            SCOPED_TRACE(std::to_string(c.orientation) + " " + std::to_string(placement));
            ScratchDir sub;
            // P1 and P2 in any order: P1x becomes the larger x, P1y the smaller y.
            StreamPlotter p("PAGE STREAM P1-P2 0 2000 1000 0 END", c.orientation);
            p.h.settings.placement = placement;
            p.d.open_device();
            // Settled at open already: the engine takes job values from there.
            EXPECT_EQ(p.h.settings.placement, c.placements[static_cast<std::size_t>(placement - 1)]);
            EXPECT_EQ(p.d.p1p2(), (std::array<int32_t, 4>{1000, 600, 0, 1400}));
            p.d.set_scaling();
            const auto& s = p.h.desc;
            EXPECT_EQ(s.scaling_done, 1);
            EXPECT_EQ((std::array{s.M11, s.M12, s.M21, s.M22}), (std::array{c.m11, c.m12, c.m21, c.m22}));
            EXPECT_EQ((std::array{s.origin_x, s.origin_y, s.plot_width, s.plot_height}),
                      (std::array{c.ox, c.oy, c.width, c.height}));
            EXPECT_EQ((std::array{s.limit_x0, s.limit_y0, s.limit_x1, s.limit_y1}),
                      (std::array{c.lx0, c.ly0, c.lx1, c.ly1}));
            // A second call while scaling_done is set changes nothing, not even
            // the margins.
            p.h.desc.limit_x0 = 7;
            p.d.set_scaling();
            EXPECT_EQ(p.h.desc.limit_x0, 7);
            EXPECT_EQ(p.d.p1p2(), (std::array<int32_t, 4>{1000, 600, 0, 1400}));
            p.d.close_device();
        }
    }
}

}  // namespace
}  // namespace tb
