// What the rendering services (stroke text, symbols and arcs, the library
// machine) ask of the engine. The render subsystem knows nothing of the
// engine: the engine implements RenderHost and hands it to the Renderer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/segment_clip.hpp"
#include "dad/byte_source.hpp"

namespace tb::render {

struct Point {
    int32_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The device description's matrix: device units per plot unit.
struct DeviceMatrix {
    double M11 = 0, M12 = 0, M21 = 0, M22 = 0;
    friend bool operator==(const DeviceMatrix&, const DeviceMatrix&) = default;
};

class RenderHost {
public:
    virtual ~RenderHost() = default;

    // --- Drawing in plot units
    // The engine's line primitive: clip window, line style, area edges.
    virtual void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    // Saves the whole line style (type, width, dash pattern and phase) and sets (type, width) as record 14 does.
    virtual void push_line_style(int32_t type, int32_t width) = 0;
    // Puts back the line style saved by the matching push_line_style.
    virtual void pop_line_style() = 0;
    // Area start as record 15 (pattern 9 = solid; a negative pen = the current pen).
    virtual void area_start(int32_t pattern, int32_t pen) = 0;
    // Area end as record 16: shades what was collected (device units while text is drawn).
    virtual void area_end() = 0;
    // True between an area start that collects and its area end.
    virtual bool area_collecting() const = 0;
    // Saves the area state, switches collecting off and points the edge store to a private one.
    virtual void begin_private_area() = 0;
    // Restores the area state and edge store saved by begin_private_area.
    virtual void end_private_area() = 0;
    // While collecting: records a glyph stroke in device units as the line primitive records a line
    // (its part inside the device clip bounds as an edge, boundary pieces along those bounds).
    virtual void record_text_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;

    // --- Transform and device
    // The plot transform's integer forward map, plot units to device units.
    virtual Point to_device(int32_t x, int32_t y) const = 0;
    // True while the plot transform is valid (set up for the current window).
    virtual bool transform_valid() const = 0;
    // The device description's matrix M11..M22 of the current transform.
    virtual DeviceMatrix device_matrix() const = 0;
    // The device clip bounds (device units) of the current clip window.
    virtual Box device_clip() const = 0;
    // The installed driver's move_to, device units.
    virtual void move_to(int32_t x, int32_t y) = 0;
    // The installed driver's draw_to, device units.
    virtual void draw_to(int32_t x, int32_t y) = 0;
    // Sets or clears the text-being-drawn flag of the drawing state.
    virtual void set_text_being_drawn(bool on) = 0;

    // --- Library machine
    // The record reader reads from `memory` from now on; nullptr: back to the plot file where it stood.
    virtual void set_record_source(dad::ByteSource* memory) = 0;

    // --- Messages
    // Shows one message line on the text screen; the plot goes on.
    virtual void print_message(const std::string& text) = 0;
    // Shows the lines on the cleared text screen, waits for a key and ends the run with the status
    // (throws ExitRequest; does not return).
    virtual void fail(const std::vector<std::string>& lines, int status) = 0;
};

}  // namespace tb::render
