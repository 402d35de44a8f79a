/*
 * Collects the outline of an area as edges and hands it to the shading module when the area ends.
 * area_start clears the store and switches collecting on, collect_segment adds edges while it is
 * on, and area_end switches it off, shades and empties the store. All of them work on e.draw.area,
 * whose store pointer may be exchanged for a private one. Where clipping cuts the outline,
 * collect_boundary_path replaces the lost part by a run along the window's edge, so that the shape
 * stays closed.
 */
#include "engine/areas.hpp"

#include <algorithm>
#include <cstdio>

#include "devices/shading/shade_area.hpp"
#include "engine/engine.hpp"
#include "engine/interpreter.hpp"
#include "engine/line.hpp"
#include "platform/console.hpp"

namespace tb::engine {

namespace {

// What the shading module asks of the engine.
class EngineShadeHost final : public ShadeHost {
public:
    explicit EngineShadeHost(Engine& e) : e_(e) {}
    int16_t current_pen() const override { return e_.draw.current_pen; }
    // Goes through the engine's select_pen, so that current_pen stays in step with the device.
    void select_pen(int16_t pen) override { engine::select_pen(e_, pen); }
    DevicePoint to_device(int32_t x, int32_t y) const override {
        Point p = engine::to_device(e_.xf, x, y);
        return {p.x, p.y};
    }
    void move_to(int32_t x, int32_t y) override { e_.driver->move_to(x, y); }
    void draw_to(int32_t x, int32_t y) override { e_.driver->draw_to(x, y); }
    double hatch_unit() const override { return e_.xf.hatch_unit; }
    int32_t solid_fill_spacing() const override { return e_.desc.solid_fill_spacing; }
    bool text_being_drawn() const override { return e_.draw.text_being_drawn != 0; }
    void set_solid_shading(bool on) override { e_.draw.solid_shading = on ? 1 : 0; }
    void print_message(const std::string& text) override { e_.console.write(text); }

private:
    Engine& e_;
};

// Beyond the limit edges are only counted; area_end refuses an area with any dropped edge, since
// its outline would have gaps.
void record_edge(AreaState& a, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (a.store->size() >= kMaxAreaEdges) {
        ++a.dropped;
        return;
    }
    a.store->push_back(Edge{x1, y1, x2, y2});
}

// The sides of the window a point lies on or beyond: a point that clipping
// moved onto an edge belongs to that edge's side.
unsigned side(const Box& c, int32_t x, int32_t y) {
    // A corner sets two bits, one for each axis, so it shares a side with points along both edges
    // that meet there.
    unsigned code = 0;
    if (y >= c.ymax)
        code |= kBelowMax;
    else if (y <= c.ymin)
        code |= kAboveMin;
    if (x >= c.xmax)
        code |= kRightOfMax;
    else if (x <= c.xmin)
        code |= kLeftOfMin;
    return code;
}

}  // namespace

void collect_boundary_path(Engine& e, const Box& c, int32_t px, int32_t py, int32_t qx, int32_t qy) {
    AreaState& a = e.draw.area;
    unsigned shared = side(c, px, py) & side(c, qx, qy);
    // A shared top or bottom side is taken before a left or right one. In a window 0..100 both
    // ways, (120, 30) to (150, 80) shares only the right side and gives the edge (100, 30)-(100,
    // 80).
    if (shared & (kBelowMax | kAboveMin)) {
        int32_t y = (shared & kBelowMax) ? c.ymax : c.ymin;
        int32_t xa = std::clamp(px, c.xmin, c.xmax), xb = std::clamp(qx, c.xmin, c.xmax);
        if (xa != xb) record_edge(a, xa, y, xb, y);
    } else if (shared & (kRightOfMax | kLeftOfMin)) {
        int32_t x = (shared & kRightOfMax) ? c.xmax : c.xmin;
        int32_t ya = std::clamp(py, c.ymin, c.ymax), yb = std::clamp(qy, c.ymin, c.ymax);
        if (ya != yb) record_edge(a, x, ya, x, yb);
    }
}

void collect_segment(Engine& e, const Box& clip, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    AreaState& a = e.draw.area;
    if (!a.collecting) return;
    if (clip.xmin > clip.xmax || clip.ymin > clip.ymax) return;  // nothing of the window shows
    // Clipping works on copies; comparing them with the originals shows which ends were moved.
    int32_t cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
    bool visible = clip_segment(clip, cx1, cy1, cx2, cy2);
    // Paths are added in drawing order: into the window, the visible part, then out. In a window
    // 0..100, (50, 50)-(150, 100) gives the real edge to (100, 75), then the boundary edge (100,
    // 75)-(100, 100).
    if (cx1 != x1 || cy1 != y1) collect_boundary_path(e, clip, x1, y1, cx1, cy1);
    if (visible) {
        // A segment that only touches the window in one point adds no edge and does not set
        // edge_seen.
        if (cx1 != cx2 || cy1 != cy2) {
            record_edge(a, cx1, cy1, cx2, cy2);
            a.edge_seen = 1;
        }
    } else {
        // From where clipping stopped on, along the side the rest lies beyond.
        collect_boundary_path(e, clip, cx1, cy1, cx2, cy2);
    }
    if (cx2 != x2 || cy2 != y2) collect_boundary_path(e, clip, cx2, cy2, x2, y2);
}

void area_start(Engine& e, int32_t pattern, int32_t pen) {
    if (pattern == -1) pattern = e.desc.solid_default ? 9 : 0;
    // Returns before anything is changed, so an area already being collected goes on.
    if (pattern <= 0) return;
    AreaState& a = e.draw.area;
    // Folds into 1..20: 20 stays 20, 21 becomes 1 and 45 becomes 5.
    a.pattern = static_cast<int16_t>((pattern - 1) % 20 + 1);
    a.collecting = 1;
    a.pen = pen < 0 ? e.draw.current_pen : static_cast<int16_t>(std::min<int32_t>(pen, INT16_MAX));
    // A start without an end before it discards the edges collected so far.
    a.store->clear();
    a.dropped = 0;
    a.edge_seen = 0;
}

void area_end(Engine& e) {
    AreaState& a = e.draw.area;
    if (!a.collecting) return;
    // Switched off before shading, so that nothing drawn from here on is collected as outline.
    a.collecting = 0;
    EngineShadeHost host(e);
    if (a.dropped > 0) {
        // Stored and dropped edges together: 10 beyond the limit are reported as 32778.
        size_t n = a.store->size() + static_cast<size_t>(a.dropped);
        char line[96];
        std::snprintf(line, sizeof line, "Insufficient memory available to shade %zu vector polygon.\n", n);
        host.print_message(line);
        host.print_message("Command ignored.\n");
    } else {
        ShadeArea area;
        area.hatch_pattern = a.pattern;
        area.area_pen = a.pen;
        area.edges = *a.store;
        area.edge_seen = a.edge_seen != 0;
        shade_area(host, area);
    }
    a.store->clear();
    a.dropped = 0;
}

}  // namespace tb::engine
