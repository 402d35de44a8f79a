#include "devices/hpgl/long_axis_plotter.hpp"

#include <utility>

#include "common/arith.hpp"
#include "common/exit_request.hpp"
#include "devices/hpgl/hpgl_driver.hpp"
#include "platform/console.hpp"

namespace tb {

namespace {

// A work file failure aborts the plot. (It is a failure: the program ends
// with the status of other output failures.)
constexpr int kWorkFileFailureStatus = 2;

}  // namespace

PanelSplit split_at_panel_edge(int32_t edge, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PanelSplit s{(x1 < edge ? 1 : 0) + (x2 < edge ? 2 : 0), x1, y1, x2, y2};
    // The edge point is reckoned from A in both cases; the piece left for
    // the next panel starts or ends at that same point.
    auto rise_to_edge = [&] {
        const double run = static_cast<double>(edge) - x1;
        return trunc_toward_zero32(run * (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1));
    };
    if (s.code == 1) {
        s.y1 = add32(y1, rise_to_edge());
        s.x1 = edge;
    } else if (s.code == 2) {
        s.y2 = add32(y1, rise_to_edge());
        s.x2 = edge;
    }
    return s;
}

LongAxisPlotter::LongAxisPlotter(HpglDriver& driver) : driver_(driver) {}

std::unique_ptr<HpglLongAxis> make_hpgl_long_axis(HpglDriver& driver) {
    return std::make_unique<LongAxisPlotter>(driver);
}

// ---- set-up and scaling ---------------------------------------------------

void LongAxisPlotter::take_scaling_points(std::array<int32_t, 4> p) {
    auto& [p1x, p1y, p2x, p2y] = p;
    if (p1x < p2x) std::swap(p1x, p2x);
    if (p1y > p2y) std::swap(p1y, p2y);
    p1y = add32(p1y, kRollMargin);
    p2y = sub32(p2y, kRollMargin);
    driver_.set_p1p2(p);
}

// The drawable area is the whole length of the roll, so the plot starts at
// the beginning of the long axis: upright, the placement keeps its row in the
// left column; turned, it keeps its column in the top row.
void LongAxisPlotter::keep_placement_at_axis_start() {
    DeviceContext& ctx = driver_.context();
    int16_t& placement = ctx.settings.placement;
    if (ctx.desc.orientation == 0) {
        const int16_t row = static_cast<int16_t>(placement % 3);
        placement = row == 0 ? int16_t{3} : row;
    } else {
        placement = static_cast<int16_t>((placement - 1) / 3 * 3 + 1);
    }
}

void LongAxisPlotter::set_up() {
    driver_.reserve(3);
    driver_.append("IN;");
    driver_.flush();
    start_page();
    // Points from the plotter are put in order again by each set_scaling.
    take_scaling_points(driver_.p1p2());
    // The engine takes job values from the driver after open_device; the
    // placement is fixed for the plot, so it is settled here already.
    keep_placement_at_axis_start();
}

void LongAxisPlotter::set_scaling() {
    DeviceDescription& d = driver_.context().desc;
    if (d.scaling_done == 1) return;

    if (!driver_.p1p2_known()) {
        // The hard-clip limits; an answer that does not parse leaves the
        // previous points in place.
        if (auto p = HpglDriver::parse_numbers(driver_.query("OH;"), 4)) take_scaling_points(*p);
    }
    const auto [p1x, p1y, p2x, p2y] = driver_.p1p2();
    panel_length_ = sub32(p1x, p2x);
    panel_edge_ = p2x;
    const int32_t far_end = sub32(p2x, kAxisLength);
    // Without a panel length the playback would never get past the edge,
    // and with a tiny one it would take a panel for every few plot units of
    // the roll; the points may come from the plotter's answer.
    if (panel_length_ < kMinPanelLength || p2y <= p1y) no_room_failure();

    keep_placement_at_axis_start();
    store_.plan(static_cast<std::size_t>(kAxisLength / panel_length_) + 2);

    // Plotter units are 0.025 mm, four to the plot unit.
    const double length = (static_cast<double>(p1x) - far_end) * 0.25;
    const double height = (static_cast<double>(p2y) - p1y) * 0.25;
    if (d.orientation == 0) {
        d.M11 = -4;
        d.M12 = 0;
        d.M21 = 0;
        d.M22 = 4;
        d.origin_x = p1x;
        d.origin_y = p1y;
        d.plot_width = length;
        d.plot_height = height;
        d.limit_x0 = p1x;
        d.limit_y0 = p1y;
        d.limit_x1 = far_end;
        d.limit_y1 = p2y;
    } else {
        d.M11 = 0;
        d.M12 = -4;
        d.M21 = -4;
        d.M22 = 0;
        d.origin_x = p1x;
        d.origin_y = p2y;
        d.plot_width = height;
        d.plot_height = length;
        d.limit_x0 = p1x;
        d.limit_y0 = p2y;
        d.limit_x1 = far_end;
        d.limit_y1 = p1y;
    }
    d.scaling_done = 1;
}

// ---- drawing ---------------------------------------------------------------

void LongAxisPlotter::move_to(int32_t x, int32_t y) {
    current_x_ = x;
    current_y_ = y;
}

void LongAxisPlotter::draw_to(int32_t x, int32_t y) {
    const int32_t px = current_x_, py = current_y_;
    const PanelSplit s = split_at_panel_edge(panel_edge_, px, py, x, y);
    const int32_t pen = driver_.pen_number();
    switch (s.code) {
    case 0:
        driver_.hpgl_move_to(px, py);
        driver_.hpgl_draw_to(x, y);
        break;
    case 1:
        driver_.hpgl_move_to(s.x1, s.y1);
        driver_.hpgl_draw_to(x, y);
        pass_on(0, px, py, s.x1, s.y1, pen);
        break;
    case 2:
        driver_.hpgl_move_to(px, py);
        driver_.hpgl_draw_to(s.x2, s.y2);
        pass_on(0, s.x2, s.y2, x, y, pen);
        break;
    default:
        pass_on(0, px, py, x, y, pen);
        break;
    }
    current_x_ = x;
    current_y_ = y;
}

// ---- panels ----------------------------------------------------------------

void LongAxisPlotter::start_page() {
    if (!store_.start_page()) work_file_failure("Failed to open long axis work file.\n");
    panels_.assign(1, Panel{});
}

int32_t LongAxisPlotter::panel_of(int32_t x) const {
    if (panel_length_ <= 0 || x >= panel_edge_) return 0;
    return static_cast<int32_t>((int64_t{panel_edge_} - x - 1) / panel_length_ + 1);
}

std::size_t LongAxisPlotter::panels_reached() const {
    std::size_t n = 1;
    while (n <= panels_.size() && panels_[n - 1].passes_on) ++n;
    return n;
}

// Each panel draws what falls on it of the pieces the panel before passes
// on, as the playback of a work file of those pieces would: a piece that
// does not continue the last one, or changes the pen, selects its pen
// first; each piece, shifted by a panel length, is cut at the edge once
// more, and what is still beyond goes on to the panel after.
void LongAxisPlotter::pass_on(std::size_t index, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t pen) {
    if (index + 1 >= panels_.size()) panels_.resize(index + 2);
    // Without a panel length nothing beyond the first panel can be drawn.
    if (panel_length_ <= 0) {
        panels_[index].passes_on = true;
        return;
    }
    for (;; ++index) {
        if (index + 1 >= panels_.size()) panels_.resize(index + 2);
        Panel& from = panels_[index];
        if (sx != from.last_end_x || sy != from.last_end_y || pen != from.last_pen) {
            from.last_pen = pen;
            if (!store_.add_pen(index + 1, pen)) work_file_failure("Error writing to long axis work file.\n");
        }
        from.last_end_x = ex;
        from.last_end_y = ey;
        from.passes_on = true;

        sx = add32(sx, panel_length_);
        ex = add32(ex, panel_length_);
        if (sx < panel_edge_ && ex < panel_edge_) continue;  // beyond the next panel too
        const PanelSplit s = split_at_panel_edge(panel_edge_, sx, sy, ex, ey);
        const auto store_line = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
            if (!store_.add_line(index + 1, x1, y1, x2, y2)) work_file_failure("Error writing to long axis work file.\n");
        };
        if (s.code == 0) return store_line(sx, sy, ex, ey);
        if (s.code == 1) {
            store_line(s.x1, s.y1, ex, ey);
            ex = s.x1;
            ey = s.y1;
        } else {
            store_line(sx, sy, s.x2, s.y2);
            sx = s.x2;
            sy = s.y2;
        }
    }
}

