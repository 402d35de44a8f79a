/*
 * Shades one collected area: looks up its pattern, switches to the area's pen, runs the solid pass
 * or the one or two hatch passes through scan_fill, and selects the former pen again. The checks
 * come before the first pen change, so an unknown pattern leaves the pen alone.
 */
#include "devices/shading/shade_area.hpp"

#include <algorithm>

#include "common/arith.hpp"
#include "devices/shading/hatch_patterns.hpp"
#include "devices/shading/scan_fill.hpp"

namespace tb {

namespace {

// Holds the engine's solid-shading flag set for the length of a solid pass.
class SolidShading {
public:
    explicit SolidShading(ShadeHost& host) : host_(host) { host_.set_solid_shading(true); }
    ~SolidShading() { host_.set_solid_shading(false); }
    SolidShading(const SolidShading&) = delete;
    SolidShading& operator=(const SolidShading&) = delete;

private:
    ShadeHost& host_;
};

// A spacing below 1 would never leave its scan line.
int64_t usable_spacing(int64_t spacing) { return std::max<int64_t>(spacing, 1); }

void hatch_pass(ShadeHost& host, const ShadeArea& area, int64_t hatch_unit, const HatchPass& pass,
                const ShadeOptions& options) {
    ShadingParameters params;
    params.hatch_spacing = usable_spacing(hatch_unit * pass.factor);
    params.hatch_cos = pass.hatch_cos;
    params.hatch_sin = pass.hatch_sin;
    scan_fill(host, area.edges, params, options.memory_limit);
}

}  // namespace

void shade_area(ShadeHost& host, const ShadeArea& area, const ShadeOptions& options) {
    if (area.edges.size() < 3 || !area.edge_seen) return;
    const std::optional<HatchPattern> pattern = hatch_pattern(area.hatch_pattern);
    if (!pattern) return;

    const int16_t previous_pen = host.current_pen();
    host.select_pen(area.area_pen);
    if (pattern->solid) {
        ShadingParameters params;
        params.solid = true;
        params.hatch_spacing = usable_spacing(host.solid_fill_spacing());
        // Lives until the end of this block, so the flag is cleared before the former pen is
        // selected, and also when an exception unwinds through scan_fill.
        SolidShading flag(host);
        scan_fill(host, area.edges, params, options.memory_limit);
    } else {
        // The hatch unit is taken in whole plot units.
        const int64_t unit = clamp_to_int32(host.hatch_unit());
        hatch_pass(host, area, unit, pattern->first, options);
        if (pattern->second) hatch_pass(host, area, unit, *pattern->second, options);
    }
    // If no pen had been selected before, this passes -1, which the engine takes as the default
    // pen.
    host.select_pen(previous_pen);
}

}  // namespace tb
