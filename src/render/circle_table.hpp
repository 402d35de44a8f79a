// Circles and arcs drawn with the circle table of the symbol file: points on
// a circle of radius 10000 in drawing order.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "render/render_host.hpp"

namespace tb::render {

// The integer square root of v, rounded up when not exact.
int64_t isqrt_ceil(unsigned __int128 v);

// (x, y) scaled to length 10000 by repeated integer normalisation until it
// no longer changes; (0, 0) stays (0, 0).
Point scale_direction(int64_t x, int64_t y);

// The circle-table segment within which the scaled direction (x, y) lies,
// named by the table index of its first point's x (0, 2, 4, ...); the first
// matching segment in table order wins. Empty when none matches; the search
// reads nothing beyond the table.
std::optional<int> find_segment(std::span<const int32_t> table, int32_t x, int32_t y);

// Table point i scaled to radius r around (xc, yc), each coordinate rounded
// to the nearest unit, halves away from zero.
Point table_point(std::span<const int32_t> table, int i, int32_t xc, int32_t yc, int64_t r);

// Record 3: the arc around (xc, yc) from (xs, ys) to (xe, ye), counter-
// clockwise in table order for dir >= 0, the other way for dir < 0; start =
// end draws the full circle. Lines go through the host's line primitive.
void draw_arc(RenderHost& host, std::span<const int32_t> table, int32_t xc, int32_t yc, int32_t xs, int32_t ys,
              int32_t xe, int32_t ye, int32_t dir);

}  // namespace tb::render
