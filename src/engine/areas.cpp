#include "engine/areas.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/interpreter.hpp"

namespace tb::engine {

void area_start(Engine& e, int32_t pattern, int32_t pen) {
    if (pattern == -1) pattern = e.desc.solid_default ? 9 : 0;
    if (pattern <= 0) return;
    AreaState& a = e.draw.area;
    a.pattern = static_cast<int16_t>((pattern - 1) % 20 + 1);
    a.collecting = 1;
    a.pen = pen < 0 ? e.draw.current_pen : static_cast<int16_t>(std::min<int32_t>(pen, INT16_MAX));
    a.store = &e.shading_edges;
    a.store->clear();
    a.edge_seen = 0;
}

void area_end(Engine& e) {
    AreaState& a = e.draw.area;
    if (!a.collecting) return;
    a.collecting = 0;
    // Shading of the collected edges comes with the shading module.
    a.store->clear();
}

}  // namespace tb::engine
