// The pen path of the pen plotters: the order OPTIMIZE gives each page's
// strokes, what it keeps of them, the held strokes' work file, the
// statistics and the plot time, VS and FS per pen, and the device-file
// words that ask for all this.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "device_test_support.hpp"
#include "devices/driver_factory.hpp"
#include "devices/hpgl/hpgl_driver.hpp"
#include "devices/pen_path/pen_path_driver.hpp"
#include "devices/pen_path/stroke_order.hpp"
#include "devices/plotter_extras.hpp"
#include "support/decoders/hpgl.hpp"

namespace tb {
namespace {

using test::DriverHarness;
using test::read_file;
using test::ScopedEnv;
using test::ScratchDir;
using test::write_file;

constexpr int kFilePort = 5;

// ---- device-file words -------------------------------------------------------

TEST(PlotterExtras, WordsAndTheirRanges) {
    const PlotterExtras x = parse_plotter_extras(
        "PENS 8 optimize on\nSPEED 38.1 ACCELERATION 250 PEN-CHANGE 1.5\n"
        "PEN 2 SPEED 10 FORCE 24\nPEN 3 FORCE 40\nPEN-MAP 1 2 SPEEDY 3\nEND\nOPTIMIZE OFF",
        true);
    EXPECT_EQ(x.error, "");
    EXPECT_TRUE(x.optimize);  // reading stopped at END
    EXPECT_EQ(x.speed, 38.1);
    EXPECT_EQ(x.acceleration, 250);
    EXPECT_EQ(x.pen_change, 1.5);
    EXPECT_TRUE(x.times_plots());
    EXPECT_EQ(x.pens[2].speed, 10);
    EXPECT_EQ(x.pens[2].force, 24);
    EXPECT_FALSE(x.pens[3].speed);
    EXPECT_EQ(x.pens[3].force, 40);
    // The plotter's SPEED on the line after a PEN line is not that pen's.
    const PlotterExtras after_pen = parse_plotter_extras("PEN 1 FORCE 50\nSPEED 38\nPEN 2\nFORCE 9", true);
    EXPECT_EQ(after_pen.speed, 38);
    EXPECT_FALSE(after_pen.pens[1].speed);
    EXPECT_EQ(after_pen.pens[1].force, 50);
    EXPECT_FALSE(after_pen.pens[2].force);
    // Without the per-pen words (CalComp, ZETA) PEN is someone else's.
    EXPECT_FALSE(parse_plotter_extras("PEN 2 SPEED 10", false).pens[2].speed);
    EXPECT_FALSE(parse_plotter_extras("OPTIMIZE OFF", false).optimize);

    const std::pair<const char*, const char*> bad[] = {
        {"SPEED 200", "line 1: SPEED 200 is outside 0.1 to 128"},
        {"\nACCELERATION 0", "line 2: ACCELERATION 0 is outside 1 to 10000"},
        {"PEN-CHANGE -1", "line 1: PEN-CHANGE -1 is outside 0 to 60"},
        {"PEN 9 SPEED 10", "line 1: PEN 9 is outside 1 to 8"},
        {"PEN 1 SPEED\n0.01", "line 2: PEN SPEED 0.01 is outside 0.1 to 128"},
        {"PEN 1 FORCE 500", "line 1: PEN FORCE 500 is outside 1 to 200"},
        {"\n\nOPTIMIZE YES", "line 3: OPTIMIZE takes ON or OFF"},
    };
    for (const auto& [text, error] : bad) {
        const PlotterExtras e = parse_plotter_extras(text, true);
        EXPECT_EQ(e.error, error) << text;
        EXPECT_FALSE(e.speed || e.optimize) << text;
    }
}

TEST(PlotterExtras, ABadValueRefusesThePlotNamingFileAndLine) {
    ScratchDir dir;
    ScopedEnv path("PATH", std::nullopt);
    write_file("tb-hpgl.cfg", "P1-P2 0 0 10000 8000\nPEN 4 SPEED 300\nEND\n");
    DriverHarness h(kFilePort, "k");
    auto d = make_driver(2, h.ctx());
    test::expect_exit_2([&] { d->open_device(); });
    EXPECT_EQ(h.console.output(),
              "Error in configuration file tb-hpgl.cfg\nline 2: PEN SPEED 300 is outside 0.1 to 128.\n"
              "Plot aborted.\n\nPress any key to continue....\n");
}

// ZETA has no settings of its own in a file: one the plotter table names is
// read for these words alone; without one nothing is read.
TEST(PlotterExtras, AZetaPlotterReadsTheFileItsTableNames) {
    ScratchDir dir;
    ScopedEnv path("PATH", std::nullopt);
    write_file("zeta.cfg", "OPTIMIZE ON\n");
    write_file("bad.cfg", "remarks\nPEN-CHANGE 99\n");
    {
        DriverHarness h(kFilePort);
        h.settings.paper_code = 3;
        h.settings.config_file = "zeta.cfg";
        auto d = make_driver(4, h.ctx());
        d->open_device();
        EXPECT_TRUE(dynamic_cast<PenPathDriver&>(*d).optimizing());
        d->close_device();
    }
    {
        DriverHarness h(kFilePort);
        h.settings.paper_code = 3;
        auto d = make_driver(4, h.ctx());
        d->open_device();
        EXPECT_FALSE(dynamic_cast<PenPathDriver&>(*d).optimizing());
        d->close_device();
    }
    DriverHarness h(kFilePort);
    h.settings.paper_code = 3;
    h.settings.config_file = "bad.cfg";
    auto d = make_driver(4, h.ctx());
    test::expect_exit_2([&] { d->open_device(); });
    EXPECT_EQ(h.console.output(),
              "Error in configuration file bad.cfg\nline 2: PEN-CHANGE 99 is outside 0 to 60.\nPlot aborted\n");
}

// ---- VS and FS -------------------------------------------------------------------

TEST(PenMotion, SpeedAndForceGoWithThePenSelectionWhenTheyChange) {
    ScratchDir dir;
    ScopedEnv path("PATH", std::nullopt);
    write_file("tb-hpgl.cfg", "PENS 8 P1-P2 0 0 10000 8000 PEN 1 SPEED 15.5 FORCE 20 PEN 2 SPEED 15.5 "
                              "PEN 3 SPEED 40 PAGE AUTOFEED END");
    DriverHarness h(kFilePort);
    HpglDriver d(h.ctx());
    d.open_device();
    d.set_scaling();
    for (int16_t pen : {1, 2, 3, 4, 1}) {
        d.select_pen(pen);
        d.move_to(100 * pen, 100);
        d.draw_to(100 * pen, 200);
    }
    d.end_page(kEndPageMore);
    d.select_pen(1);
    d.move_to(0, 0);
    d.draw_to(10, 10);
    d.end_page(kEndPageLast);
    d.close_device();
    const std::string out = read_file("hpgl01.out");
    EXPECT_NE(out.find("PU;SP1;VS15.5;FS20;PA;PD100,200"), std::string::npos) << out;
    // The same speed: not again; no force of its own: the plotter's default, not pen 1's.
    EXPECT_NE(out.find("PU;SP2;FS;PA;PD200,200"), std::string::npos) << out;
    EXPECT_NE(out.find("PU;SP3;VS40;PA;PD"), std::string::npos) << out;
    EXPECT_NE(out.find("PU;SP4;VS;PA;PD"), std::string::npos) << out;  // no speed: not pen 3's
    EXPECT_NE(out.find("PU;SP1;VS15.5;FS20;PA;PD100,200"), std::string::npos) << out;
    const test::HpglReading r = test::read_hpgl(out);
    EXPECT_EQ(r.error, "");
    // After the page end the plotter's state is sent afresh.
    EXPECT_EQ(r.motions, (std::vector<std::string>{"VS15.5", "FS20", "FS", "VS40", "VS", "VS15.5", "FS20", "VS15.5",
                                                   "FS20"}));
}

TEST(PenMotion, WithoutTheWordsNothingMoreIsSent) {
    ScratchDir dir;
    ScopedEnv path("PATH", std::nullopt);
    write_file("tb-hpgl.cfg", "PENS 8 P1-P2 0 0 10000 8000 SPEED 38 PAGE AUTOFEED END");
    DriverHarness h(kFilePort);
    HpglDriver d(h.ctx());
    d.open_device();
    d.set_scaling();
    d.select_pen(1);
    d.move_to(0, 0);
    d.draw_to(10, 10);
    d.end_page(kEndPageLast);
    d.close_device();
    EXPECT_EQ(read_file("hpgl01.out"), test::kHpglPrefix + "PU0,0PU;SP1;PA;PD10,10PU;SP0;AF;\x1b.Z");
}

// ---- the order of strokes --------------------------------------------------------

// Records the calls it is given; its device file asks for OPTIMIZE.
class Recorder : public DeviceDriver {
public:
    Recorder(DeviceContext ctx, std::vector<std::string>& calls, int32_t frame_length = 0, bool optimize = true)
        : DeviceDriver(ctx), calls_(calls), frame_length_(frame_length) {
        extras_.optimize = optimize;
    }
    void open_device() override {}
    void set_scaling() override {
        ctx_.desc.M11 = 4;
        ctx_.desc.M22 = -4;
        ctx_.desc.scaling_done = 1;
    }
    void move_to(int32_t x, int32_t y) override { calls_.push_back("m" + std::to_string(x) + "," + std::to_string(y)); }
    void draw_to(int32_t x, int32_t y) override { calls_.push_back("d" + std::to_string(x) + "," + std::to_string(y)); }
    void select_pen(int16_t p) override { calls_.push_back("p" + std::to_string(p)); }
    void end_page(int16_t k) override { calls_.push_back("e" + std::to_string(k)); }
    void close_device() override {}
    const PlotterExtras* plotter_extras() const override { return &extras_; }
    int32_t frame_of(int32_t x, int32_t) const override { return frame_length_ && x < 0 ? (-x - 1) / frame_length_ + 1 : 0; }

private:
    std::vector<std::string>& calls_;
    PlotterExtras extras_;
    int32_t frame_length_;
};

struct PathRig {
    explicit PathRig(int32_t frame_length = 0, bool optimize = true)
        : d(std::make_unique<Recorder>(h.ctx(), calls, frame_length, optimize), h.ctx()) {
        d.open_device();
        d.set_scaling();
    }
    void line(std::initializer_list<std::pair<int32_t, int32_t>> points) {
        auto p = points.begin();
        d.move_to(p->first, p->second);
        for (++p; p != points.end(); ++p) d.draw_to(p->first, p->second);
    }
    DriverHarness h{kFilePort};
    std::vector<std::string> calls;
    PenPathDriver d;
};

TEST(PenPath, GroupsPensJoinsStrokesAndKeepsDots) {
    PathRig r;
    r.d.select_pen(1);
    r.line({{0, 0}, {10, 0}});
    r.d.select_pen(2);
    r.line({{100, 0}, {90, 0}});
    r.d.select_pen(1);
    r.line({{10, 0}, {20, 0}});             // starts where the first ends
    r.line({{50, 50}, {50, 50}});           // a dot
    r.line({{30, 0}, {30, 0}, {40, 0}, {40, 0}});  // chords of no length in a run
    r.d.end_page(kEndPageLast);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"p1", "m0,0", "d10,0", "d20,0", "m30,0", "d40,0", "m50,50",
                                                 "d50,50", "p2", "m90,0", "d100,0", "e4"}));
    const PageStatistics& s = r.d.statistics().pages().at(0);
    EXPECT_EQ(s.pen_changes, 2u);
    EXPECT_EQ(s.segments, 5u);
}