void LongAxisPlotter::play_back_panel(std::size_t index) {
    driver_.reserve(3);
    driver_.append("FR;");  // advance one frame
    driver_.flush();
    driver_.forget_plotter_state();

    const bool read = store_.play(
        index, [&](int32_t pen) { driver_.select_pen(static_cast<int16_t>(pen)); },
        [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
            driver_.hpgl_move_to(x1, y1);
            driver_.hpgl_draw_to(x2, y2);
        });
    if (!read) work_file_failure("Error reading from long axis work file.\n");

    driver_.reserve(10);
    driver_.append("PU;SP0;");
    driver_.flush();
}

void LongAxisPlotter::end_page(int16_t kind) {
    // Without a panel length (no set_scaling yet) nothing was taken on to
    // the later panels.
    if (panel_length_ > 0)
        for (std::size_t i = 1; i < panels_.size() && panels_[i - 1].passes_on; ++i) play_back_panel(i);
    store_.close();
    panels_.assign(1, Panel{});

    driver_.reserve(6);
    driver_.append("AF;IN;");
    if (kind != kEndPageLast) start_page();
}

// ---- failures --------------------------------------------------------------

void LongAxisPlotter::work_file_failure(const char* what) {
    Console& con = driver_.context().console;
    con.clear_text_screen();
    con.write(what);
    con.write("Plot aborted.\n");
    // The work file has no name: it goes with the program however it ends.
    throw ExitRequest{kWorkFileFailureStatus};
}

void LongAxisPlotter::no_room_failure() {
    Console& con = driver_.context().console;
    con.clear_text_screen();
    con.write("Scaling points P1 and P2 leave no room for long axis plotting.\n");
    con.write("Plot aborted.\n\n");
    con.write("Press any key to continue....\n");
    con.wait_key();
    throw ExitRequest{2};
}

}  // namespace tb
