// The plot transform: fixed-point rows, fit and placement, clip window and
// offset correction, hatch unit, window tiling.
#include "engine_fixture.hpp"

#include <cmath>
#include <limits>

#include "engine/line.hpp"
#include "engine/transform.hpp"

namespace tb::engine::test {
namespace {

using Strings = std::vector<std::string>;

TEST(FixedPointRow, EntriesAndShiftKeepProductsBelow2To30) {
    FixedRow r = fixed_point_row(0.25, 0.0, 12.5, 10000);
    EXPECT_EQ(r.a, 65536);
    EXPECT_EQ(r.b, 0);
    EXPECT_EQ(r.shift, 18);
    EXPECT_EQ(r.offset, 13);  // halves away from zero
    EXPECT_EQ(fixed_point_row(0, 0, -2.5, 10).offset, -3);

    struct Case {
        double a, b, bound;
    } cases[] = {{0.25, 0, 10000}, {4, 0, 1000}, {0, -4, 1000}, {-2.1, 0.7, 4000},
                 {1e-3, 0.5, 2e9}, {12345.6, -0.5, 65536}, {0.75, 0.75, 1}, {-1, 1, 0}};
    for (const Case& c : cases) {
        FixedRow row = fixed_point_row(c.a, c.b, 0, c.bound);
        double limit = std::ldexp(1.0, 30);
        EXPECT_LT(std::abs(double(row.a)) * c.bound, limit) << c.a << " " << c.b << " " << c.bound;
        EXPECT_LT(std::abs(double(row.b)) * c.bound, limit) << c.a << " " << c.b << " " << c.bound;
        // The row reproduces the double one as closely as entries of about
        // 2^29 / bound allow.
        auto x = int32_t(c.bound), y = int32_t(c.bound / 2);
        int e_m = 0;
        std::frexp(c.bound, &e_m);
        double v = c.a * x + c.b * y;
        EXPECT_NEAR(row.apply(x, y), v, 1.0 + std::abs(v) * std::ldexp(1.0, e_m - 29))
            << c.a << " " << c.b << " " << c.bound;
    }
    // A zero row cannot be divided by its mantissa: it gives zero entries.
    FixedRow zero = fixed_point_row(0, 0, 7, 100);
    EXPECT_EQ(zero.a, 0);
    EXPECT_EQ(zero.apply(100, 100), 7);
}

TEST(FixedPointRow, ToDeviceShiftsArithmetically) {
    FixedRow r = fixed_point_row(-4, 0, 0, 1000);
    EXPECT_EQ(r.apply(1, 0), -4);
    FixedRow q = fixed_point_row(0.3, 0, 0, 1000);
    EXPECT_EQ(q.apply(-1, 0), -1);  // -0.3 rounds down
    EXPECT_EQ(q.apply(1, 0), 0);
}

TEST(Clipper, FarCoordinatesDoNotOverflow) {
    Box c{0, 0, 1000, 1000};
    int32_t x1 = std::numeric_limits<int32_t>::min(), y1 = std::numeric_limits<int32_t>::min();
    int32_t x2 = std::numeric_limits<int32_t>::max(), y2 = std::numeric_limits<int32_t>::max();
    ASSERT_TRUE(clip_segment(c, x1, y1, x2, y2));
    EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{0, 0, 1000, 1000}));

    int32_t a = -2000000000, b = 500, d = 2000000000, e = 501;
    ASSERT_TRUE(clip_segment(c, a, b, d, e));
    // At x = 0 the quotient is exactly one half: it rounds away from zero.
    EXPECT_EQ((std::array{a, b, d, e}), (std::array{0, 501, 1000, 501}));

    int32_t p = 2000, q = 0, r = 3000, s = 5000;
    EXPECT_FALSE(clip_segment(c, p, q, r, s));
}

TEST(Clipper, MovedEndsRoundHalvesAwayFromZero) {
    Box c{0, 0, 100, 100};
    // From (-1, 0) to (1, 1): at x = 0, y = 0.5 rounds to 1.
    int32_t x1 = -1, y1 = 0, x2 = 1, y2 = 1;
    ASSERT_TRUE(clip_segment(c, x1, y1, x2, y2));
    EXPECT_EQ((std::array{x1, y1}), (std::array{0, 1}));
    // From (-1, 2) to (1, 1): the step -0.5 is rounded, to -1, not the point.
    int32_t a = -1, b = 2, d = 1, e = 1;
    ASSERT_TRUE(clip_segment(c, a, b, d, e));
    EXPECT_EQ((std::array{a, b}), (std::array{0, 1}));
}