TEST(PenPath, WithoutOptimizeEveryCallGoesOnAsItCame) {
    PathRig r(0, false);
    EXPECT_FALSE(r.d.optimizing());
    r.d.select_pen(2);
    r.line({{100, 0}, {90, 0}, {90, 0}});
    r.d.select_pen(1);
    r.line({{0, 0}, {10, 0}});
    r.d.end_page(kEndPageLast);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"p2", "m100,0", "d90,0", "d90,0", "p1", "m0,0", "d10,0", "e4"}));
}

// A stroke over two frames of a roll keeps its direction: each frame's cut
// is reckoned from its start. Each frame's strokes are grouped.
TEST(PenPath, StrokesOverTwoFramesKeepTheirDirection) {
    PathRig r(1000);
    r.d.select_pen(1);
    r.line({{-1500, 0}, {-1600, 0}});  // frame 2
    r.line({{-200, 0}, {-300, 0}});    // frame 1
    r.line({{900, 0}, {-100, 0}});     // frame 0 into frame 1: its end is nearer, yet it keeps its direction
    r.line({{-990, 0}, {-950, 0}});    // frame 1, drawn backwards
    r.d.end_page(kEndPageLast);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"p1", "m900,0", "d-100,0", "m-200,0", "d-300,0", "m-950,0",
                                                 "d-990,0", "m-1500,0", "d-1600,0", "e4"}));
}

