// The one line primitive of the engine: clipping, line styles and the
// recording of area edges.
#pragma once
#include <cstdint>

#include "engine/drawing_state.hpp"

namespace tb::engine {

struct Engine;

// Outcode bits of a point against a clip box.
enum : unsigned {
    kBelowMax = 1,   // y > ymax
    kAboveMin = 2,   // y < ymin
    kRightOfMax = 4, // x > xmax
    kLeftOfMin = 8,  // x < xmin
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

// Clips the segment in place against the box (outcode clipping, moved ends
// rounded to the nearest unit, halves away from zero). False when nothing of
// it is visible; the ends are then where clipping stopped. Products are
// formed in 128 bits, so any 32-bit coordinates are safe.
bool clip_segment(const Box& c, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);

// Line style record: width clamped to 0..1000, type folded into 1..8 (0
// becomes -1, negative types stay invisible), the dash pattern for 2..8.
void set_line_style(Engine& e, int32_t type, int32_t width);

// The line primitive, plot units.
void line(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace tb::engine