std::string fitted_header(int placement) { return header({1, 0, 0, 0, 1, 0, 0, placement}); }

TEST_F(EngineTest, FitKeepsTheAspectRatioAndPlacesTheWindow) {
    upright = Geometry{1, 0, 0, 1, 0, 0, 2000, 2000, 0, 0, 2000, 2000, 100};
    std::string body = "1 4 0 0 4000 0\n";
    for (auto [placement, y] : {std::pair{5, 500}, {6, 1000}, {4, 0}}) {
        log.clear();
        ASSERT_EQ(plot(fitted_header(placement) + page(1, body, 4000, 2000, 1)), 0);
        EXPECT_EQ(calls_matching("move_to"), Strings{"move_to 0 " + std::to_string(y)}) << placement;
        EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 2000 " + std::to_string(y)}) << placement;
    }
}

TEST_F(EngineTest, PlacementNinePutsTheFarCornerOnThePageCorner) {
    ASSERT_EQ(plot(header({1, 0, 0, 0, 1, 100, 0, 9}) + page(1, "1 4 0 0 1000 500\n", 1000, 500, 1)), 0);
    EXPECT_EQ(calls_matching("move_to"), Strings{"move_to 1970 1600"});
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 2970 2100"});
}

TEST_F(EngineTest, PlacementsRunColumnByColumn) {
    // A 970 x 100 plot at scale 1 on the 2970 x 2100 page: its first corner.
    const Strings want[10] = {{},
                              {"move_to 0 0"},    {"move_to 0 1000"},    {"move_to 0 2000"},
                              {"move_to 1000 0"}, {"move_to 1000 1000"}, {"move_to 1000 2000"},
                              {"move_to 2000 0"}, {"move_to 2000 1000"}, {"move_to 2000 2000"}};
    for (int p = 1; p <= 9; ++p) {
        log.clear();
        ASSERT_EQ(plot(header({1, 0, 0, 0, 1, 100, 0, p}) + page(1, "1 4 0 0 1 0\n", 970, 100, 1)), 0);
        EXPECT_EQ(calls_matching("move_to"), want[p]) << "placement " << p;
    }
}

TEST_F(EngineTest, EmptyPlotSizeUsesTheWholePage) {
    ASSERT_EQ(plot(fitted_header(5) + page(1, "1 4 0 0 2970 2100\n", 0, 0, 1)), 0);
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 2970 2100"});
    EXPECT_EQ(engine().xf.window, (Box{0, 0, 2970, 2100}));
}

TEST_F(EngineTest, OffsetCorrectionKeepsTheClipWindowInsideTheLimits) {
    // 3 device units per plot unit with the origin at 1.6: plot x 333 would
    // land on 1001, one beyond the limit, so every x moves back by one.
    upright = Geometry{3, 0, 0, 3, 1.6, 0, 333, 333, 0, 0, 1000, 1000, 100};
    ASSERT_EQ(plot(header({1, 0, 0, 0, 1, 100, 0, 1}) + page(1, "1 4 0 0 400 0\n", 400, 400, 1)), 0);
    EXPECT_EQ(engine().draw.clip, (Box{0, 0, 333, 333}));
    EXPECT_EQ(calls_matching("move_to"), Strings{"move_to 1 0"});
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 1000 0"});
    EXPECT_EQ(engine().draw.device_clip, (Box{1, 0, 1000, 999}));
}

TEST_F(EngineTest, BackwardAxisLimitsAndHatchUnit) {
    // Like an HP-GL plotter with P2 = (10000, 8000): plot y runs down while
    // plotter y runs up.
    upright = hpgl_like(10000, 8000);
    ASSERT_EQ(plot(header({1, 0, 0, 0, 1, 100, 0, 1}) + page(1, "1 4 0 0 2500 2000\n", 5000, 3000, 1)), 0);
    EXPECT_EQ(calls_matching("move_to"), Strings{"move_to 0 8000"});
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 10000 0"});
    EXPECT_EQ(engine().draw.device_clip, (Box{0, 0, 10000, 8000}));
    // 300 plotter units are 75 plot units each way: 106.07 / 14.142.
    EXPECT_NEAR(engine().xf.hatch_unit, 7.5, 1e-3);
    EXPECT_EQ(engine().xf.dash_period, 75);
}

