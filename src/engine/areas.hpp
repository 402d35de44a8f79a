// Areas: the edges collected between an area start and its area end, and
// their shading.
#pragma once
#include <cstdint>

namespace tb::engine {

struct Engine;

// Area start record: pattern -1 is the device's default (solid where the
// device asks for it, else none); <= 0 collects nothing; others fold into 1..20.
void area_start(Engine& e, int32_t pattern, int32_t pen);

// Area end record: shades what was collected, then returns to the pen that
// was current before.
void area_end(Engine& e);

}  // namespace tb::engine