TEST(StrokeOrder, NearestFirstWithReversal) {
    // Three strokes along a line, the middle one drawn backwards.
    const std::vector<Stroke> strokes = {
        {0, 2, 1, 0, {200, 0}, {300, 0}},
        {2, 2, 1, 0, {0, 0}, {100, 0}},
        {4, 2, 1, 0, {190, 0}, {110, 0}},
    };
    const std::vector<OrderedStroke> order = order_strokes(strokes, {0, 0});
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(std::tie(order[0].index, order[0].reversed), std::make_tuple(1u, false));
    EXPECT_EQ(std::tie(order[1].index, order[1].reversed), std::make_tuple(2u, true));
    EXPECT_EQ(std::tie(order[2].index, order[2].reversed), std::make_tuple(0u, false));
}

// ---- the held strokes' work file ---------------------------------------------------

TEST(StrokeStore, PointsBeyondTheBudgetGoToAPrivateWorkFile) {
    ScratchDir dir;
    StrokeStore store(64);  // 8 points in memory
    std::vector<std::vector<PathPoint>> want;
    for (int s = 0; s < 30; ++s) {
        store.begin(static_cast<int16_t>(s % 3), 0, {s, 0});
        want.push_back({{s, 0}});
        for (int k = 1; k <= s % 7 + 1; ++k) {
            ASSERT_TRUE(store.add({s, k}));
            want.back().push_back({s, k});
        }
    }
    ASSERT_TRUE(store.finish());
    EXPECT_TRUE(store.spilled());
    EXPECT_TRUE(std::filesystem::is_empty("."));  // the work file has no name
    ASSERT_EQ(store.strokes().size(), want.size());
    std::vector<PathPoint> got;
    for (std::size_t s = 0; s < want.size(); ++s) {
        ASSERT_TRUE(store.points(store.strokes()[s], got));
        EXPECT_TRUE(got == want[s]) << s;
    }
}

