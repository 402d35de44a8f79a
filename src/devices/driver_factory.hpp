// Chooses the driver of a device type.
#pragma once
#include <memory>

#include "devices/device.hpp"

namespace tb {

// The driver for DEVICE_TYPE, or nullptr when this build has none for it
// (every type outside 0..6 has none; the engine then refuses the plot).
std::unique_ptr<DeviceDriver> make_driver(int device_type, DeviceContext ctx);

// Whether make_driver gives a driver for DEVICE_TYPE.
bool device_type_has_driver(int device_type);

}  // namespace tb
