/*
 * Records a plot as vectors in two work files and prints them page by page as raster lines.
 * Opening the device reads the configuration, on which the strip buffer, the scaling and the
 * output line all depend, so it must come first. Moves and draws then go to the vector writer, and
 * the end of a page reads the vectors back strip by strip, encodes the rows and sends them to the
 * port. Open work files mean that the plot is still running; once they are closed, draws and page
 * ends do nothing.
 */
#include "devices/raster/raster_driver.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "common/arith.hpp"
#include "common/exit_request.hpp"
#include "common/path_search.hpp"
#include "devices/config_words.hpp"
#include "devices/output_errors.hpp"
#include "devices/raster/strip_buffer.hpp"
#include "devices/relative_moves.hpp"
#include "platform/console.hpp"

namespace tb {

RasterDriver::RasterDriver(DeviceContext ctx, RasterOptions options)
    : DeviceDriver(ctx), options_(std::move(options)) {}

// The work files have no names left to delete; closing them frees their space.
RasterDriver::~RasterDriver() = default;

// ---- failures ----------------------------------------------------------

void RasterDriver::configuration_failure(const std::string& name, const std::string& why) {
    // Called while the configuration is read, before the port is created, so there is no port to
    // give up here.
    Console& con = ctx_.console;
    con.print("Error in configuration file %s\n", name.c_str());
    con.print("%s\n", why.c_str());
    con.write("Plot aborted\n");
    throw ExitRequest{2};
}

void RasterDriver::work_file_failure(const char* what, const std::string& name) {
    // Saved first, because getcwd and the output below may change errno before it is turned into
    // text.
    const int err = errno;
    // Beside the console's line, on standard error: where and why.
    if (ctx_.outputs) {
        char cwd[4096];
        const char* dir = ::getcwd(cwd, sizeof cwd) ? cwd : "the current directory";
        ctx_.outputs->say(std::string("tb-plot: cannot ") + what + " the work file " + name + " in " + dir + ": " +
                          std::strerror(err));
    }
    ctx_.console.print("Failed to %s output file %s\n", what, name.c_str());
    // There is no port yet when the first work files fail in open_device; later failures must give
    // it up before the exit.
    if (port_) port_->abandon_port();
    throw ExitRequest{2};
}

// ---- open --------------------------------------------------------------

void RasterDriver::create_work_files() {
    for (WorkFile* f : {&dat_, &map_})
        if (!f->create()) work_file_failure("open", f->name());
}

void RasterDriver::read_configuration(const std::string& name) {
    std::FILE* f = path_search_open(name, "r");
    if (!f) {
        ctx_.console.print("Failed to open configuration file %s\n", name.c_str());
        throw ExitRequest{2};
    }
    const std::string text = read_whole(f);
    std::fclose(f);
    // The result is moved into cfg_ only when parsing succeeded; configuration_failure does not
    // return.
    RasterConfigResult r = parse_raster_config(text);
    if (!r.config) configuration_failure(name, r.error);
    cfg_ = std::move(*r.config);
}

void RasterDriver::open_device() {
    const std::string name =
        ctx_.settings.config_file.empty() ? std::string(kDefaultConfigFile) : ctx_.settings.config_file;
    create_work_files();
    read_configuration(name);
    // Must follow read_configuration, which sets the roll flag.
    if (cfg_.roll) ctx_.settings.placement = roll_placement(ctx_.settings.placement, ctx_.desc.orientation);

    strip_ = std::make_unique<StripBuffer>(cfg_.strip_lines, cfg_.line_bytes);
    // The writer is given the strip height of the buffer itself, as print_page reads the vectors
    // back in strips of that height.
    writer_.set_layout(strip_->strip_lines(), static_cast<int32_t>(cfg_.dots_x) + 1);
    ctx_.desc.solid_fill_spacing = 1;
    // Dots across in 75 plot units: 960 dots over 2000 units give 960 * 75 / 2000 = 36. The parser
    // keeps size_y above 0, but a tiny size can make the quotient huge, hence the clamp.
    ctx_.desc.hatch_base_spacing = clamp_to_int32(std::trunc(cfg_.dots_y * 75.0 / cfg_.size_y));

    writer_.start_page();
    pen_ = 0;

    // A PRINT entry in the configuration wins over the port in the settings.
    port_ = std::make_unique<OutputPort>(cfg_.port.value_or(ctx_.settings.port), options_.port);
    if (port_->open_port(kOutputFile) != 0) open_failure_box(ctx_.console, *port_, ErrorBoxStyle::Plain);

    try {
        // One buffer serves every output line. The pre and post bytes are copied in once below,
        // and print_page rewrites only the data between them. With 3 pre bytes, 2 post bytes,
        // BYTES 120 and SWAP 6 it holds 3 + 960 + 2 = 965 bytes.
        line_.assign(cfg_.pre.size() + cfg_.data_bytes() + cfg_.post.size(), 0);
    } catch (const std::bad_alloc&) {
        ctx_.console.write("Memory allocation failure in rasteriser\n");
        port_->abandon_port();
        throw ExitRequest{2};
    }
    std::copy(cfg_.pre.begin(), cfg_.pre.end(), line_.begin());
    std::copy(cfg_.post.begin(), cfg_.post.end(), line_.end() - static_cast<std::ptrdiff_t>(cfg_.post.size()));
}

// ---- scaling -----------------------------------------------------------

void RasterDriver::set_scaling() {
    DeviceDescription& d = ctx_.desc;
    // Scaling that is already marked as done is left as it stands.
    if (d.scaling_done == 1) return;
    const double nx = cfg_.dots_x, ny = cfg_.dots_y;
    const double sx = cfg_.size_x, sy = cfg_.size_y;
    if (d.orientation == 0) {
        // Plot x runs along the paper feed, plot y across it from device y = ny.
        d.M11 = (nx - 1) / sx;
        d.M12 = 0;
        d.M21 = 0;
        // Negative because device y falls as plot y rises: plot y 0 lands on dot ny and plot y sy
        // on dot 0.
        d.M22 = -ny / sy;
        d.origin_x = 1;
        d.origin_y = ny;
        d.plot_width = sx;
        d.plot_height = sy;
        d.limit_x0 = 1;
        d.limit_y0 = cfg_.dots_y;
        d.limit_x1 = cfg_.dots_x;
        d.limit_y1 = 0;
    } else {
        // The axes change places: plot y now runs along the feed and plot x across it, so width
        // and height are exchanged too. Both device axes start at dot 1, and the factors use one
        // dot less so that the far edge lands on nx or ny.
        d.M11 = 0;
        d.M12 = (nx - 1) / sx;
        d.M21 = (ny - 1) / sy;
        d.M22 = 0;
        d.origin_x = 1;
        d.origin_y = 1;
        d.plot_width = sy;
        d.plot_height = sx;
        d.limit_x0 = 1;
        d.limit_y0 = 1;
        d.limit_x1 = cfg_.dots_x;
        d.limit_y1 = cfg_.dots_y;
    }
    d.scaling_done = 1;
}

// ---- recording ---------------------------------------------------------

// Text is recorded as pen 1 and solid shading as the negated pen, so that
// only the lines of pen 2 itself are drawn two dots wide.
int16_t RasterDriver::pen_attribute() const {
    if (ctx_.engine.drawing_text()) return 1;
    // Pen 2 becomes -2 here, which StripBuffer::draw does not take for the wide attribute 2, so
    // shading lines stay one dot wide.
    if (ctx_.engine.shading_solid()) return static_cast<int16_t>(-pen_);
    return pen_;
}

void RasterDriver::move_to(int32_t x, int32_t y) { writer_.move_to(x, y); }

void RasterDriver::draw_to(int32_t x, int32_t y) {
    if (!dat_.is_open()) return;  // the plot has ended
    writer_.draw_to(x, y, pen_attribute());
    // Checked after every draw, so a failed write ends the plot here and not only at the end of
    // the page.
    if (!writer_.ok()) work_file_failure("write", writer_.failed_file());
}

void RasterDriver::select_pen(int16_t pen) {
    // Later draws take their attribute from pen_, so the polyline in progress ends with the old
    // pen.
    pen_ = pen;
    writer_.break_polyline();
}

// ---- pages -------------------------------------------------------------

void RasterDriver::write(const uint8_t* bytes, std::size_t count) {
    if (port_->write_port(bytes, count) != 0) output_error_box(ctx_.console, *port_, ErrorBoxStyle::Plain);
}

bool RasterDriver::print_page() {
    StripBuffer& strip = *strip_;
    const int32_t lines = strip.strip_lines();
    const int group = cfg_.group_lines();
    // Points just behind the pre bytes, so encoding leaves the control bytes on both sides intact.
    uint8_t* data = line_.data() + cfg_.pre.size();
    strip.start_page();
    bool more = true;
    while (more) {
        strip.next_strip();
        // Printing goes on while the files hold more or a line reaches the strip's last row. With
        // STRIP 24, a line from x 10 to 60 reaches on from origins 0 and 24 but not from 48, where
        // the last row is 72, so three strips are printed. An empty page still prints one strip.
        bool reaches_on = false;
        more = read_strip_lines(dat_, map_, strip.origin(), lines, [&](const VectorLine& l) {
            if (strip.draw(l)) reaches_on = true;
        });
        more = more || reaches_on;
        // Row number lines is left out: it is the overlap row, which next_strip makes row 0 of the
        // following strip.
        for (int32_t r = 0; r + group <= lines; r += group) {
            if (ctx_.engine.interrupted()) {
                ctx_.request.page_action = kPageActionAbort;
                return false;
            }
            encode_output_line(strip, r, cfg_.swap, data);
            write(line_);
        }
    }
    return true;
}

void RasterDriver::end_page(int16_t kind) {
    if (!dat_.is_open()) return;  // the plot has ended
    // Must come before print_page, which reads the recorded vectors back.
    writer_.finish_page();
    if (!writer_.ok()) work_file_failure("write", writer_.failed_file());

    write(cfg_.start);
    const bool printed = print_page();
    // Sent after an abort as well, so the printer gets its closing bytes even when the page is cut
    // short.
    write(cfg_.stop);

    dat_.close();
    map_.close();
    // An aborted page is the last one.
    if (kind == kEndPageLast || !printed) return;
    // Each page records into new work files, and start_page needs them open.
    create_work_files();
    writer_.start_page();
}

void RasterDriver::close_device() {
    // The port is missing when opening failed before it was created.
    if (port_ && port_->close_port() != 0) output_error_box(ctx_.console, *port_, ErrorBoxStyle::Plain);
    line_.clear();
    line_.shrink_to_fit();
    dat_.close();
    map_.close();
}

}  // namespace tb