// ---- whole plots on the HP-GL driver ------------------------------------------------

// Random polylines over two pages, the pens mixed, some dots and chords of
// no length. Pen-down segments per pen and page, as undirected segments,
// with dots that lie on no other segment of theirs.
using SegmentSet = std::set<std::tuple<int, char, int32_t, int32_t, int32_t, int32_t>>;

SegmentSet segments_of(const test::HpglReading& r) {
    std::set<std::tuple<int, char, int32_t, int32_t>> ends;
    SegmentSet out;
    for (const test::DrawnLine& l : r.lines) {
        if (l.x1 == l.x2 && l.y1 == l.y2) continue;
        ends.insert({l.page, l.pen, l.x1, l.y1});
        ends.insert({l.page, l.pen, l.x2, l.y2});
        const bool swap = std::tie(l.x1, l.y1) > std::tie(l.x2, l.y2);
        out.insert(swap ? std::make_tuple(l.page, l.pen, l.x2, l.y2, l.x1, l.y1)
                        : std::make_tuple(l.page, l.pen, l.x1, l.y1, l.x2, l.y2));
    }
    for (const test::DrawnLine& l : r.lines)
        if (l.x1 == l.x2 && l.y1 == l.y2 && !ends.count({l.page, l.pen, l.x1, l.y1}))
            out.insert({l.page, l.pen, l.x1, l.y1, l.x1, l.y1});
    return out;
}

struct Plotted {
    std::string out;
    std::vector<PageStatistics> pages;
};

Plotted plot_random(bool optimize) {
    ScratchDir dir;
    ScopedEnv path("PATH", std::nullopt);
    write_file("tb-hpgl.cfg", std::string("PENS 8 P1-P2 0 0 40000 30000 PAGE AUTOFEED ") +
                                  (optimize ? "OPTIMIZE ON " : "") + "END");
    DriverHarness h(kFilePort);
    auto d = make_driver(2, h.ctx());
    d->open_device();
    std::mt19937 rng(11);
    auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int page = 0; page < 2; ++page) {
        h.desc.scaling_done = 0;
        d->set_scaling();
        int16_t pen = -1;
        for (int k = 0; k < 3000; ++k) {
            const auto p = static_cast<int16_t>(uniform(1, 4));
            if (p != pen) d->select_pen(pen = p);
            int32_t x = uniform(0, 40000), y = uniform(0, 30000);
            d->move_to(x, y);
            const int kind = uniform(0, 9);
            if (kind == 0) {
                d->draw_to(x, y);  // a dot
                continue;
            }
            for (int n = uniform(1, 8); n > 0; --n) {
                if (uniform(0, 5) != 0) {
                    x = std::clamp(x + uniform(-300, 300), 0, 40000);
                    y = std::clamp(y + uniform(-300, 300), 0, 30000);
                }
                d->draw_to(x, y);
            }
        }
        d->end_page(page == 1 ? kEndPageLast : kEndPageMore);
    }
    d->close_device();
    return {read_file("hpgl01.out"), dynamic_cast<PenPathDriver&>(*d).statistics().pages()};
}

