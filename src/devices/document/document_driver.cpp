#include "devices/document/document_driver.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/exit_request.hpp"
#include "common/path_search.hpp"
#include "devices/config_words.hpp"
#include "devices/output_errors.hpp"
#include "platform/console.hpp"

namespace tb {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// A long path is stroked in parts so that cairo's path stays small.
constexpr std::size_t kMaxPathSegments = 4096;
// Solid shading lines are drawn this much wider than their spacing, so that
// neighbours overlap and no seam shows between them.
constexpr double kSolidOverlap = 1.5;

class PortSink final : public DocumentSink {
public:
    PortSink(int port, const PortOptions& options) : port_(port, options) {}
    int open(const std::string& name) override { return port_.open_port(name); }
    int write(const unsigned char* bytes, std::size_t count) override { return port_.write_port(bytes, count); }
    int close() override { return port_.close_port(); }
    OutputPort* port() override { return &port_; }

private:
    OutputPort port_;
};

cairo_status_t write_to_driver(void* closure, const unsigned char* data, unsigned int length) {
    auto* driver = static_cast<DocumentDriver*>(closure);
    return driver->write_bytes(data, length) == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

DocumentDriver::DocumentDriver(DeviceContext ctx, DocumentOptions options)
    : DeviceDriver(ctx), options_(std::move(options)) {}

DocumentDriver::~DocumentDriver() {
    // Only reached without close_device after a fatal error: the partial
    // document is dropped.
    if (cr_) cairo_destroy(cr_);
    if (surface_) {
        write_failed_ = true;  // nothing more may reach the sink
        cairo_surface_destroy(surface_);
    }
}

std::string DocumentDriver::port_file_name(DocumentFormat format, int page) {
    char name[32];
    if (format == DocumentFormat::Pdf) return "plot.pdf";
    std::snprintf(name, sizeof name, "plot%02d.%s", page, format_extension(format));
    return name;
}

int DocumentDriver::write_bytes(const unsigned char* bytes, std::size_t count) {
    // cairo writes in small pieces: they are gathered into blocks for the sink.
    if (write_failed_ || !sink_) return -1;
    if (buffer_.size() + count > kOutputBlock) flush_output();
    if (count >= kOutputBlock) {
        if (!write_failed_ && sink_->write(bytes, count) != 0) write_failed_ = true;
    } else {
        buffer_.insert(buffer_.end(), bytes, bytes + count);
    }
    return write_failed_ ? -1 : 0;
}

void DocumentDriver::flush_output() {
    if (!buffer_.empty() && !write_failed_ && sink_->write(buffer_.data(), buffer_.size()) != 0) write_failed_ = true;
    buffer_.clear();
}

void DocumentDriver::fail(const std::string& message) {
    Console& con = ctx_.console;
    con.clear_text_screen();
    con.write(message);
    con.write("Plot aborted.\n\n");
    con.write("Press any key to continue....\n");
    con.wait_key();
    throw ExitRequest{2};
}

void DocumentDriver::check_output() {
    if (!write_failed_ && (!cr_ || cairo_status(cr_) == CAIRO_STATUS_SUCCESS)) return;
    if (!write_failed_) fail(std::string("Document output failed: ") + cairo_status_to_string(cairo_status(cr_)) + "\n");
    OutputPort* port = sink_->port();
    if (port) output_error_box(ctx_.console, *port, ErrorBoxStyle::ClearAndKey);
    fail("Error writing to output device\n");
}

// ---- open --------------------------------------------------------------

void DocumentDriver::read_configuration() {
    if (options_.config_file && options_.config_file->empty()) return;
    const std::string given = options_.config_file.value_or(ctx_.settings.config_file);
    const bool named = !given.empty();
    const std::string name = named ? given : std::string(kDefaultConfigFile);
    std::FILE* f = path_search_open(name, "r");
    if (!f) {
        // Without a file of its own the document is a PDF on A4 landscape.
        if (named) fail("Configuration file " + name + " not found.\n");
        return;
    }
    const std::string text = read_whole(f);
    std::fclose(f);
    DocumentConfigResult r = parse_document_config(text, name);
    if (!r.config) fail(r.error);
    config_ = *r.config;
}

void DocumentDriver::open_device() {
    read_configuration();
    if (options_.adjust_config) options_.adjust_config(config_);

    const PaperSize page = config_.page();
    device_per_mm_ = config_.unit;
    device_width_ = static_cast<int32_t>(std::lround(page.width_mm * device_per_mm_));
    device_height_ = static_cast<int32_t>(std::lround(page.height_mm * device_per_mm_));
    if (config_.format == DocumentFormat::Png) {
        page_width_pt_ = std::ceil(page.width_mm * config_.resolution / 25.4);
        page_height_pt_ = std::ceil(page.height_mm * config_.resolution / 25.4);
        if (page_width_pt_ > DocumentLimits::kMaxPixels || page_height_pt_ > DocumentLimits::kMaxPixels)
            fail("A PNG page of " + std::to_string(static_cast<long>(page_width_pt_)) + " x " +
                 std::to_string(static_cast<long>(page_height_pt_)) +
                 " pixels is too large (20000 at most); lower the RESOLUTION.\n");
    } else {
        page_width_pt_ = page.width_mm * kPointsPerMm;
        page_height_pt_ = page.height_mm * kPointsPerMm;
    }

    // The shading of a plotter with 0.025 mm units, scaled to this unit.
    ctx_.desc.hatch_base_spacing = std::max<int32_t>(1, static_cast<int32_t>(std::lround(7.5 * device_per_mm_)));
    ctx_.desc.solid_fill_spacing = std::max<int32_t>(1, static_cast<int32_t>(std::lround(0.25 * device_per_mm_)));

    if (options_.make_sink) {
        sink_ = options_.make_sink();
    } else {
        PortOptions port = options_.port;
        port.document_format = format_mime_type(config_.format);
        sink_ = std::make_unique<PortSink>(ctx_.settings.port, port);
    }
    pages_done_ = 0;
    pen_ = 1;
    if (config_.format == DocumentFormat::Pdf) open_file(1);
}

// ---- files and pages ---------------------------------------------------

void DocumentDriver::open_file(int page) {
    file_name_ = options_.file_name ? options_.file_name(config_.format, page)
                                    : port_file_name(config_.format, page);
    if (sink_->open(file_name_) != 0) open_failure_box(ctx_.console, ErrorBoxStyle::ClearAndKey);
    write_failed_ = false;
    buffer_.clear();
    buffer_.reserve(kOutputBlock);
    switch (config_.format) {
        case DocumentFormat::Pdf:
            surface_ = cairo_pdf_surface_create_for_stream(write_to_driver, this, page_width_pt_, page_height_pt_);
            cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "TB-PLOT");
            break;
        case DocumentFormat::Svg:
            surface_ = cairo_svg_surface_create_for_stream(write_to_driver, this, page_width_pt_, page_height_pt_);
            cairo_svg_surface_set_document_unit(surface_, CAIRO_SVG_UNIT_PT);
            break;
        case DocumentFormat::Png:
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(page_width_pt_),
                                                  static_cast<int>(page_height_pt_));
            break;
    }
    cr_ = cairo_create(surface_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
        fail(std::string("Document cannot be made: ") + cairo_status_to_string(cairo_status(cr_)) + "\n");
}

void DocumentDriver::close_file() {
    if (!surface_) return;
    if (config_.format == DocumentFormat::Png && !write_failed_)
        if (cairo_surface_write_to_png_stream(surface_, write_to_driver, this) != CAIRO_STATUS_SUCCESS)
            write_failed_ = true;
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (status != CAIRO_STATUS_SUCCESS && !write_failed_)
        fail(std::string("Document output failed: ") + cairo_status_to_string(status) + "\n");
    flush_output();
    check_output();
    // Buffered bytes reach the port's file only now, and the file is put in
    // place: a failure here is a write failure like any other.
    if (sink_->close() != 0) {
        write_failed_ = true;
        check_output();
    }
    if (options_.on_file_done) options_.on_file_done(file_name_);
}

void DocumentDriver::begin_page() {
    if (page_open_) return;
    if (!cr_) open_file(pages_done_ + 1);
    page_open_ = true;
    cairo_identity_matrix(cr_);
    const Rgb& bg = config_.background;
    cairo_set_source_rgb(cr_, bg.r / 255.0, bg.g / 255.0, bg.b / 255.0);
    cairo_paint(cr_);
    const double per_mm = config_.format == DocumentFormat::Png ? config_.resolution / 25.4 : kPointsPerMm;
    cairo_scale(cr_, per_mm / device_per_mm_, per_mm / device_per_mm_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    path_open_ = false;
    path_stroke_ = Stroke{};
}

void DocumentDriver::finish_page() {
    begin_page();  // an empty page is a page too
    stroke_path();
    ++pages_done_;
    page_open_ = false;
    if (config_.format == DocumentFormat::Pdf) {
        cairo_show_page(cr_);
        check_output();
    } else {
        close_file();
    }
}

// ---- scaling -----------------------------------------------------------

void DocumentDriver::set_scaling() {
    DeviceDescription& d = ctx_.desc;
    if (d.scaling_done == 1) return;
    // Device units per plot unit of 0.1 mm.
    const double k = device_per_mm_ / 10.0;
    const double w = device_width_ / k, h = device_height_ / k;  // plot units
    if (d.orientation == 0) {
        d.M11 = k;
        d.M12 = 0;
        d.M21 = 0;
        d.M22 = k;
        d.origin_x = 0;
        d.origin_y = 0;
        d.plot_width = w;
        d.plot_height = h;
        d.limit_x0 = 0;
        d.limit_y0 = 0;
        d.limit_x1 = device_width_;
        d.limit_y1 = device_height_;
    } else {
        // Turned: the plot's top edge runs up the left side of the page.
        d.M11 = 0;
        d.M12 = k;
        d.M21 = -k;
        d.M22 = 0;
        d.origin_x = 0;
        d.origin_y = device_height_;
        d.plot_width = h;
        d.plot_height = w;
        d.limit_x0 = 0;
        d.limit_y0 = device_height_;
        d.limit_x1 = device_width_;
        d.limit_y1 = 0;
    }
    d.scaling_done = 1;
}

// ---- drawing -----------------------------------------------------------

DocumentDriver::Stroke DocumentDriver::stroke_for_pen() const {
    const DocumentPen& p = config_.pens[static_cast<std::size_t>(pen_ & 15)];
    double width = p.width_mm * device_per_mm_;
    if (ctx_.engine.shading_solid()) width = std::max(width, ctx_.desc.solid_fill_spacing * kSolidOverlap);
    return Stroke{static_cast<int16_t>(pen_ & 15), width};
}

void DocumentDriver::stroke_path() {
    if (!path_open_) return;
    const Rgb& c = config_.pens[static_cast<std::size_t>(path_stroke_.pen)].colour;
    cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cairo_set_line_width(cr_, path_stroke_.width);
    cairo_stroke(cr_);
    path_open_ = false;
    path_segments_ = 0;
}

void DocumentDriver::use_stroke(const Stroke& s) {
    if (path_open_ && s == path_stroke_ && path_segments_ < kMaxPathSegments) return;
    if (path_open_) {
        stroke_path();
        cairo_move_to(cr_, at_x_, at_y_);  // the draw goes on from here
    }
    path_stroke_ = s;
    path_open_ = true;
}

void DocumentDriver::move_to(int32_t x, int32_t y) {
    begin_page();
    if (path_open_ && x == at_x_ && y == at_y_) return;
    at_x_ = x;
    at_y_ = y;
    if (path_open_) cairo_move_to(cr_, x, y);
}

void DocumentDriver::draw_to(int32_t x, int32_t y) {
    begin_page();
    const bool fresh = !path_open_;
    use_stroke(stroke_for_pen());
    if (fresh) cairo_move_to(cr_, at_x_, at_y_);
    cairo_line_to(cr_, x, y);
    ++path_segments_;
    at_x_ = x;
    at_y_ = y;
}

void DocumentDriver::select_pen(int16_t pen) { pen_ = pen; }

void DocumentDriver::fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    begin_page();
    stroke_path();
    const Rgb& c = config_.pens[static_cast<std::size_t>(pen_ & 15)].colour;
    cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cairo_rectangle(cr_, x1, y1, static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
    cairo_fill(cr_);
}

void DocumentDriver::end_page(int16_t kind) {
    (void)kind;  // every page ends the same: the next begins at its first drawing
    finish_page();
}

void DocumentDriver::close_device() {
    if (!sink_) return;
    if (page_open_) finish_page();
    if (config_.format == DocumentFormat::Pdf) close_file();
    sink_.reset();
}

}  // namespace tb
