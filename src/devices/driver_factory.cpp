#include "devices/driver_factory.hpp"

#include <array>

#include "common/plotter_codes.hpp"
#include "devices/calcomp/calcomp_driver.hpp"
#include "devices/document/document_driver.hpp"
#include "devices/hercules/hercules_driver.hpp"
#include "devices/hpgl/hpgl_driver.hpp"
#include "devices/pen_path/pen_path_driver.hpp"
#include "devices/raster/raster_driver.hpp"
#include "devices/screen/screen_driver.hpp"
#include "devices/zeta/zeta_driver.hpp"
#include "platform/console.hpp"

namespace tb {

namespace {

using DriverMaker = std::unique_ptr<DeviceDriver> (*)(DeviceContext);

template <typename Driver>
std::unique_ptr<DeviceDriver> make(DeviceContext ctx) {
    return std::make_unique<Driver>(ctx);
}

// A plotter driver whose port records its output where the context says.
template <typename Driver, typename Options>
std::unique_ptr<DeviceDriver> make_plotter(DeviceContext ctx) {
    Options options;
    options.port.outputs = ctx.outputs;
    // Esc gives up a wait on a plotter that does not answer.
    Console& console = ctx.console;
    options.port.stop_requested = [&console] {
        const std::optional<Key> key = console.key_check();
        return key && key->scan == scan::kEsc;
    };
    return std::make_unique<Driver>(ctx, options);
}

// Indexed by device type; nullptr where no driver is built yet.
constexpr std::array<DriverMaker, kDeviceTypeCount> kMakers = {
    make<screen::ScreenDriver>,      // 0 screen preview
    make<hercules::HerculesDriver>,  // 1 Hercules screen
    make_plotter<HpglDriver, HpglOptions>,          // 2 HP-GL plotter
    make_plotter<CalcompDriver, CalcompOptions>,    // 3 CalComp plotter
    make_plotter<ZetaDriver, ZetaOptions>,          // 4 ZETA plotter
    make_plotter<RasterDriver, RasterOptions>,      // 5 raster printer/plotter
    make_plotter<DocumentDriver, DocumentOptions>,  // 6 PDF, SVG and PNG documents
};

}  // namespace

std::unique_ptr<DeviceDriver> make_driver(int device_type, DeviceContext ctx) {
    if (!device_type_has_driver(device_type)) return nullptr;
    return wrap_pen_plotter(device_type, kMakers[static_cast<std::size_t>(device_type)](ctx), ctx);
}

bool device_type_has_driver(int device_type) {
    return valid_device_type(device_type) && kMakers[static_cast<std::size_t>(device_type)] != nullptr;
}

}  // namespace tb
