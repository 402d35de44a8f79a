#include "engine/line.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace tb::engine {

namespace {

// n / d rounded to the nearest integer, halves away from zero; d != 0.
int64_t rounded_quotient(__int128 n, __int128 d) {
    __int128 q = n / d, r = n % d;
    __int128 ar = r < 0 ? -r : r, ad = d < 0 ? -d : d;
    if (2 * ar >= ad) q += ((n < 0) == (d < 0)) ? 1 : -1;
    return static_cast<int64_t>(q);
}

}  // namespace

bool clip_segment(const Box& c, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    // An inverted window shows nothing (and would move points back and forth).
    if (c.xmin > c.xmax || c.ymin > c.ymax) return false;
    // Each move brings a point onto the window's edge and shortens the
    // segment; four moves per end are enough, the bound is only a guard.
    for (int moves = 0; moves < 16; ++moves) {
        unsigned c1 = outcode(c, x1, y1), c2 = outcode(c, x2, y2);
        if ((c1 | c2) == 0) return true;
        if (c1 & c2) return false;
        bool first = c1 != 0;
        unsigned code = first ? c1 : c2;
        int32_t& x = first ? x1 : x2;
        int32_t& y = first ? y1 : y2;
        int32_t xo = first ? x2 : x1;
        int32_t yo = first ? y2 : y1;
        if (code & (kRightOfMax | kLeftOfMin)) {
            int32_t xn = (code & kRightOfMax) ? c.xmax : c.xmin;
            __int128 n = static_cast<__int128>(static_cast<int64_t>(xn) - x) * (static_cast<int64_t>(yo) - y);
            y = static_cast<int32_t>(y + rounded_quotient(n, static_cast<int64_t>(xo) - x));
            x = xn;
        } else {
            int32_t yn = (code & kBelowMax) ? c.ymax : c.ymin;
            __int128 n = static_cast<__int128>(static_cast<int64_t>(yn) - y) * (static_cast<int64_t>(xo) - x);
            x = static_cast<int32_t>(x + rounded_quotient(n, static_cast<int64_t>(yo) - y));
            y = yn;
        }
    }
    return false;
}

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

void line(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!clip_segment(e.draw.clip, x1, y1, x2, y2)) return;
    const LineStyle& st = e.draw.style;
    if (st.type <= 0) return;
    Point a = to_device(e.xf, x1, y1);
    Point b = to_device(e.xf, x2, y2);
    e.driver->move_to(a.x, a.y);
    e.driver->draw_to(b.x, b.y);
}

}  // namespace tb::engine
