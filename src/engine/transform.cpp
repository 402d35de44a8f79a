/*
 * Maps plot units to device units for the window being drawn, and moves that window across a tiled
 * plot. set_up_transform works scale and placement into the driver's matrix in e.desc, derives the
 * fixed-point rows in e.xf from it, and then sets the clip window. Since it changes the matrix in
 * place, set_scaling must refill the description before each new set-up; the state in e.xf
 * prevents a second pass. The tiling functions keep the current rectangle in e.tiles and set it up
 * through set_up_current_window.
 */
#include "engine/transform.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/engine.hpp"
#include "engine/interpreter.hpp"
#include "engine/line.hpp"

namespace tb::engine {

namespace {

// Nearest integer, halves away from zero, saturating for values beyond
// 32 bits (windows far off any sheet) so that no conversion is undefined.
int32_t round_saturating(double v) { return clamp_to_int32(std::round(v)); }

// Widened first, because the magnitude of the smallest 32-bit value does not fit in 32 bits.
int64_t magnitude(int32_t v) { return std::abs(static_cast<int64_t>(v)); }

}  // namespace

// Solves the two matrix equations by determinants; a matrix without an inverse gives (0, 0). With
// M11 = M22 = 2, no cross terms and origin 10, device 15 gives 5 * 2 / 4 = 2.5, rounded to 3.
Point to_plot(const DeviceDescription& d, double dx, double dy) {
    double det = d.M11 * d.M22 - d.M21 * d.M12;
    if (det == 0.0) return {};
    double x = ((dx - d.origin_x) * d.M22 - (dy - d.origin_y) * d.M12) / det;
    double y = ((dy - d.origin_y) * d.M11 - (dx - d.origin_x) * d.M21) / det;
    return {round_saturating(x), round_saturating(y)};
}

void update_device_clip(Engine& e) {
    const Box& c = e.draw.clip;
    Point a = to_device(e.xf, c.xmin, c.ymin);
    Point b = to_device(e.xf, c.xmax, c.ymax);
    // Sorted again because a device axis may run backwards, which swaps the corners.
    e.draw.device_clip = Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // The page extent only grows here, so it covers each clip window set since it was last reset.
    e.draw.page_extent[0] = std::max(e.draw.page_extent[0], e.draw.device_clip.xmax);
    e.draw.page_extent[1] = std::max(e.draw.page_extent[1], e.draw.device_clip.ymax);
}

namespace {

// Moves the offset of one axis so that the clip window's edges, once
// transformed, do not lie outside the device limits (rounding may put them
// one unit beyond).
int32_t offset_correction(int32_t first, int32_t second, int32_t limit0, int32_t limit1) {
    // Moves at most one edge, the first taking precedence. With limits 0 to 1000, a first edge at
    // -1 gives +1 and a second edge at 1001 gives -1; with limits 1000 to 0, a first edge at 1001
    // gives -1.
    int64_t shift = 0;
    if (limit0 >= limit1) {  // the axis runs backwards on the device
        if (first > limit0)
            shift = static_cast<int64_t>(limit0) - first;
        else if (second < limit1)
            shift = static_cast<int64_t>(limit1) - second;
    } else {
        if (first < limit0)
            shift = static_cast<int64_t>(limit0) - first;
        else if (second > limit1)
            shift = static_cast<int64_t>(limit1) - second;
    }
    return wrap32(shift);
}

// Intersects the window with the device limits in plot units. Limit 0 of each axis must map to the
// lower plot coordinate, even on a backwards axis, because a is used as the minimum corner.
void set_up_clip_window(Engine& e, const Box& w) {
    const DeviceDescription& d = e.desc;
    Point a = to_plot(d, d.limit_x0, d.limit_y0);
    Point b = to_plot(d, d.limit_x1, d.limit_y1);
    Box clip{std::max(w.xmin, a.x), std::max(w.ymin, a.y), std::min(w.xmax, b.x), std::min(w.ymax, b.y)};
    e.draw.clip = clip;
    e.draw.page_clip = clip;

    Point first = to_device(e.xf, clip.xmin, clip.ymin);
    Point second = to_device(e.xf, clip.xmax, clip.ymax);
    // Only the fixed-point offsets move, not the double matrix, so the device clip has to be
    // computed after this.
    e.xf.row_x.offset = add32(e.xf.row_x.offset, offset_correction(first.x, second.x, d.limit_x0, d.limit_x1));
    e.xf.row_y.offset = add32(e.xf.row_y.offset, offset_correction(first.y, second.y, d.limit_y0, d.limit_y1));

    update_device_clip(e);
    set_clip_state(e, kNoClip);
}

}  // namespace

void set_up_transform(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Transform& xf = e.xf;
    DeviceDescription& d = e.desc;
    if (xf.state == kTransformValid) return;

    // Taken in 64 bits, as the difference of two 32-bit coordinates can overflow. An empty or
    // reversed window is replaced by the whole plot area.
    int64_t dx = static_cast<int64_t>(x2) - x1;
    int64_t dy = static_cast<int64_t>(y2) - y1;
    if (dx <= 0 || dy <= 0) {
        x1 = y1 = 0;
        x2 = clamp_to_int32(d.plot_width);
        y2 = clamp_to_int32(d.plot_height);
        dx = x2;
        dy = y2;
    }
    xf.window = Box{x1, y1, x2, y2};

    // The largest coordinate fixed_point_row must allow for. While a tile is set up it includes
    // the plot extent, since records may lie far outside the tile.
    int64_t bound = std::max({magnitude(x1), magnitude(x2), magnitude(y1), magnitude(y2)});
    if (xf.state == kSettingUp)
        bound = std::max({bound, magnitude(xf.plot_extent[0]), magnitude(xf.plot_extent[1])});

    double s = e.job.scale;
    double fdx = static_cast<double>(dx), fdy = static_cast<double>(dy);
    // Scale 0 means fit: the tighter direction decides. A 100 x 100 window on a 400 x 200 area
    // gets 200 / 100 = 2; a 100 x 20 window gets 400 / 100 = 4.
    if (s == 0.0) s = fdy / fdx > d.plot_height / d.plot_width ? d.plot_height / fdy : d.plot_width / fdx;

    double tx = -s * x1, ty = -s * y1;
    int p = e.job.placement;
    if (p < 1 || p > 9) p = 1;
    // Placements count along the height first: 6 gives column 1 and row 2, centred across and at
    // the far end of the height. Numbers outside 1 to 9 act as 1.
    int column = (p - 1) / 3, row = (p - 1) % 3;
    if (column == 1) tx += (d.plot_width - s * fdx) * 0.5;
    if (column == 2) tx += d.plot_width - s * fdx;
    if (row == 1) ty += (d.plot_height - s * fdy) * 0.5;
    if (row == 2) ty += d.plot_height - s * fdy;

    // The shift already contains s, so it must go through the matrix before the matrix is scaled;
    // otherwise s would count twice.
    d.origin_x += d.M11 * tx + d.M12 * ty;
    d.origin_y += d.M21 * tx + d.M22 * ty;
    d.M11 *= s;
    d.M12 *= s;
    d.M21 *= s;
    d.M22 *= s;

    xf.row_x = fixed_point_row(d.M11, d.M12, d.origin_x, static_cast<double>(bound));
    xf.row_y = fixed_point_row(d.M21, d.M22, d.origin_y, static_cast<double>(bound));

    set_up_clip_window(e, xf.window);
    xf.state = kTransformValid;

    // Measures a device diagonal in plot units. A difference of (20, 20) gives a hatch unit of
    // about 28.28 / 14.142 = 2 and a dash period of 20.
    double b = d.hatch_base_spacing;
    Point h0 = to_plot(d, 0, 0);
    Point h1 = to_plot(d, b, b);
    double hx = static_cast<double>(h1.x) - h0.x, hy = static_cast<double>(h1.y) - h0.y;
    xf.hatch_unit = std::max(std::sqrt(hx * hx + hy * hy) / 14.142, 1.0);
    xf.dash_period = clamp_to_int32(xf.hatch_unit * 10.0);
}

// Window tiling.

namespace {

int32_t sum_saturating(int64_t a, int64_t b) {
    int64_t v = std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX);
    return static_cast<int32_t>(v);
}

}  // namespace

