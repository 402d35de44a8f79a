// The adapter kinds of the screen preview and what each gives the plot: the
// graphics mode, the last pixel, the screen size the plot is fitted to, the
// text overlay, box filling and the default shading.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/video/video_mode.hpp"

namespace tb::screen {

enum AdapterKind : int16_t {
    kNoAdapter = 0,
    kCga = 1,
    kMonoDisplay = 2,  // VGA or MCGA with a monochrome display
    kMcgaColour = 3,
    kEga = 4,
    kVga = 5,
};

struct AdapterInfo {
    video::Mode mode;
    int last_x, last_y;          // W, H
    int screen_w_mm, screen_h_mm;
    bool text_overlay;           // the help lines and prompts
    bool fills_boxes;
    bool solid_default;
    int32_t hatch_base_spacing;  // device units
};

// Nothing for kind 0 (no adapter) or a kind outside 1..5.
std::optional<AdapterInfo> adapter_info(int kind);

}  // namespace tb::screen
