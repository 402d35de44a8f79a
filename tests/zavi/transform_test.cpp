#include <gtest/gtest.h>

#include <cmath>

#include "zavi/placement_transform.hpp"

using namespace tb::zavi;

namespace {

// (0,0)-(1000,500) onto the box (2000,3000)-(3000,3500).
void place_box(PlacementTransform& t) {
    t.place(0, 0, 1000, 500, 1000, {2000, 3000}, {2000, 3500}, {3000, 3500});
}

TEST(ZaviPlacementTransform, LevelZeroIsTheIdentity) {
    PlacementTransform t;
    EXPECT_EQ(t.level(), 0);
    EXPECT_EQ(t.map(123, -45), (PlotPoint{123, -45}));
    EXPECT_EQ(t.map(INT32_MIN, INT32_MAX), (PlotPoint{INT32_MIN, INT32_MAX}));
}

TEST(ZaviPlacementTransform, PlacesTheSourceRectangleOntoTheTarget) {
    PlacementTransform t;
    place_box(t);
    EXPECT_EQ(t.level(), 1);
    EXPECT_EQ(t.map(0, 0), (PlotPoint{2000, 3000}));
    EXPECT_EQ(t.map(1000, 500), (PlotPoint{3000, 3500}));
    EXPECT_EQ(t.map(500, 250), (PlotPoint{2500, 3250}));
    EXPECT_EQ(t.map(0, 500), (PlotPoint{2000, 3500}));
    // The fixed-point form of this map: coefficient 2^20 with shift 20.
    EXPECT_EQ(t.fixed().x.a, 1 << 20);
    EXPECT_EQ(t.fixed().x.b, 0);
    EXPECT_EQ(t.fixed().x.shift, 20);
    EXPECT_EQ(t.fixed().x.t, 2000);
}

TEST(ZaviPlacementTransform, NestedPlacementsComposeAndEndRestoresTheOuterOne) {
    PlacementTransform t;
    place_box(t);
    // Inner drawing (0,0)-(100,100) into the outer box (100,100)-(300,300).
    t.place(0, 0, 100, 100, 100, {100, 100}, {100, 300}, {300, 300});
    EXPECT_EQ(t.level(), 2);
    // The inner origin lands where the outer transform maps the inner P1.
    EXPECT_EQ(t.map(0, 0), (PlotPoint{2100, 3100}));
    EXPECT_EQ(t.map(100, 100), (PlotPoint{2300, 3300}));
    EXPECT_EQ(t.map(50, 0), (PlotPoint{2200, 3100}));
    t.end();
    EXPECT_EQ(t.level(), 1);
    EXPECT_EQ(t.map(500, 250), (PlotPoint{2500, 3250}));
    t.end();
    EXPECT_EQ(t.map(500, 250), (PlotPoint{500, 250}));
    t.end();  // an end without a start stays at level 0
    EXPECT_EQ(t.level(), 0);
}

TEST(ZaviPlacementTransform, MirroredAndRotatedPlacementsMapTheCornersExactly) {
    PlacementTransform t;
    // Mirrored in x: (0,0) -> (3000,3000), (1000,500) -> (2000,3500).
    t.place(0, 0, 1000, 500, 1000, {3000, 3000}, {3000, 3500}, {2000, 3500});
    EXPECT_LT(t.fixed().x.a, 0);
    EXPECT_EQ(t.map(0, 0), (PlotPoint{3000, 3000}));
    EXPECT_EQ(t.map(1000, 500), (PlotPoint{2000, 3500}));
    EXPECT_EQ(t.map(1000, 0), (PlotPoint{2000, 3000}));
    t.end();
    // Turned by 90 degrees: x of the source runs down, y runs to the left.
    t.place(0, 0, 100, 100, 100, {500, 0}, {400, 0}, {400, 100});
    EXPECT_EQ(t.map(0, 0), (PlotPoint{500, 0}));
    EXPECT_EQ(t.map(100, 0), (PlotPoint{500, 100}));
    EXPECT_EQ(t.map(0, 100), (PlotPoint{400, 0}));
}

TEST(ZaviPlacementTransform, ShiftedCoordinatesStayWithinThirtyTwoBitsUpToTheBound) {
    // A large bound with a scale of 3: coefficients as large as possible
    // while |a X| stays below 2^30.
    PlacementTransform t;
    const int32_t bound = 300000;
    t.place(0, 0, bound, bound, bound, {0, 0}, {0, 3 * bound}, {3 * bound, 3 * bound});
    const FixedRow& r = t.fixed().x;
    EXPECT_LT(std::fabs(static_cast<double>(r.a) * bound), std::ldexp(1.0, 30));
    EXPECT_GE(std::fabs(static_cast<double>(r.a) * bound), std::ldexp(1.0, 28));
    EXPECT_EQ(t.map(bound, bound), (PlotPoint{3 * bound, 3 * bound}));
    EXPECT_EQ(t.map(-bound, 7), (PlotPoint{-3 * bound, 21}));
}

TEST(ZaviPlacementTransform, MirrorInsideAMirrorComposesToAnUnmirroredMap) {
    PlacementTransform t;
    // Outer: X = 3000 - x, Y = 3000 + y.
    t.place(0, 0, 1000, 500, 1000, {3000, 3000}, {3000, 3500}, {2000, 3500});
    // Inner, mirrored again inside the outer drawing: x' = 300 - 2x, y' = 100 + 2y.
    t.place(0, 0, 100, 100, 100, {300, 100}, {300, 300}, {100, 300});
    EXPECT_GT(t.fixed().x.a, 0);
    EXPECT_EQ(t.map(0, 0), (PlotPoint{2700, 3100}));
    EXPECT_EQ(t.map(100, 100), (PlotPoint{2900, 3300}));
    EXPECT_EQ(t.map(50, 0), (PlotPoint{2800, 3100}));
    EXPECT_FALSE(t.hidden());
    t.end();
    EXPECT_EQ(t.map(1000, 0), (PlotPoint{2000, 3000}));
}

// A placement that would squeeze the drawing onto a line or a point hides it;
// the nesting goes on as usual, and the enclosing drawing is drawn again
// after its end.
TEST(ZaviPlacementTransform, DegeneratePlacementsHideTheirDrawing) {
    struct Case {
        const char* what;
        int32_t sx0, sy0, sx1, sy1;
        PlotPoint p1, p2, p3;
    } cases[] = {
        {"source of zero width", 0, 0, 0, 500, {2000, 3000}, {2000, 3500}, {3000, 3500}},
        {"source of zero height", 0, 7, 1000, 7, {2000, 3000}, {2000, 3500}, {3000, 3500}},
        {"target of zero height", 0, 0, 1000, 500, {2000, 3500}, {2000, 3500}, {3000, 3500}},
        {"target of zero width", 0, 0, 1000, 500, {2000, 3000}, {2000, 3500}, {2000, 3500}},
        {"target on a slanted line", 0, 0, 1000, 500, {0, 0}, {100, 200}, {300, 600}},
        {"target of one point (no character size)", 0, 0, 1000, 500, {50, 50}, {50, 50}, {50, 50}},
    };
    for (const Case& c : cases) {
        PlacementTransform t;
        t.place(0, 0, 1000, 500, 1000, {2000, 3000}, {2000, 3500}, {3000, 3500});
        ASSERT_FALSE(t.hidden()) << c.what;
        const PlaceOutcome o = t.place(c.sx0, c.sy0, c.sx1, c.sy1, 1000, c.p1, c.p2, c.p3);
        EXPECT_TRUE(o.degenerate) << c.what;
        EXPECT_TRUE(t.hidden()) << c.what;
        EXPECT_EQ(t.level(), 2) << c.what;
        // A drawing inside it is hidden too, however it is placed.
        t.place(0, 0, 100, 100, 100, {100, 100}, {100, 300}, {300, 300});
        EXPECT_TRUE(t.hidden()) << c.what;
        t.end();
        EXPECT_TRUE(t.hidden()) << c.what;
        t.end();
        EXPECT_FALSE(t.hidden()) << c.what;
        EXPECT_EQ(t.map(500, 250), (PlotPoint{2500, 3250})) << c.what;
        t.end();
        EXPECT_FALSE(t.hidden()) << c.what;
    }
    // Mapping inside a degenerate drawing is still defined (no NaN): a row
    // with both coefficients 0 maps every point onto its translation.
    const FixedRow zero = fixed_row(0.0, 0.0, 12.9, 1000);
    EXPECT_EQ(zero.a, 0);
    EXPECT_EQ(zero.b, 0);
    EXPECT_EQ(zero.t, 12);
    // A degenerate drawing at the main level is hidden up to its end only.
    PlacementTransform t;
    t.place(0, 0, 0, 0, 0, {5, 5}, {5, 5}, {5, 5});
    EXPECT_TRUE(t.hidden());
    t.end();
    EXPECT_FALSE(t.hidden());
    EXPECT_EQ(t.map(7, 8), (PlotPoint{7, 8}));
}

TEST(ZaviPlacementTransform, PlacementBeyondTheFixedPointRangeIsHidden) {
    // A 10-unit drawing magnified 2 * 10^8 times: coordinates up to 2^31.
    PlacementTransform t;
    const PlaceOutcome o = t.place(0, 0, 10, 10, 10, {0, 0}, {0, 2000000000}, {2000000000, 2000000000});
    EXPECT_TRUE(o.out_of_range);
    EXPECT_FALSE(o.degenerate);
    EXPECT_TRUE(t.hidden());
    t.end();
    EXPECT_FALSE(t.hidden());
}

TEST(ZaviPlacementTransform, NoRoomToSaveKeepsTheLevelAndEndsRestoreOneLevelFurtherOut) {
    PlacementTransform t(1);  // room for one saved transform
    place_box(t);                                                     // level 1
    t.place(0, 0, 100, 100, 100, {100, 100}, {100, 300}, {300, 300});  // level 2, outer saved
    const PlaceOutcome o = t.place(0, 0, 10, 10, 10, {0, 0}, {0, 10}, {10, 10});
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(t.level(), 2);
    // The third map is composed with the second: an identity inside it
    // (for coordinates within its bound of 10).
    EXPECT_EQ(t.map(5, 0), (PlotPoint{2110, 3100}));
    t.end();  // restores the level-1 transform although it ends the third drawing
    EXPECT_EQ(t.level(), 1);
    EXPECT_EQ(t.map(500, 250), (PlotPoint{2500, 3250}));
    t.end();
    EXPECT_EQ(t.level(), 0);
}

TEST(ZaviPlacementTransform, NestingStopsRisingAtTheSixteenBitLevel) {
    PlacementTransform t;
    for (int i = 0; i < 32767; ++i) ASSERT_TRUE(t.place(0, 0, 10, 10, 10, {0, 0}, {0, 10}, {10, 10}).saved);
    EXPECT_EQ(t.level(), 32767);
    EXPECT_FALSE(t.place(0, 0, 10, 10, 10, {0, 0}, {0, 10}, {10, 10}).saved);
    EXPECT_EQ(t.level(), 32767);
    EXPECT_EQ(t.map(3, 4), (PlotPoint{3, 4}));
}

}  // namespace