// The order matters: set_scaling restores the unscaled matrix, kSettingUp gets past the early
// return in set_up_transform, and the caption is drawn with the new transform.
void set_up_current_window(Engine& e) {
    e.driver->set_scaling();
    e.xf.state = kSettingUp;
    set_up_transform(e, e.tiles.ox, e.tiles.oy, e.tiles.ex, e.tiles.ey);
    draw_window_caption(e);
}

void window_setup_at_page_start(Engine& e) {
    const JobSettings& j = e.job;
    Tiling& t = e.tiles;
    if (j.window_mode == kAllWindows) {
        t.column = t.row = 1;
        t.ox = t.oy = 0;
    } else if (j.window_mode == kOneWindow) {
        t.column = j.window_column;
        t.row = j.window_row;
        // Column 3 with width 1000 starts at 2000 and, with the 50 units added below, ends at
        // 3050, overlapping the next window.
        t.ox = sum_saturating(static_cast<int64_t>(t.column - 1) * j.window_width, 0);
        t.oy = sum_saturating(static_cast<int64_t>(t.row - 1) * j.window_height, 0);
    } else {
        return;
    }
    t.ex = sum_saturating(t.ox, static_cast<int64_t>(j.window_width) + 50);
    t.ey = sum_saturating(t.oy, static_cast<int64_t>(j.window_height) + 50);
    set_up_current_window(e);
}

