// The hatch patterns 1..20: spacing (as a multiple of the hatch unit) and
// direction of each pass. Pattern 9 is solid fill.
#pragma once
#include <cstdint>
#include <optional>

namespace tb {

struct HatchPass {
    int32_t factor = 0;     // hatch_spacing = hatch unit * factor
    int32_t hatch_cos = 0;  // direction, units of 1/32768, plot frame (y down)
    int32_t hatch_sin = 0;
};

struct HatchPattern {
    bool solid = false;                // pattern 9: no passes, solid fill
    HatchPass first;
    std::optional<HatchPass> second;   // cross-hatching and grids
};

// The table entry of PATTERN, or nullopt outside 1..20.
std::optional<HatchPattern> hatch_pattern(int pattern);

}  // namespace tb
