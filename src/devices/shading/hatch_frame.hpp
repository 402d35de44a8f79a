// The hatch frame: plot coordinates turned so that the hatch lines become
// the lines v = constant, running along u in the direction (c, s), where c
// and s are the hatch direction's cos and sin in units of 1/32768.
//
//   u = (x*c + y*s) / 32768        v = (y*c - x*s) / 32768
//
// Each coordinate is split into a high part (floor of x / 32768) and a low
// part (0..32767); the high parts multiply exactly and only the low parts'
// products are rounded, halves away from zero. The inverse rotation is split
// the same way. The products are formed in 64 bits: for coordinates of
// ordinary size this gives exactly the 32-bit result, and coordinates near
// the 32-bit limits cannot overflow.
#pragma once
#include <cstdint>

namespace tb {

struct Split15 {
    int64_t high;  // v >> 15, rounded down
    int64_t low;   // v & 0x7FFF, 0..32767
};

constexpr Split15 split15(int64_t v) { return {v >> 15, v & 0x7FFF}; }

// n / 32768 rounded to the nearest integer, halves away from zero.
constexpr int64_t round_div_32768(int64_t n) {
    return n >= 0 ? (n + 16384) >> 15 : -((-n + 16384) >> 15);
}

struct FramePoint {
    int64_t u = 0, v = 0;
};

struct PlotPoint {
    int64_t x = 0, y = 0;
};

constexpr FramePoint to_hatch_frame(int64_t x, int64_t y, int32_t c, int32_t s) {
    const Split15 xs = split15(x), ys = split15(y);
    return {xs.high * c + ys.high * s + round_div_32768(xs.low * c + ys.low * s),
            ys.high * c - xs.high * s + round_div_32768(ys.low * c - xs.low * s)};
}

constexpr PlotPoint from_hatch_frame(int64_t u, int64_t v, int32_t c, int32_t s) {
    const Split15 us = split15(u), vs = split15(v);
    return {us.high * c - vs.high * s + round_div_32768(us.low * c - vs.low * s),
            us.high * s + vs.high * c + round_div_32768(us.low * s + vs.low * c)};
}

}  // namespace tb
