#include "devices/trace_driver.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "common/exit_request.hpp"
#include "devices/plot_outputs.hpp"

namespace tb {

TraceDriver::TraceDriver(std::unique_ptr<DeviceDriver> inner, DeviceContext ctx, const std::string& trace_file)
    : DeviceDriver(ctx), inner_(std::move(inner)) {
    out_ = std::fopen(trace_file.c_str(), "w");
    if (!out_) throw Error("cannot create trace file " + trace_file + ": " + std::strerror(errno));
    // The port's handshake goes into the same trace, in order with the calls.
    if (ctx_.outputs) ctx_.outputs->trace = [this](const std::string& line) { log("port %s", line.c_str()); };
}

TraceDriver::~TraceDriver() {
    if (ctx_.outputs) ctx_.outputs->trace = nullptr;
    if (out_) std::fclose(out_);
}

void TraceDriver::log(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vfprintf(out_, format, ap);
    va_end(ap);
    std::fputc('\n', out_);
}

// Each call is logged before it is handed on, so that a call that ends the
// program is in the trace too.
void TraceDriver::open_device() {
    log("open_device");
    inner_->open_device();
}

void TraceDriver::set_scaling() {
    log("set_scaling");
    inner_->set_scaling();
}

void TraceDriver::move_to(int32_t x, int32_t y) {
    log("move_to %d %d", x, y);
    inner_->move_to(x, y);
}

void TraceDriver::draw_to(int32_t x, int32_t y) {
    log("draw_to %d %d", x, y);
    inner_->draw_to(x, y);
}

void TraceDriver::select_pen(int16_t pen) {
    log("select_pen %d", pen);
    inner_->select_pen(pen);
}

void TraceDriver::end_page(int16_t kind) {
    log("end_page %d", kind);
    std::fflush(out_);  // a page end may wait for the user
    inner_->end_page(kind);
}

void TraceDriver::close_device() {
    log("close_device");
    std::fflush(out_);
    inner_->close_device();
}

void TraceDriver::fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    log("fill_box %d %d %d %d", x1, y1, x2, y2);
    inner_->fill_box(x1, y1, x2, y2);
}

std::unique_ptr<DeviceDriver> wrap_with_trace_if_asked(std::unique_ptr<DeviceDriver> inner, DeviceContext ctx) {
    const char* file = std::getenv("TB_TRACE");
    if (!inner || !file || !*file) return inner;
    return std::make_unique<TraceDriver>(std::move(inner), ctx, file);
}

}  // namespace tb
