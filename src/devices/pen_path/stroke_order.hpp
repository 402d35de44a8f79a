// The order in which a page's strokes are drawn for less pen-up travel:
// grouped by pen, the pens in the order they first appear; within a pen by
// frame of the roll; within each group nearest first from where the pen
// stands, a stroke drawn backwards where its end is the nearer.
#pragma once
#include <cstdint>
#include <vector>

#include "devices/pen_path/stroke_store.hpp"

namespace tb {

struct OrderedStroke {
    uint32_t index;  // into the page's strokes
    bool reversed;
};

std::vector<OrderedStroke> order_strokes(const std::vector<Stroke>& strokes, PathPoint from);

// Straight-line distance.
double path_distance(PathPoint a, PathPoint b);

}  // namespace tb
