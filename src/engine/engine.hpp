// All of tb-plot's state for one run, passed by reference to every part of
// the engine: job settings, drawing state, transform, the device and its
// description, the plot file and its reader.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dad/byte_source.hpp"
#include "dad/reader.hpp"
#include "dad/record.hpp"
#include "devices/device.hpp"
#include "devices/plot_outputs.hpp"
#include "engine/drawing_state.hpp"
#include "engine/job_settings.hpp"
#include "engine/keyboard.hpp"
#include "engine/plot_report.hpp"
#include "engine/render_services.hpp"
#include "engine/transform.hpp"

namespace tb {
class Console;
}

namespace tb::engine {

// Installs the driver of a device type; nullptr when there is none.
using DriverFactory = std::function<std::unique_ptr<DeviceDriver>(int device_type, DeviceContext ctx)>;

// Window tiling: the window being plotted, plot units.
struct Tiling {
    int32_t column = 1, row = 1;
    int32_t ox = 0, oy = 0;  // window origin
    int32_t ex = 0, ey = 0;  // window end (reaching 50 into the neighbours)
};

struct Engine {
    explicit Engine(Console& con) : console(con), reader(file) { draw.area.store = &shading_edges; }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Console& console;

    JobSettings job;
    DrawingState draw;
    Transform xf;
    Tiling tiles;
    PageControl page;

    DeviceDescription desc;
    DeviceSettings dev;
    PageRequest req;
    std::unique_ptr<DeviceDriver> driver;
    DriverFactory make_driver;

    std::unique_ptr<RenderServices> render = std::make_unique<SkipRender>();

    std::string plot_file_name;
    dad::FileSource file;
    dad::RecordReader reader;
    dad::Record rec;
    dad::Record scratch;  // records read while searching for a page

    // Edges of the area being collected, and the private store of the
    // outline of a thick line.
    std::vector<Edge> shading_edges;
    std::vector<Edge> thick_line_edges;

    // What the plot wrote, the lines about it on standard error, and the
    // plotter table it came from.
    PlotOutputs outputs;
    Diagnostics diag;
    ProgressLine progress{diag};
    std::string table_path;
    uint64_t plot_file_size = 0;

    // When above 0, the plot ends after this many records have been read
    // (for running untrusted files with bounded work).
    uint64_t record_limit = 0;
    uint64_t records_read = 0;
    uint64_t plot_bytes_read = 0;  // of the plot file's records, every pass counted
    KeyPolling key_polling;

    DeviceContext device_context() {
        return DeviceContext{desc, dev, req, console,
                             EngineActivity{&draw.text_being_drawn, &draw.solid_shading,
                                            [this] { return keyboard_check(*this); }},
                             &outputs};
    }
};

}  // namespace tb::engine
