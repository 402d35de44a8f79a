/*
 * Defines the factory to ignore its driver and return null, so callers get no long-axis object.
 */
#include "devices/hpgl/hpgl_long_axis.hpp"

namespace tb {

std::unique_ptr<HpglLongAxis> make_hpgl_long_axis(HpglDriver&) { return nullptr; }

}  // namespace tb
