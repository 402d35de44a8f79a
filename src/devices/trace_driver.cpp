#include "devices/trace_driver.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "common/exit_request.hpp"
#include "devices/plot_outputs.hpp"

namespace tb {

TraceDriver::TraceDriver(std::unique_ptr<DeviceDriver> inner, DeviceContext ctx, const std::string& trace_file)
    : DeviceDriver(ctx), inner_(std::move(inner)), name_(trace_file) {
    if (!out_.create(trace_file, kept_file_mode(trace_file)))
        throw Error("cannot create trace file " + trace_file + ": " + std::strerror(errno));
    // The port's handshake goes into the same trace, in order with the calls.
    if (ctx_.outputs) ctx_.outputs->trace = [this](const std::string& line) { log("port %s", line.c_str()); };
}

// A plot that ended before close_device keeps its trace too; a failure can
// only be told here.
TraceDriver::~TraceDriver() {
    if (ctx_.outputs) ctx_.outputs->trace = nullptr;
    if (const auto why = finish()) std::fprintf(stderr, "tb-plot: %s\n", why->c_str());
}

std::optional<std::string> TraceDriver::finish() {
    if (!out_.get()) return std::nullopt;
    if (out_.commit()) return std::nullopt;
    return "cannot write trace file " + name_ + ": " + std::strerror(errno);
}

void TraceDriver::log(const char* format, ...) {
    std::FILE* out = out_.get();
    if (!out) return;  // after close_device
    va_list ap;
    va_start(ap, format);
    std::vfprintf(out, format, ap);
    va_end(ap);
    std::fputc('\n', out);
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
    inner_->end_page(kind);
}

void TraceDriver::close_device() {
    log("close_device");
    inner_->close_device();
    if (const auto why = finish()) throw Error(*why);
}

void TraceDriver::fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    log("fill_box %d %d %d %d", x1, y1, x2, y2);
    inner_->fill_box(x1, y1, x2, y2);
}

std::unique_ptr<DeviceDriver> wrap_with_trace_if_asked(std::unique_ptr<DeviceDriver> inner, DeviceContext ctx) {
    const char* file = std::getenv("TB_TRACE");
    // An empty TB_TRACE counts as unset. A null driver goes back as it is, since the wrapper calls
    // inner_ without testing it.
    if (!inner || !file || !*file) return inner;
    return std::make_unique<TraceDriver>(std::move(inner), ctx, file);
}

}  // namespace tb
