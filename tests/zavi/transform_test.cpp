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

TEST(ZaviPlacementTransform, DegenerateSourceIsFlaggedAndMapsWithoutNaN) {
    PlacementTransform t;
    const PlaceOutcome o = t.place(0, 0, 0, 500, 1000, {2000, 3000}, {2000, 3500}, {3000, 3500});
    EXPECT_TRUE(o.degenerate);
    EXPECT_EQ(t.map(0, 0), (PlotPoint{2000, 3000}));
    EXPECT_EQ(t.map(777, 500), (PlotPoint{2000, 3500}));  // x has no extent
    // A row with both coefficients 0 maps every point onto its translation.
    const FixedRow zero = fixed_row(0.0, 0.0, 12.9, 1000);
    EXPECT_EQ(zero.a, 0);
    EXPECT_EQ(zero.b, 0);
    EXPECT_EQ(zero.t, 12);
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

}  // namespace
