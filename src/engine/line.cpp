#include "engine/line.hpp"

#include <algorithm>
#include <cmath>

#include "engine/areas.hpp"
#include "engine/engine.hpp"

namespace tb::engine {

namespace {

struct DashPattern {
    int16_t elements;
    int32_t lengths[6];
};

// Element lengths in 1/10000 of the dash period: dash, gap, dash, gap ...
constexpr DashPattern kDashPatterns[9] = {
    {0, {}},
    {1, {10001}},
    {4, {2500, 2500, 2500, 2500}},
    {2, {6000, 4000}},
    {2, {7500, 2500}},
    {4, {7000, 1450, 100, 1450}},
    {6, {100, 3233, 100, 3233, 100, 3234}},
    {6, {4000, 1900, 150, 1900, 150, 1900}},
    {4, {6000, 1500, 1000, 1500}},
};

}  // namespace

void set_line_style(Engine& e, int32_t type, int32_t width) {
    LineStyle& st = e.draw.style;
    st.width = std::clamp<int32_t>(width, 0, 1000);
    if (type > 0)
        type = (type - 1) % 8 + 1;
    else if (type == 0)
        type = -1;
    st.type = static_cast<int16_t>(std::max<int32_t>(type, INT16_MIN));
    if (st.type >= 2) {
        const DashPattern& p = kDashPatterns[st.type];
        st.phase = 0;
        st.elements = p.elements;
        std::copy(std::begin(p.lengths), std::end(p.lengths), st.pattern.begin());
    }
}

namespace {

void stroke(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Point a = to_device(e.xf, x1, y1);
    Point b = to_device(e.xf, x2, y2);
    e.driver->move_to(a.x, a.y);
    e.driver->draw_to(b.x, b.y);
}

int64_t rounded_div(int64_t n, int64_t d) {
    int64_t q = n / d, r = n % d;
    if (2 * (r < 0 ? -r : r) >= (d < 0 ? -d : d)) q += ((n < 0) == (d < 0)) ? 1 : -1;
    return q;
}

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

// A line of the given width, outlined by a rectangle whose four sides go
// through the line primitive and filled solid as an area of its own. The
// outline reaches half the width beyond the ends of a solid line; a dash
// ends where it ends.
[[gnu::noinline]] void thick_line(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0) return;

    const LineStyle saved_style = e.draw.style;
    const AreaState saved_area = e.draw.area;
    set_line_style(e, 1, 0);
    e.draw.area.store = &e.thick_line_edges;
    area_start(e, 9, -1);

    double c = dx / length, s = dy / length;
    double a1 = x1 * c + y1 * s, a2 = x2 * c + y2 * s, b = y1 * c - x1 * s;
    double h = saved_style.width * 0.5;
    double ext = saved_style.type == 1 ? h : 0.0;
    const double corners[4][2] = {{a1 - ext, b + h}, {a2 + ext, b + h}, {a2 + ext, b - h}, {a1 - ext, b - h}};
    Point p[4];
    for (int i = 0; i < 4; ++i) {
        double a = corners[i][0], bb = corners[i][1];
        p[i] = {clamp_to_int32(a * c - bb * s), clamp_to_int32(bb * c + a * s)};
    }
    for (int i = 0; i < 4; ++i) line(e, p[i].x, p[i].y, p[(i + 1) % 4].x, p[(i + 1) % 4].y);

