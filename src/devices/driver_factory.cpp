#include "devices/driver_factory.hpp"

#include <array>

#include "common/plotter_codes.hpp"
#include "devices/calcomp/calcomp_driver.hpp"
#include "devices/document/document_driver.hpp"
#include "devices/hercules/hercules_driver.hpp"
#include "devices/hpgl/hpgl_driver.hpp"
#include "devices/raster/raster_driver.hpp"
#include "devices/screen/screen_driver.hpp"
#include "devices/zeta/zeta_driver.hpp"

namespace tb {

namespace {

using DriverMaker = std::unique_ptr<DeviceDriver> (*)(DeviceContext);

template <typename Driver>
std::unique_ptr<DeviceDriver> make(DeviceContext ctx) {
    return std::make_unique<Driver>(ctx);
}

// Indexed by device type; nullptr where no driver is built yet.
constexpr std::array<DriverMaker, kDeviceTypeCount> kMakers = {
    make<screen::ScreenDriver>,      // 0 screen preview
    make<hercules::HerculesDriver>,  // 1 Hercules screen
    make<HpglDriver>,                // 2 HP-GL plotter
    make<CalcompDriver>,             // 3 CalComp plotter
    make<ZetaDriver>,                // 4 ZETA plotter
    make<RasterDriver>,              // 5 raster printer/plotter
    make<DocumentDriver>,            // 6 PDF, SVG and PNG documents
};

}  // namespace

std::unique_ptr<DeviceDriver> make_driver(int device_type, DeviceContext ctx) {
    if (!device_type_has_driver(device_type)) return nullptr;
    return kMakers[static_cast<std::size_t>(device_type)](ctx);
}

bool device_type_has_driver(int device_type) {
    return valid_device_type(device_type) && kMakers[static_cast<std::size_t>(device_type)] != nullptr;
}

}  // namespace tb
