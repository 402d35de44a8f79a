// Areas: the edges collected between an area start and its area end, closed
// along the clip window where the outline leaves it, and their shading.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/drawing_state.hpp"

namespace tb::engine {

struct Engine;

// The edge store holds this many edges; an area with more is not shaded.
inline constexpr size_t kMaxAreaEdges = 32768;
// What the store takes at start-up (the 40000-byte shading buffer).
inline constexpr size_t kInitialAreaEdges = 40000 / sizeof(Edge);

// Area start record: pattern -1 is the device's default (solid where the
// device asks for it, else none); <= 0 collects nothing; others fold into
// 1..20. A negative pen is the current pen.
void area_start(Engine& e, int32_t pattern, int32_t pen);

// Area end record: shades what was collected; the pen current before is
// selected again.
void area_end(Engine& e);

// Records the segment (x1, y1)-(x2, y2) as edges of the area being
// collected: its part inside CLIP as a real edge, and where the clip moved
// an end, the boundary path along the window's edge between the moved and
// the original end. CLIP is the clip window in plot units, or the device
// clip bounds for strokes in device units (text). Nothing when no area is
// being collected.
void collect_segment(Engine& e, const Box& clip, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The boundary path from P to Q along the side of CLIP they both lie on or
// beyond, clamped to the window; nothing when they share no side or the
// clamped ends coincide.
void collect_boundary_path(Engine& e, const Box& clip, int32_t px, int32_t py, int32_t qx, int32_t qy);

}  // namespace tb::engine
