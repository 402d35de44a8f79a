// The scan fill: one pass of shading over an area's edges.
//
// The edges are taken into the pass's frame (device units for solid fill,
// the hatch frame for hatching), sorted by their lower end and swept by scan
// lines `hatch_spacing` apart; on each scan line the crossings are sorted
// and joined in pairs (even-odd rule), each pair drawn as one span.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/shading/shade_area.hpp"

namespace tb {

struct ShadingParameters {
    bool solid = false;          // device-unit spans; otherwise hatch frame
    int64_t hatch_spacing = 1;   // distance between scan lines, at least 1
    int32_t hatch_cos = 32768;   // hatch direction, units of 1/32768
    int32_t hatch_sin = 0;
};

// Returns false when the work memory could not be had; the two messages have
// then been printed and nothing was drawn.
bool scan_fill(ShadeHost& host, std::span<const ShadeEdge> edges,
               const ShadingParameters& params, std::size_t memory_limit);

}  // namespace tb
