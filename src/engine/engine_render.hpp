// The rendering services as the engine uses them: stroke text, symbols and
// arcs, and the library machine, each drawing through the engine's line
// primitive, transform and device (the RenderHost the render subsystem asks
// for).
#pragma once
#include <memory>
#include <vector>

#include "engine/render_services.hpp"

namespace tb::engine {

// Stroke text, symbols and the library for the engine E (which outlives it).
std::unique_ptr<RenderServices> make_engine_render(Engine& e);

}  // namespace tb::engine
