// The one line primitive of the engine: clipping, line styles and the
// recording of area edges.
#pragma once
#include <cstdint>

#include "common/segment_clip.hpp"
#include "engine/drawing_state.hpp"

namespace tb::engine {

struct Engine;

// Line style record: width clamped to 0..1000, type folded into 1..8 (0
// becomes -1, negative types stay invisible), the dash pattern for 2..8.
void set_line_style(Engine& e, int32_t type, int32_t width);

// The line primitive, plot units.
void line(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace tb::engine
