// TB_TRACE=FILE: every driver call logged to FILE, one line each, in the
// order made, then handed on unchanged to the driver that does the work:
//   open_device, set_scaling, move_to X Y, draw_to X Y, select_pen P,
//   end_page K, fill_box X1 Y1 X2 Y2, close_device
// and, among them, the port's handshake as "port ..." lines (blocks sent,
// queries and answers, XOFF and XON).
// The trace is written beside FILE and put in its place after close_device
// (or, when the plot ends before it, when the driver is dropped), so an
// earlier trace is lost only to a complete new one.
#pragma once
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "common/replacement_file.hpp"
#include "devices/device.hpp"

namespace tb {

class TraceDriver : public DeviceDriver {
public:
    // Throws Error when the trace file cannot be created; close_device
    // throws Error when it cannot be written, naming it with the reason.
    TraceDriver(std::unique_ptr<DeviceDriver> inner, DeviceContext ctx, const std::string& trace_file);
    ~TraceDriver() override;

    void open_device() override;
    void set_scaling() override;
    void move_to(int32_t x, int32_t y) override;
    void draw_to(int32_t x, int32_t y) override;
    void select_pen(int16_t pen) override;
    void end_page(int16_t kind) override;
    void close_device() override;
    void fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    std::optional<Key> key_check() override { return inner_->key_check(); }  // not a driver call: not logged

    DeviceDriver& inner() { return *inner_; }

private:
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Puts the trace in place; the reason for the user when that fails.
    std::optional<std::string> finish();

    std::unique_ptr<DeviceDriver> inner_;
    ReplacementStream out_;
    std::string name_;
};

// INNER wrapped in a TraceDriver when TB_TRACE names a file, else INNER as
// it is (also when INNER is nullptr).
std::unique_ptr<DeviceDriver> wrap_with_trace_if_asked(std::unique_ptr<DeviceDriver> inner, DeviceContext ctx);

}  // namespace tb
