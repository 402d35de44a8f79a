// Outcode clipping of a segment against an axis-parallel rectangle: the line
// primitive's clip window in plot units and the device clip bounds of text
// strokes in device units.
#pragma once
#include <cstdint>

namespace tb {

// A rectangle in plot or device units, smaller coordinates first.
struct Box {
    int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// Outcode bits of a point against a box.
enum : unsigned {
    kBelowMax = 1,    // y > ymax
    kAboveMin = 2,    // y < ymin
    kRightOfMax = 4,  // x > xmax
    kLeftOfMin = 8,   // x < xmin
};

inline unsigned outcode(const Box& c, int32_t x, int32_t y) {
    unsigned code = 0;
    if (y > c.ymax)
        code |= kBelowMax;
    else if (y < c.ymin)
        code |= kAboveMin;
    if (x > c.xmax)
        code |= kRightOfMax;
    else if (x < c.xmin)
        code |= kLeftOfMin;
    return code;
}

// Clips the segment in place against the box (moved ends rounded to the
// nearest unit, halves away from zero). False when nothing of it is visible;
// the ends are then where clipping stopped. Products are formed in 128 bits,
// so any 32-bit coordinates are safe.
bool clip_segment(const Box& c, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);

}  // namespace tb