TEST(PenPath, OptimizedPlotsDrawTheSameSegmentsWithLessTravelAndOnePenChangeAPen) {
    const Plotted plain = plot_random(false), optimized = plot_random(true);
    const test::HpglReading a = test::read_hpgl(plain.out), b = test::read_hpgl(optimized.out);
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    EXPECT_EQ(b.pages, 2);
    EXPECT_TRUE(segments_of(a) == segments_of(b)) << "the drawings differ";
    ASSERT_EQ(optimized.pages.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(optimized.pages[p].pen_changes, 4u);
        EXPECT_GT(plain.pages[p].pen_changes, 1000u);
        EXPECT_LT(optimized.pages[p].pen_up_m, 0.5 * plain.pages[p].pen_up_m);
        EXPECT_NEAR(optimized.pages[p].pen_down_m, plain.pages[p].pen_down_m, 1e-6);
        EXPECT_LE(optimized.pages[p].segments, plain.pages[p].segments);
    }
    // Each page selects each pen once: SP1..SP4 and SP0 at its end.
    std::size_t selections = 0;
    for (std::size_t at = optimized.out.find(";SP"); at != std::string::npos; at = optimized.out.find(";SP", at + 1))
        ++selections;
    EXPECT_EQ(selections, 10u);
}

// ---- statistics and plot time ------------------------------------------------------

TEST(PlotTime, TrapezoidalMovesAgainstHandWorkedValues) {
    // v = 10 cm/s, a = 100 cm/s^2: speed is reached after 0.1 s and 0.5 cm.
    EXPECT_DOUBLE_EQ(move_seconds(10, 10, 100), 1.1);      // 1 cm each way, 8 cm at speed
    EXPECT_DOUBLE_EQ(move_seconds(1, 10, 100), 0.2);       // exactly reaches the speed
    EXPECT_DOUBLE_EQ(move_seconds(0.25, 10, 100), 0.1);    // a triangle: 2 * sqrt(0.25 / 100)
    EXPECT_DOUBLE_EQ(move_seconds(0, 10, 100), 0);
}

TEST(PlotTime, APageOfTwoPensCountedAndTimed) {
    PlotterExtras x;
    x.speed = 10;
    x.acceleration = 100;
    x.pen_change = 2;
    x.pens[2].speed = 5;
    PlotStatistics s;
    s.start(0.001, PlotTimeModel::from(x));  // a device unit is 1 mm
    s.start_page();
    s.move_to(0, 100);             // 10 cm pen up: 1.1 s
    s.draw_to(0, 200, 1, 1);       // pen change 2 s, drop, 10 cm down...
    s.draw_to(0, 300, 1, 1);       // ...and 10 more as one run: 20 cm at 10: 2.1 s, lift
    s.move_to(0, 300);             // standing still: nothing
    s.draw_to(0, 310, 3, 2);       // pen 2 (carousel) at 5 cm/s: change 2 s, drop, 1 cm: 0.25 s, lift
    s.end_page();
    const PageStatistics& p = s.pages().at(0);
    EXPECT_DOUBLE_EQ(p.pen_up_m, 0.1);
    EXPECT_DOUBLE_EQ(p.pen_down_m, 0.21);
    EXPECT_EQ(p.pen_changes, 2u);
    EXPECT_EQ(p.segments, 3u);
    ASSERT_TRUE(p.seconds);
    // 1 cm at 5 cm/s with 100 cm/s^2: 0.05 s and 0.125 cm each to reach the
    // speed and to brake, 0.75 cm at speed in 0.15 s: 0.25 s.
    const double want = 1.1 + 2 + kPenLiftSeconds + 2.1 + kPenLiftSeconds + 2 + kPenLiftSeconds + 0.25 +
                        kPenLiftSeconds;
    EXPECT_NEAR(*p.seconds, want, 1e-9);
    // Without all three values no time is estimated.
    PlotterExtras partial;
    partial.speed = 10;
    EXPECT_FALSE(PlotTimeModel::from(partial));
}

}  // namespace
}  // namespace tb
