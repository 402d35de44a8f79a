// The ways a PNG page could be drawn, side by side on the benchmark chart
// (A1 at 150 dpi, line width 0.25 mm): the document driver's own
// rasteriser (distance-covered round strokes on an RGB page), cairo with
// its fast antialiasing and one stroke per segment, and Anti-Grain
// Geometry's scanline rasteriser with one stroked segment at a time. Only
// the drawing is timed (the PNG encoding is the same for all); peak memory
// is the page for every one of them.
//
//   bench_png_rasterisers [MILLIONS_OF_SEGMENTS]   (default 1)
#include <cairo.h>

#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgb.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "chart_mix.hpp"
#include "devices/document/document_writer.hpp"

namespace {

constexpr int kDpi = 150;
constexpr double kUnitsPerMm = 40;             // device units of the document driver
constexpr double kPlotToDevice = 4;           // plot units of 0.1 mm at 40 a mm
// 150 / 25.4 / 40 is about 0.148 pixels to a device unit, so a 0.25 mm line, 10 units wide, covers
// about 1.48 pixels.
constexpr double kPixelsPerUnit = kDpi / 25.4 / kUnitsPerMm;

// One straight stroke. The pen is an index into the page's colours, already masked to 0..15 by
// Segments::pen().
struct Segment {
    int32_t x1, y1, x2, y2;
    int pen;
};

// The chart's segments in device units.
class Segments final : public bench::ChartSink {
public:
    std::vector<Segment> all;
    // The mask keeps the later colour lookups within 0..15: pen 17 becomes 1.
    void pen(int32_t p) override { pen_ = static_cast<int>(p & 15); }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { polyline({x1, y1, x2, y2}); }
    // A bar is its outline only: five points, the first repeated at the end to close it, which
    // make four segments.
    void bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        polyline({x1, y1, x2, y1, x2, y2, x1, y2, x1, y1});
    }
    void polyline(const std::vector<int32_t>& p) override {
        // Each point from the second on makes a segment with the one before it, so 10 values give
        // 4 segments. Fewer than 4 values give none, and an odd value at the end is ignored.
        for (std::size_t i = 2; i + 1 < p.size(); i += 2)
            all.push_back({static_cast<int32_t>(p[i - 2] * kPlotToDevice), static_cast<int32_t>(p[i - 1] * kPlotToDevice),
                           static_cast<int32_t>(p[i] * kPlotToDevice), static_cast<int32_t>(p[i + 1] * kPlotToDevice),
                           pen_});
    }

private:
    // Holds for figures that come before the first pen() call.
    int pen_ = 1;
};

// The page all three ways draw on: 841 x 594 mm, or 33640 x 23760 device units. The widths set
// here reach only the driver's writer; with_cairo() and with_agg() work out the same 0.25 mm
// themselves, so a new line width has to be changed in all three.
tb::DocumentPage a1_page() {
    tb::DocumentPage page;
    page.width_mm = 841;
    page.height_mm = 594;
    page.units_per_mm = kUnitsPerMm;
    page.width = static_cast<int32_t>(page.width_mm * kUnitsPerMm);
    page.height = static_cast<int32_t>(page.height_mm * kUnitsPerMm);
    const tb::DocumentConfig cfg;
    for (int p = 0; p < tb::DocumentConfig::kPens; ++p) {
        page.colours[static_cast<std::size_t>(p)] = cfg.drawn_pen(p).colour;
        page.widths[static_cast<std::size_t>(p)] = 0.25 * kUnitsPerMm;
    }
    return page;
}

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The document driver's writer, without its encoding: the page is drawn
// and the rows handed to a sink that only counts them.
double ours(const std::vector<Segment>& segs, const tb::DocumentPage& page, double& encode) {
    std::size_t bytes = 0;
    // The comma expression adds the size and then reports success with true. The lambda holds
    // bytes by reference, so bytes is declared before the writer and outlives it.
    auto writer = tb::make_png_writer([&](std::string_view b) { return bytes += b.size(), true; }, kDpi);
    // The clock starts before begin_page(), as the other two start theirs before filling the page
    // white.
    const auto t0 = std::chrono::steady_clock::now();
    writer->begin_page(page);
    // No segment has pen -1, so the first one always selects its pen.
    int pen = -1;
    int32_t at_x = -1, at_y = -1;
    for (const Segment& s : segs) {
        if (s.pen != pen) writer->set_pen(pen = s.pen);
        // A segment that starts where the last one ended needs no move, so a polyline reaches the
        // writer as one move and a run of line_to() calls. The two peers start afresh at every
        // segment.
        if (s.x1 != at_x || s.y1 != at_y) writer->move_to(s.x1, s.y1);
        writer->line_to(at_x = s.x2, at_y = s.y2);
    }
    // Read before end_page(), whose whole time goes to the caller through encode instead.
    const double draw = since(t0);
    const auto t1 = std::chrono::steady_clock::now();
    writer->end_page();
    encode = since(t1);
    return draw;
}

