// What the interpreter keeps while it draws: pen, line style, area being
// collected, clip window and the control of pages and copies.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "common/segment_clip.hpp"
#include "devices/shading/shade_area.hpp"

namespace tb::engine {

enum ClipState : int16_t {
    kNoClip = 0,          // no temporary clip
    kTemporaryClip = 1,   // a clip until the next unclip
    kHiddenUntilUnclip = 2,  // temporary clip with an empty intersection
    kHiddenForPage = 3,   // permanent clip with an empty intersection
};

struct LineStyle {
    int16_t type = 1;      // 1 solid, 2..8 dash patterns, <= 0 invisible
    int32_t width = 0;     // plot units, 0..1000; 0 = one stroke
    std::array<int32_t, 6> pattern{};  // in 1/10000 of the dash period
    int16_t elements = 0;
    int32_t phase = 0;     // plot units travelled into the current period
};

// Edges of an area are recorded in plot units, or in device units while a
// text is drawn.
using Edge = ShadeEdge;

struct AreaState {
    int16_t collecting = 0;
    int16_t pattern = 0;     // 1..20
    int16_t pen = 0;
    int16_t edge_seen = 0;   // a real (not boundary) edge was recorded
    int32_t dropped = 0;     // edges that did not fit in the store
    std::vector<Edge>* store = nullptr;  // where edges go
};

struct DrawingState {
    int16_t current_pen = -1;  // -1: none sent yet
    int16_t default_pen = 1;
    LineStyle style;
    AreaState area;

    Box clip;                  // plot units
    Box page_clip;             // what an unclip returns to
    Box device_clip;           // device units
    int16_t clip_state = kNoClip;

    int16_t text_being_drawn = 0;
    int16_t solid_shading = 0;
    std::array<int32_t, 2> page_extent{-10000000, -10000000};
};

struct PageControl {
    uint64_t page_start_position = 0;  // just after the current page start record
    int32_t copies_counter = 0;        // copies still to be produced of this page
    int page_list_position = 0;
};

}  // namespace tb::engine
