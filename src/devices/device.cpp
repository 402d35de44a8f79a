/*
 * Forwards a driver's default keyboard check to its context's console.
 */
#include "devices/device.hpp"

#include "platform/console.hpp"

namespace tb {

std::optional<Key> DeviceDriver::key_check() { return ctx_.console.key_check(); }

}  // namespace tb
