// The plot transform: plot units to device units, set up in floating point
// once per window and applied with 32-bit integer products and shifts.
#pragma once
#include <array>
#include <cstdint>

#include "common/arith.hpp"
#include "common/fixed_point.hpp"
#include "devices/device.hpp"
#include "engine/drawing_state.hpp"

namespace tb::engine {

struct Engine;

enum TransformState : int16_t { kNoTransform = 0, kSettingUp = -1, kTransformValid = 1 };

struct Transform {
    int16_t state = kNoTransform;
    Box window;                 // plot units: the window it was set up for
    FixedRow row_x, row_y;
    double hatch_unit = 1.0;    // plot units, at least 1
    int32_t dash_period = 10;   // plot units
    std::array<int32_t, 2> plot_extent{};  // the last plot size record

    int32_t device_x(int32_t x, int32_t y) const { return row_x.apply(x, y); }
    int32_t device_y(int32_t x, int32_t y) const { return row_y.apply(x, y); }
};

struct Point {
    int32_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

inline Point to_device(const Transform& xf, int32_t x, int32_t y) { return {xf.device_x(x, y), xf.device_y(x, y)}; }

// Device point to plot units with the current double matrix, each rounded
// to the nearest integer, halves away from zero.
Point to_plot(const DeviceDescription& desc, double dx, double dy);

// Sets the transform up for the window (x1, y1)-(x2, y2) in plot units
// unless it is already valid; set_scaling has just filled the description.
void set_up_transform(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The device clip bounds of the current clip window, and the page extent.
void update_device_clip(Engine& e);

// Window tiling.
void window_setup_at_page_start(Engine& e);
void next_window(Engine& e);
void draw_window_caption(Engine& e);

// set_scaling, transform state "being set up" and the set-up for the
// current tile, as every tile change does.
void set_up_current_window(Engine& e);

}  // namespace tb::engine
