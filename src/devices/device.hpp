// The one interface between the engine and every output device.
//
// The engine owns the device description and the page requests; a driver
// fills the description in set_scaling() and may post a request at a page
// end (only the screen preview does). Drivers read the job values they need
// from DeviceSettings. Every driver offers the same eight entry points.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/key.hpp"

namespace tb {

class Console;
struct PlotOutputs;
struct PlotterExtras;

// Filled by set_scaling(); read by the plot transform and the shading.
struct DeviceDescription {
    // Device units per plot unit: device = origin + M * (u, v).
    double M11 = 0, M12 = 0, M21 = 0, M22 = 0;
    double origin_x = 0, origin_y = 0;
    // Drawable area in plot units (0.1 mm).
    double plot_width = 0, plot_height = 0;
    // Corner 0 is the drawable corner nearest to plot point (0, 0); either
    // coordinate of it may be the larger one.
    int32_t limit_x0 = 0, limit_y0 = 0, limit_x1 = 0, limit_y1 = 0;
    int16_t scaling_done = 0;  // set by set_scaling; cleared by the engine
    int16_t orientation = 0;   // 0 upright, 1 plot turned by 90 degrees
    int32_t hatch_base_spacing = 0;  // device units, given by open_device
    int32_t solid_fill_spacing = 0;  // device units, given by open_device
    int16_t solid_default = 0;       // default area shading is solid fill
};

// Job values that drivers read (set by the engine before open_device).
struct DeviceSettings {
    int16_t device_type = 0;
    int16_t port = -1;
    std::string config_file;  // device configuration file; empty when none
    int16_t paper_code = 0;   // plotter table paper, or the spool header's
    int16_t copies = 1;
    double scale = 0.0;       // 0 = fit
    int16_t placement = 5;
    int16_t rotation = 0;
    int16_t window_mode = 0;  // 0 none, 1 all windows, 2 one window
    int32_t windows_across = 0, windows_down = 0;  // window tiling
    std::string plot_file;  // the plot file's name, for documents' titles
};

// Requests a driver makes at a page end.
enum PageAction : int16_t {
    kPageActionAbort = -1,
    kPageActionNone = 0,
    kPageActionReplay = 1,
    kPageActionZoom = 2,     // zoom window in device units
    kPageActionRestore = 3,  // zoom window in plot units
};

struct PageRequest {
    int16_t page_action = kPageActionNone;
    std::array<int32_t, 4> zoom_window{};  // x1, y1, x2, y2
    // What the page shows, set by the engine before each end_page (plot
    // units): the window the transform was set up for and the plot extent.
    std::array<int32_t, 4> current_window{};
    std::array<int32_t, 2> plot_extent{};
    // The largest device x and y of the page's clip windows (device units;
    // -10000000 when none was set up): roll plotters advance the paper by it.
    std::array<int32_t, 2> page_extent{-10000000, -10000000};
};

// end_page kinds.
constexpr int16_t kEndPageMore = 3;  // another page follows
constexpr int16_t kEndPageLast = 4;  // the last page of the plot has ended

// What the engine is doing while it calls a driver, for the drivers that
// ask: the raster driver records text and solid shading vectors with pen
// attributes of their own, and checks the keyboard while it prints a page.
// A context made outside the engine leaves it empty: no flag is set and no
// key interrupts.
struct EngineActivity {
    const int16_t* text_being_drawn = nullptr;  // 1 while a text is stroked
    const int16_t* solid_shading = nullptr;     // 1 while an area is filled solid
    // The engine's keyboard check with its interrupt box: true when the
    // user aborts the plot.
    std::function<bool()> plot_interrupted{};

    bool drawing_text() const { return text_being_drawn && *text_being_drawn != 0; }
    bool shading_solid() const { return solid_shading && *solid_shading != 0; }
    bool interrupted() const { return plot_interrupted && plot_interrupted(); }
};

// What a driver is given: the engine's shared state it may read and write.
// open_device may change the job values copies, scale, placement, rotation
// and window_mode of the settings (the screen previews force theirs); the
// engine plots with them from then on.
struct DeviceContext {
    DeviceDescription& desc;
    DeviceSettings& settings;
    PageRequest& request;
    Console& console;
    EngineActivity engine{};
    // Where the drivers' ports record what they wrote; none outside the engine.
    PlotOutputs* outputs = nullptr;
};

class DeviceDriver {
public:
    explicit DeviceDriver(DeviceContext ctx) : ctx_(ctx) {}
    virtual ~DeviceDriver() = default;
    DeviceDriver(const DeviceDriver&) = delete;
    DeviceDriver& operator=(const DeviceDriver&) = delete;

    virtual void open_device() = 0;
    virtual void set_scaling() = 0;
    virtual void move_to(int32_t x, int32_t y) = 0;
    virtual void draw_to(int32_t x, int32_t y) = 0;
    virtual void select_pen(int16_t pen) = 0;
    virtual void end_page(int16_t kind) = 0;
    virtual void close_device() = 0;
    // x1 <= x2, y1 <= y2, already clipped to the device limits. Only the
    // colour screen fills; the default does nothing.
    virtual void fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        (void)x1; (void)y1; (void)x2; (void)y2;
    }
    // The engine's keyboard check between records: a waiting key, taken
    // out, or nothing. Drivers that show their own screen take it there.
    virtual std::optional<Key> key_check();

    // A pen plotter's extra device-file words, once open_device has read
    // them; nullptr for the other devices.
    virtual const PlotterExtras* plotter_extras() const { return nullptr; }
    // The plotter's own pen (from 1) that draws engine pen PEN; 0 where the
    // driver has no such numbering.
    virtual int carousel_pen(int16_t pen) const {
        (void)pen;
        return 0;
    }
    // The frame of a roll that draws device point (x, y), counted from 0 in
    // the order the frames are plotted; 0 where a page is one sheet.
    virtual int32_t frame_of(int32_t x, int32_t y) const {
        (void)x; (void)y;
        return 0;
    }

protected:
    DeviceContext ctx_;
};

}  // namespace tb
