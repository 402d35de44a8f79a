// Shading of a collected area: parallel hatch lines in one of the hatch
// patterns 1..20 (some in two passes for cross-hatching and grids), or solid
// fill (pattern 9), joined by the even-odd rule.
//
// The module knows nothing of the engine: everything it needs comes through
// ShadeHost, which the engine implements. Every hatch line and fill span
// reaches the device as one move_to and one draw_to, so all devices shade
// alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

namespace tb {

// One recorded edge: plot units, or device units when the area was collected
// while text was being drawn.
struct ShadeEdge {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The area state at area end.
struct ShadeArea {
    int16_t hatch_pattern = 0;        // 1..20; 9 is solid fill, others hatch
    int16_t area_pen = 0;             // pen the area is shaded in
    std::span<const ShadeEdge> edges; // the recorded edges, any number
    bool edge_seen = false;           // a real (not boundary) edge was recorded
};

struct DevicePoint {
    int32_t x = 0, y = 0;
};

// What the shading asks of the engine.
class ShadeHost {
public:
    virtual ~ShadeHost() = default;
    // The current pen (the last one selected; -1 when none yet).
    virtual int16_t current_pen() const = 0;
    // Selects a pen by the engine's pen rule (negative = default pen, filtered).
    virtual void select_pen(int16_t pen) = 0;
    // The plot transform: plot units to device units.
    virtual DevicePoint to_device(int32_t x, int32_t y) const = 0;
    // The installed driver's move_to, device units.
    virtual void move_to(int32_t x, int32_t y) = 0;
    // The installed driver's draw_to, device units.
    virtual void draw_to(int32_t x, int32_t y) = 0;
    // The hatch unit of the current transform, plot units (at least 1.0).
    virtual double hatch_unit() const = 0;
    // The device description's solid_fill_spacing, device units.
    virtual int32_t solid_fill_spacing() const = 0;
    // True while stroke-font text is drawn: the edges are then in device units.
    virtual bool text_being_drawn() const = 0;
    // Sets or clears the engine's solid-shading flag (a raster driver reads it).
    virtual void set_solid_shading(bool on) = 0;
    // Shows a message line on the text screen; the plot goes on.
    virtual void print_message(const std::string& text) = 0;
};

struct ShadeOptions {
    // Bytes of work memory one scan fill may take; beyond it the area is
    // refused with the out-of-memory messages, as when the heap is exhausted.
    std::size_t memory_limit = std::numeric_limits<std::size_t>::max();
};

// Shades AREA: nothing for fewer than 3 edges or when no real edge was seen
// (not even a pen change); otherwise selects the area pen, draws one or two
// passes and selects the pen that was current before. A pattern outside
// 1..20 is not shaded.
void shade_area(ShadeHost& host, const ShadeArea& area, const ShadeOptions& options = {});

}  // namespace tb
