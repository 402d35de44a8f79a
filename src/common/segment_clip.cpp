#include "common/segment_clip.hpp"

namespace tb {

namespace {

// n / d rounded to the nearest integer, halves away from zero; d != 0. The
// product of two 33-bit differences needs more than 64 bits.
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
        int64_t xo = first ? x2 : x1;
        int64_t yo = first ? y2 : y1;
        if (code & (kRightOfMax | kLeftOfMin)) {
            int32_t xn = (code & kRightOfMax) ? c.xmax : c.xmin;
            __int128 n = static_cast<__int128>(static_cast<int64_t>(xn) - x) * (yo - y);
            y = static_cast<int32_t>(y + rounded_quotient(n, xo - x));
            x = xn;
        } else {
            int32_t yn = (code & kBelowMax) ? c.ymax : c.ymin;
            __int128 n = static_cast<__int128>(static_cast<int64_t>(yn) - y) * (xo - x);
            x = static_cast<int32_t>(x + rounded_quotient(n, yo - y));
            y = yn;
        }
    }
    return false;
}

}  // namespace tb