TEST_F(EngineTest, TinyHatchSpacingGivesTheSmallestHatchUnit) {
    upright.hatch = 1;
    ASSERT_EQ(plot(header({1, 0, 0, 0, 1, 100, 0, 1}) + page(1, "", 1000, 1000, 1)), 0);
    EXPECT_EQ(engine().xf.hatch_unit, 1.0);
    EXPECT_EQ(engine().xf.dash_period, 10);
}

TEST_F(EngineTest, RotationTurnsThePlacement) {
    // Placement 1 (top left of the plot) turned with the plot becomes 7.
    ASSERT_EQ(plot(header({1, 0, 0, 0, 1, 100, 1, 1}) + page(1, "1 4 0 0 100 0\n", 1000, 500, 1)), 0);
    EXPECT_EQ(engine().job.placement, 7);
    EXPECT_EQ(engine().desc.orientation, 1);
    // The turned device maps plot (u, v) to (v, u); placement 7 puts the
    // window at the right of a 2100 x 2970 plotting area: u starts at 1100.
    EXPECT_EQ(calls_matching("move_to"), Strings{"move_to 0 1100"});
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 0 1200"});
}

// Tiles of 2000 x 1000 (+50 of overlap) on a device exactly one tile large.
class TilingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        upright = Geometry{1, 0, 0, 1, 0, 0, 2050, 1050, 0, 0, 2050, 1050, 100};
    }
};

TEST_F(TilingTest, AllWindowsInTurnWithCaptionsAndCutLines) {
    ASSERT_EQ(plot(header({1, 0, 0, 0, 1, 0, 0, 1, 2000, 1000}) + page(1, "1 4 0 0 4000 3000\n", 4000, 3000, 1)), 0);
    EXPECT_EQ(engine().job.copies, 6);
    Strings texts;
    for (const auto& l : render_log)
        if (l.rfind("text ", 0) == 0) texts.push_back(l);
    EXPECT_EQ(texts, (Strings{"text 0 1000 Window 1 1 of 2 3", "text 2000 1000 Window 2 1 of 2 3",
                              "text 0 2000 Window 1 2 of 2 3", "text 2000 2000 Window 2 2 of 2 3",
                              "text 0 3000 Window 1 3 of 2 3", "text 2000 3000 Window 2 3 of 2 3"}));
    EXPECT_EQ(render_log.front(), "text_attributes 50 33 0 0 0 0");
    EXPECT_EQ(calls_matching("end_page"),
              (Strings{"end_page 3", "end_page 3", "end_page 3", "end_page 3", "end_page 3", "end_page 4"}));

    // Window 1 1: pen 3, the cut line to the right neighbour, the one to the
    // lower neighbour, then the page's own line.
    auto first = std::find(log.begin(), log.end(), "set_scaling");
    EXPECT_EQ(Strings(first, first + 6), (Strings{"set_scaling", "select_pen 3", "move_to 2000 0", "draw_to 2000 1050",
                                                  "move_to 0 1000", "draw_to 2050 1000"}));
    // Window 2 3 has no neighbour to mark: straight to the page's line,
    // clipped where it enters the window at y = 2000.
    auto last = std::find(log.rbegin(), log.rend(), "set_scaling").base() - 1;
    EXPECT_EQ(Strings(last, last + 4),
              (Strings{"set_scaling", "select_pen 3", "move_to 667 0", "draw_to 2000 1000"}));
}

TEST_F(TilingTest, OneWindowIsPlacedLikeTheFirst) {
    upright = Geometry{1, 0, 0, 1, 0, 0, 3000, 2000, 0, 0, 3000, 2000, 100};
    std::string body = "11 1 2\n1 4 2000 0 4000 1000\n";
    ASSERT_EQ(plot(header({1, 0, 0, 0, 1, 100, 0, 9, 2000, 1000, 2, 1}) + page(1, body, 4000, 3000, 1)), 0);
    EXPECT_EQ(engine().job.window_mode, kOneWindow);
    EXPECT_EQ(engine().job.copies, 1);
    EXPECT_EQ(calls_matching("draw_to").back(), "draw_to 2950 1950");
    EXPECT_EQ(calls_matching("move_to").back(), "move_to 950 950");
    EXPECT_EQ(calls_matching("end_page"), Strings{"end_page 4"});
}

}  // namespace
}  // namespace tb::engine::test