double with_cairo(const std::vector<Segment>& segs, const tb::DocumentPage& page) {
    const int w = static_cast<int>(tb::document_pixels(page.width_mm, kDpi));
    const int h = static_cast<int>(tb::document_pixels(page.height_mm, kDpi));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    // The surface and the context already exist here, so creating them is not timed.
    const auto t0 = std::chrono::steady_clock::now();
    // A new cairo surface is all zero, which is black in this format, so the white paper has to be
    // painted.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // From here on cairo takes coordinates and the line width in device units, so the segments go
    // in unconverted.
    cairo_scale(cr, kPixelsPerUnit, kPixelsPerUnit);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 0.25 * kUnitsPerMm);
    int pen = -1;
    for (const Segment& s : segs) {
        if (s.pen != pen) {
            const tb::Rgb& c = page.colours[static_cast<std::size_t>(pen = s.pen)];
            cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
        }
        cairo_move_to(cr, s.x1, s.y1);
        cairo_line_to(cr, s.x2, s.y2);
        // Stroking also clears the current path, so each segment is drawn and blended on its own,
        // with a round cap at both ends.
        cairo_stroke(cr);
    }
    // Completes any pending drawing before the clock is read.
    cairo_surface_flush(surface);
    const double t = since(t0);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return t;
}

double with_agg(const std::vector<Segment>& segs, const tb::DocumentPage& page) {
    const int w = static_cast<int>(tb::document_pixels(page.width_mm, kDpi));
    const int h = static_cast<int>(tb::document_pixels(page.height_mm, kDpi));
    // Three bytes a pixel and no padding, which is why the row stride below is w * 3. The cast
    // comes first so that the product is formed in size_t.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
    const auto t0 = std::chrono::steady_clock::now();
    // Each AGG object below refers to the one it is built on without copying it, so pixels,
    // buffer, format and base must all live until the last segment is rendered.
    agg::rendering_buffer buffer(pixels.data(), w, h, w * 3);
    agg::pixfmt_rgb24 format(buffer);
    agg::renderer_base<agg::pixfmt_rgb24> base(format);
    base.clear(agg::rgba8(255, 255, 255));
    agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_rgb24>> solid(base);
    agg::rasterizer_scanline_aa<> ras;
    agg::scanline_p8 line;
    agg::path_storage path;
    agg::conv_stroke<agg::path_storage> stroke(path);
    // No transform is set up here, so the width and the coordinates are both converted to pixels
    // by hand.
    stroke.width(0.25 * kUnitsPerMm * kPixelsPerUnit);
    stroke.line_cap(agg::round_cap);
    int pen = -1;
    for (const Segment& s : segs) {
        if (s.pen != pen) {
            const tb::Rgb& c = page.colours[static_cast<std::size_t>(pen = s.pen)];
            solid.color(agg::rgba8(c.r, c.g, c.b));
        }
        // The stroke reads this same path object each time, so without emptying it every earlier
        // segment would be drawn again.
        path.remove_all();
        path.move_to(s.x1 * kPixelsPerUnit, s.y1 * kPixelsPerUnit);
        path.line_to(s.x2 * kPixelsPerUnit, s.y2 * kPixelsPerUnit);
        ras.reset();
        // The outline of the stroke is generated here, as the rasteriser pulls its vertices
        // through the stroke from the path.
        ras.add_path(stroke);
        agg::render_scanlines(ras, line, solid);
    }
    return since(t0);
}

}  // namespace

int main(int argc, char** argv) {
    const double millions = argc > 1 ? std::atof(argv[1]) : 1.0;
    Segments segs;
    // The chart is collected once, before any timing, so all three draw the same list. An argument
    // that is not a number counts as 0.
    bench::make_chart(segs, static_cast<uint64_t>(millions * 1e6));
    const tb::DocumentPage page = a1_page();
    std::printf("png rasterisers: %zu segments on A1 at %d dpi, drawing only (encoding apart)\n", segs.all.size(), kDpi);
    double encode = 0;
    const double own = ours(segs.all, page, encode);
    const double cairo = with_cairo(segs.all, page);
    const double agg = with_agg(segs.all, page);
    std::printf("  our rasteriser            %7.3f s  (its PNG encoding %.3f s more)\n", own, encode);
    // A ratio below 1 means the driver's rasteriser was faster: 1.2 s against 2.4 s prints 0.50.
    std::printf("  cairo, fast antialias     %7.3f s  ours / cairo %.2f\n", cairo, own / cairo);
    std::printf("  Anti-Grain Geometry       %7.3f s  ours / AGG %.2f\n", agg, own / agg);
    return 0;
}
