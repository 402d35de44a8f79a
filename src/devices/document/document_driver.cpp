#include "devices/document/document_driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "common/exit_request.hpp"
#include "common/path_search.hpp"
#include "common/version.hpp"
#include "devices/config_words.hpp"
#include "devices/output_errors.hpp"
#include "platform/console.hpp"

namespace tb {

namespace {

class PortSink final : public DocumentSink {
public:
    PortSink(int port, const PortOptions& options) : port_(port, options) {}
    // A file per page: each is put in place with the others at the end.
    int open(const std::string& name) override {
        return opened_++ == 0 ? port_.open_port(name) : port_.next_file(name);
    }
    int write(const unsigned char* bytes, std::size_t count) override { return port_.write_port(bytes, count); }
    int close() override { return port_.flush_port(); }
    int finish() override { return port_.close_port(); }
    OutputPort* port() override { return &port_; }
    std::string error() const override { return port_.error(); }

private:
    OutputPort port_;
    int opened_ = 0;
};

}  // namespace

DocumentDriver::DocumentDriver(DeviceContext ctx, DocumentOptions options)
    : DeviceDriver(ctx), options_(std::move(options)) {}

// Only reached without close_device after a fatal error: the sink drops
// the partial document and leaves what stood under its name.
DocumentDriver::~DocumentDriver() = default;

std::string DocumentDriver::port_file_name(DocumentFormat format, int page) {
    char name[32];
    if (format == DocumentFormat::Pdf) return "plot.pdf";
    // The width of two is a minimum: page 1 gives plot01.svg and page 100 gives plot100.svg.
    std::snprintf(name, sizeof name, "plot%02d.%s", page, format_extension(format));
    return name;
}

bool DocumentDriver::write_bytes(std::string_view bytes) {
    if (write_failed_ || !sink_) return false;
    if (sink_->write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 0) write_failed_ = true;
    return !write_failed_;
}

// Never returns, so callers need no path after it. The message must end in its own newline, since
// the next text follows directly.
void DocumentDriver::fail(const std::string& message) {
    Console& con = ctx_.console;
    con.clear_text_screen();
    con.write(message);
    con.write("Plot aborted.\n\n");
    con.write("Press any key to continue....\n");
    con.wait_key();
    throw ExitRequest{2};
}

void DocumentDriver::sink_failure(bool opening) {
    writer_.reset();
    if (OutputPort* port = sink_->port()) {
        if (opening) open_failure_box(ctx_.console, *port, ErrorBoxStyle::ClearAndKey);
        output_error_box(ctx_.console, *port, ErrorBoxStyle::ClearAndKey);
    }
    // No port: the sink names the file, then the same box.
    ctx_.console.clear_text_screen();
    const std::string why = sink_->error();
    if (!why.empty()) ctx_.console.write(why + "\n");
    if (opening) open_failure_box(ctx_.console, ErrorBoxStyle::Plain);
    ctx_.console.write("Error writing to output device\n");
    ctx_.console.write("Plot aborted\n");
    throw ExitRequest{2};
}

void DocumentDriver::check_output() {
    if (write_failed_) sink_failure(false);
}

// ---- open --------------------------------------------------------------

void DocumentDriver::read_configuration() {
    // A name that is set but empty means no file at all, whereas an unset one falls back to the
    // settings and then to the default name. Only a file asked for by name has to exist.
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

    const PaperSize paper = config_.page();
    if (std::min(paper.width_mm, paper.height_mm) - 2 * config_.margin_mm < DocumentLimits::kMinPaperMm)
        fail("A margin of " + std::to_string(std::lround(config_.margin_mm)) +
             " mm leaves less than 10 mm of the paper to draw on.\n");
    page_ = DocumentPage{};
    page_.width_mm = paper.width_mm;
    page_.height_mm = paper.height_mm;
    page_.units_per_mm = config_.unit;
    page_.width = static_cast<int32_t>(std::lround(paper.width_mm * config_.unit));
    page_.height = static_cast<int32_t>(std::lround(paper.height_mm * config_.unit));
    page_.background = config_.background;
    for (int p = 0; p < DocumentConfig::kPens; ++p) {
        const DocumentPen& pen = config_.drawn_pen(p);
        page_.colours[static_cast<std::size_t>(p)] = pen.colour;
        page_.widths[static_cast<std::size_t>(p)] = pen.width_mm * config_.unit;
    }
    if (config_.format == DocumentFormat::Png) {
        const int64_t w = document_pixels(paper.width_mm, config_.resolution);
        const int64_t h = document_pixels(paper.height_mm, config_.resolution);
        if (w > DocumentLimits::kMaxPixels || h > DocumentLimits::kMaxPixels)
            fail("A PNG page of " + std::to_string(w) + " x " + std::to_string(h) +
                 " pixels is too large (20000 at most); lower " + options_.resolution_name + ".\n");
    }

    // Hatching as on a plotter with 0.025 mm units, scaled to this unit;
    // solid shading a span every unit, filled as rectangles (solid_span).
    ctx_.desc.hatch_base_spacing = std::max<int32_t>(1, static_cast<int32_t>(std::lround(7.5 * config_.unit)));
    ctx_.desc.solid_fill_spacing = 1;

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
    if (sink_->open(file_name_) != 0) sink_failure(true);
    file_open_ = true;
    write_failed_ = false;
    DocumentInfo info;
    info.title = options_.title.empty() ? ctx_.settings.plot_file : options_.title;
    info.creator = options_.creator.empty() ? std::string("tb-plot ") + kProjectVersion : options_.creator;
    auto out = [this](std::string_view bytes) { return write_bytes(bytes); };
    switch (config_.format) {
        case DocumentFormat::Pdf: writer_ = make_pdf_writer(out, info); break;
        case DocumentFormat::Svg: writer_ = make_svg_writer(out, info); break;
        case DocumentFormat::Png: writer_ = make_png_writer(out, config_.resolution); break;
    }
}

void DocumentDriver::close_file() {
    if (!file_open_) return;
    writer_->finish();
    writer_.reset();
    check_output();
    file_open_ = false;
    // The sink's last bytes reach the file only now: a failure here is a
    // write failure like any other.
    if (sink_->close() != 0) sink_failure(false);
    if (options_.on_file_done) options_.on_file_done(file_name_);
}

void DocumentDriver::begin_page() {
    if (page_open_) return;
    if (!file_open_) open_file(pages_done_ + 1);
    page_open_ = true;
    try {
        writer_->begin_page(page_);
    } catch (const std::bad_alloc&) {
        fail("Not enough memory for a page of this size; lower " + options_.resolution_name + ".\n");
    }
    writer_pen_ = -1;
    joined_ = false;
    solid_ = SolidRun{};
}

void DocumentDriver::finish_page() {
    begin_page();  // an empty page is a page too
    flush_solid();
    try {
        writer_->end_page();
    } catch (const std::exception& e) {
        fail(std::string(e.what()) + "\n");
    }
    check_output();
    ++pages_done_;
    page_open_ = false;
    if (config_.format != DocumentFormat::Pdf) close_file();
}

// ---- scaling -----------------------------------------------------------

void DocumentDriver::set_scaling() {
    DeviceDescription& d = ctx_.desc;
    if (d.scaling_done == 1) return;
    // Device units per plot unit of 0.1 mm; the margin is kept blank.
    const double k = config_.unit / 10.0;
    const auto margin = static_cast<int32_t>(std::lround(config_.margin_mm * config_.unit));
    const int32_t x0 = margin, y0 = margin;
    const int32_t x1 = page_.width - margin, y1 = page_.height - margin;
    const double w = (x1 - x0) / k, h = (y1 - y0) / k;  // plot units
    if (d.orientation == 0) {
        d.M11 = k;
        d.M12 = 0;
        d.M21 = 0;
        d.M22 = k;
        d.origin_x = x0;
        d.origin_y = y0;
        d.plot_width = w;
        d.plot_height = h;
        d.limit_x0 = x0;
        d.limit_y0 = y0;
        d.limit_x1 = x1;
        d.limit_y1 = y1;
    } else {
        // Turned: the plot's top edge runs up the left side of the page.
        d.M11 = 0;
        d.M12 = k;
        d.M21 = -k;
        d.M22 = 0;
        d.origin_x = x0;
        d.origin_y = y1;
        d.plot_width = h;
        d.plot_height = w;
        d.limit_x0 = x0;
        d.limit_y0 = y1;
        d.limit_x1 = x1;
        d.limit_y1 = y0;
    }
    d.scaling_done = 1;
}

// ---- drawing -----------------------------------------------------------

void DocumentDriver::move_to(int32_t x, int32_t y) {
    begin_page();
    if (x == at_x_ && y == at_y_) return;
    at_x_ = x;
    at_y_ = y;
    joined_ = false;
}

void DocumentDriver::draw_to(int32_t x, int32_t y) {
    begin_page();
    if (ctx_.engine.shading_solid() && y == at_y_) {
        solid_span(at_x_, x, y);
        at_x_ = x;
        return;
    }
    flush_solid();
    if (writer_pen_ != pen_) {
        writer_->set_pen(pen_);
        writer_pen_ = pen_;
        joined_ = false;
    }
    if (!joined_) writer_->move_to(at_x_, at_y_);
    writer_->line_to(x, y);
    joined_ = true;
    at_x_ = x;
    at_y_ = y;
}

// A solid span at device row Y stands for the band of one unit above it
// (spans come a unit apart): spans of the same ends one below the other
// make one rectangle. Its ends reach half a unit out, as a line's would.
void DocumentDriver::solid_span(int32_t xa, int32_t xb, int32_t y) {
    const int32_t x0 = std::min(xa, xb), x1 = std::max(xa, xb);
    SolidRun& r = solid_;
    if (r.pen == pen_ && r.x0 == x0 && r.x1 == x1 && r.y1 == y - 1) {
        r.y1 = y;
        return;
    }
    flush_solid();
    solid_ = SolidRun{x0, x1, y - 1, y, pen_};
}

void DocumentDriver::flush_solid() {
    if (solid_.pen < 0) return;
    writer_->fill_rect(solid_.x0 - 0.5, solid_.y0, solid_.x1 + 0.5, solid_.y1, solid_.pen);
    solid_ = SolidRun{};
    joined_ = false;
}

void DocumentDriver::select_pen(int16_t pen) { pen_ = pen & 15; }

void DocumentDriver::fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    begin_page();
    flush_solid();
    writer_->fill_rect(x1, y1, x2, y2, pen_);
    joined_ = false;
}

void DocumentDriver::end_page(int16_t kind) {
    (void)kind;  // every page ends the same: the next begins at its first drawing
    finish_page();
}

void DocumentDriver::close_device() {
    if (!sink_) return;
    if (page_open_) finish_page();
    if (config_.format == DocumentFormat::Pdf) close_file();
    // A plot the engine gave up on leaves what stood before (a port sees to
    // that itself).
    const bool keep = !ctx_.outputs || ctx_.outputs->keep || sink_->port();
    if (keep && sink_->finish() != 0) sink_failure(false);
    sink_.reset();
}

}  // namespace tb
