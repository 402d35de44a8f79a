#include <gtest/gtest.h>

#include <cmath>

#include "devices/shading/hatch_frame.hpp"

using namespace tb;

TEST(HatchFrame, SplitsAndRoundsTheLowParts) {
    EXPECT_EQ(split15(-1).high, -1);
    EXPECT_EQ(split15(-1).low, 32767);
    EXPECT_EQ(split15(65537).high, 2);
    EXPECT_EQ(split15(65537).low, 1);
    EXPECT_EQ(round_div_32768(16384), 1);
    EXPECT_EQ(round_div_32768(16383), 0);
    EXPECT_EQ(round_div_32768(-16384), -1);
    EXPECT_EQ(round_div_32768(-16383), 0);
    EXPECT_EQ(round_div_32768(-49152), -2);
}

// The split products equal the rotation to within the rounding of the low
// parts, and going there and back returns the point, also at the 32-bit
// limits where a plain 32-bit product would overflow. (cos 45 degrees as
// 23170 / 32768 makes each round trip shrink by 4.1e-5.)
TEST(HatchFrame, RotatesAndTurnsBack) {
    const int32_t dirs[][2] = {{23170, -23170}, {23170, 23170}, {0, 32768}, {32768, 0},
                               {7092, 31991}, {31991, -7092}};
    const int64_t coords[] = {0, 1, -1, 12345, -98765, 32767, 32768, -32769,
                              1000000, -2147483647 - 1, 2147483647};
    for (auto [c, s] : dirs)
        for (int64_t x : coords)
            for (int64_t y : coords) {
                const FramePoint f = to_hatch_frame(x, y, c, s);
                EXPECT_NEAR(static_cast<double>(f.u), (static_cast<double>(x) * c + static_cast<double>(y) * s) / 32768, 1.0);
                EXPECT_NEAR(static_cast<double>(f.v), (static_cast<double>(y) * c - static_cast<double>(x) * s) / 32768, 1.0);
                const PlotPoint p = from_hatch_frame(f.u, f.v, c, s);
                EXPECT_NEAR(static_cast<double>(p.x), static_cast<double>(x), 2.0 + std::abs(x) * 4.5e-5) << c << " " << s;
                EXPECT_NEAR(static_cast<double>(p.y), static_cast<double>(y), 2.0 + std::abs(y) * 4.5e-5) << c << " " << s;
            }
}