// Goes across, then down: 2 x 2 windows run (1,1), (2,1), (1,2), (2,2) and then start again at
// (1,1).
void next_window(Engine& e) {
    const JobSettings& j = e.job;
    Tiling& t = e.tiles;
    if (t.column < j.windows_across) {
        t.ox = sum_saturating(t.ox, j.window_width);
        t.ex = sum_saturating(t.ex, j.window_width);
        t.column += 1;
    } else {
        t.ox = 0;
        t.ex = sum_saturating(j.window_width, 50);
        t.column = 1;
        t.oy = sum_saturating(t.oy, j.window_height);
        t.ey = sum_saturating(t.ey, j.window_height);
        t.row += 1;
        if (t.row > j.windows_down) {
            t.ox = t.oy = 0;
            t.ex = sum_saturating(j.window_width, 50);
            t.ey = sum_saturating(j.window_height, 50);
            t.column = t.row = 1;
        }
    }
    set_up_current_window(e);
}

void draw_window_caption(Engine& e) {
    const JobSettings& j = e.job;
    const Tiling& t = e.tiles;
    select_pen(e, 3);
    // Takes off the 50-unit overlap to find the true window edge. A cut line is drawn only where
    // another window follows.
    int32_t cut_x = sum_saturating(t.ex, -50), cut_y = sum_saturating(t.ey, -50);
    if (t.column < j.windows_across) line(e, cut_x, t.oy, cut_x, t.ey);
    if (t.row < j.windows_down) line(e, t.ox, cut_y, t.ex, cut_y);
    int32_t h = j.caption_height;
    e.render->text_attributes(e, h, h * 2 / 3, 0, 0, 0, 0);
    // Column comes before row: "Window 2 1 of 3 2" is the second column, first row, of 3 across
    // and 2 down.
    std::string caption = "Window " + std::to_string(t.column) + " " + std::to_string(t.row) + " of " +
                          std::to_string(j.windows_across) + " " + std::to_string(j.windows_down);
    e.render->draw_text(e, t.ox, cut_y, caption);
}

}  // namespace tb::engine