    e.draw.style = saved_style;
    area_end(e);
    e.draw.area = saved_area;
}

void dash(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (e.draw.style.width > 0)
        thick_line(e, x1, y1, x2, y2);
    else
        stroke(e, x1, y1, x2, y2);
}

// The dash pattern laid along an already clipped segment, starting PHASE
// plot units into the pattern before (x1, y1) and carrying the phase on to
// the next segment.
[[gnu::noinline]] void dashed_line(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    LineStyle& st = e.draw.style;
    int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
    double fdx = static_cast<double>(dx), fdy = static_cast<double>(dy);
    int64_t length = trunc_toward_zero(std::sqrt(fdx * fdx + fdy * fdy));
    if (length == 0) return;
    const double flen = static_cast<double>(length);
    const int64_t period = e.xf.dash_period > 0 ? e.xf.dash_period : 10;
    const int64_t phase = st.phase;

    // The pattern origin is the walk's first point.
    int64_t cx = x1 - trunc_toward_zero(phase / flen * fdx);
    int64_t cy = y1 - trunc_toward_zero(phase / flen * fdy);

    const bool x_major = magnitude(dx) >= magnitude(dy);
    const int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
    const int64_t big_d = magnitude(major), m = magnitude(minor);
    const int64_t s = minor > 0 ? 1 : minor < 0 ? -1 : 0;
    const int64_t pm = trunc_toward_zero(static_cast<double>(period) * static_cast<double>(major) / flen);
    int64_t q = magnitude(trunc_toward_zero(static_cast<double>(phase) * static_cast<double>(major) / flen));

    const int n = std::max<int>(st.elements, 1);
    int64_t a[6], b[6], r[6], travel = 0;
    for (int i = 0; i < n; ++i) {
        a[i] = rounded_div(static_cast<int64_t>(st.pattern[static_cast<size_t>(i)]) * pm, 10000);
        b[i] = s * (magnitude(a[i]) * m / big_d);
        r[i] = 2 * (magnitude(a[i]) * m - magnitude(b[i]) * big_d);
        travel += magnitude(a[i]);
    }
    if (travel == 0) {  // a period too short to walk: the line as it stands
        dash(e, x1, y1, x2, y2);
    } else {
        enum class Walk { nothing_skipped, skipped_dash, skipped_gap, pen_down, pen_up };
        Walk state = Walk::nothing_skipped;
        int64_t err = 0, remaining = big_d + q;
        int64_t sx = cx, sy = cy;  // dash start
        int k = 0;
        bool last_round = false;
        for (;;) {
            if (q > 0) {
                q -= magnitude(a[k]);
                state = k % 2 == 0 ? Walk::skipped_dash : Walk::skipped_gap;
            } else if (state == Walk::pen_up || state == Walk::nothing_skipped || state == Walk::skipped_gap) {
                sx = cx, sy = cy;
                state = Walk::pen_down;
            } else {
                if (state == Walk::skipped_dash) sx = x1, sy = y1;
                // The walk stays within the segment from here on: 32 bits hold it.
                dash(e, static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(cx),
                     static_cast<int32_t>(cy));
                state = Walk::pen_up;
            }
            if (last_round) break;
            (x_major ? cx : cy) += a[k];
            (x_major ? cy : cx) += b[k];
            err += r[k];
            if (err >= big_d) {
                (x_major ? cy : cx) += s;
                err -= 2 * big_d;
            }
            remaining -= magnitude(a[k]);
            if (remaining <= 0) {
                cx = x2, cy = y2;
                last_round = true;
            } else {
                k = (k + 1) % n;
            }
        }
    }
    st.phase = static_cast<int32_t>((phase + length) % period);
}

}  // namespace

namespace {

// Most segments lie inside the window, where clipping leaves them as they are.
bool inside(const Box& c, int32_t x, int32_t y) { return x >= c.xmin && x <= c.xmax && y >= c.ymin && y <= c.ymax; }

}  // namespace

void line(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (e.draw.area.collecting) collect_segment(e, e.draw.clip, x1, y1, x2, y2);
    const Box& clip = e.draw.clip;
    if (!(inside(clip, x1, y1) && inside(clip, x2, y2)) && !clip_segment(clip, x1, y1, x2, y2)) return;
    const LineStyle& st = e.draw.style;
    if (st.type == 1) {
        if (st.width > 0)
            thick_line(e, x1, y1, x2, y2);
        else
            stroke(e, x1, y1, x2, y2);
    } else if (st.type >= 2) {
        dashed_line(e, x1, y1, x2, y2);
    }
}

}  // namespace tb::engine
