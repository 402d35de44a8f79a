// Outcode clipping of text strokes and text boxes in device units against the
// device clip bounds.
#pragma once
#include <cstdint>

#include "render/render_host.hpp"

namespace tb::render {

// Outcode bits: 1 y above ymax, 2 y below ymin, 4 x above xmax, 8 x below xmin.
unsigned outcode(const Bounds& b, int32_t x, int32_t y);

// Clips the segment in place (moved ends rounded to the nearest unit, halves
// away from zero). False when nothing of it is visible.
bool clip_segment(const Bounds& b, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);

}  // namespace tb::render
