#include "render/circle_table.hpp"

#include <cmath>
#include <limits>

#include "common/arith.hpp"
#include "render/cell_matrix.hpp"
#include "render/symbol_file.hpp"

namespace tb::render {

namespace {

int64_t isqrt_floor(unsigned __int128 v) {
    auto r = static_cast<unsigned __int128>(std::sqrt(static_cast<long double>(v)));
    while (r > 0 && r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return static_cast<int64_t>(r);
}

unsigned __int128 square_sum(int64_t x, int64_t y) {
    auto ux = static_cast<unsigned __int128>(x < 0 ? -x : x);
    auto uy = static_cast<unsigned __int128>(y < 0 ? -y : y);
    return ux * ux + uy * uy;
}

bool between(int64_t v, int64_t a, int64_t b) { return a <= b ? (a <= v && v <= b) : (b <= v && v <= a); }

// The usable length of the table: whole points only.
int table_size(std::span<const int32_t> table) {
    size_t n = table.size() & ~size_t{1};
    return n > static_cast<size_t>(std::numeric_limits<int>::max() - 4) ? std::numeric_limits<int>::max() - 5
                                                                          : static_cast<int>(n);
}

}  // namespace

int64_t isqrt_ceil(unsigned __int128 v) {
    int64_t r = isqrt_floor(v);
    auto ur = static_cast<unsigned __int128>(r);
    return ur * ur == v ? r : r + 1;
}

Point scale_direction(int64_t x, int64_t y) {
    // Each round divides by the rounded length; a few rounds settle it, and
    // the bound keeps a vector that alternates between two roundings finite.
    for (int round = 0; round < 16; ++round) {
        int64_t len = isqrt_ceil(square_sum(x, y));
        if (len == 0) return {};
        int64_t nx = div_round(x * kCircleRadius, len) , ny = div_round(y * kCircleRadius, len);
        if (nx == x && ny == y) break;
        x = nx;
        y = ny;
    }
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

std::optional<int> find_segment(std::span<const int32_t> table, int32_t x, int32_t y) {
    int k = table_size(table);
    for (int j = 0; j + 3 < k; j += 2) {
        int64_t x1 = table[static_cast<size_t>(j)], y1 = table[static_cast<size_t>(j + 1)];
        int64_t x2 = table[static_cast<size_t>(j + 2)], y2 = table[static_cast<size_t>(j + 3)];
        // Near the y axis the x values separate the segments, elsewhere the y values.
        bool match = (-707 < x && x < 707) ? between(x, x1, x2) && y * y1 >= 0 : between(y, y1, y2) && x * x2 >= 0;
        if (match) return j;
    }
    return std::nullopt;
}

Point table_point(std::span<const int32_t> table, int i, int32_t xc, int32_t yc, int64_t r) {
    int64_t tx = table[static_cast<size_t>(i)], ty = table[static_cast<size_t>(i + 1)];
    return {wrap32(xc + div_round(r * tx, kCircleRadius)), wrap32(yc + div_round(r * ty, kCircleRadius))};
}

void draw_arc(RenderHost& host, std::span<const int32_t> table, int32_t xc, int32_t yc, int32_t xs, int32_t ys,
              int32_t xe, int32_t ye, int32_t dir) {
    int k = table_size(table);
    int64_t sx = static_cast<int64_t>(xs) - xc, sy = static_cast<int64_t>(ys) - yc;
    // Radii beyond 32 bits mean nothing on any sheet; the bound keeps the
    // products with table values inside 64 bits.
    int64_t r = isqrt_ceil(square_sum(sx, sy));
    if (r > std::numeric_limits<int32_t>::max()) r = std::numeric_limits<int32_t>::max();

    if (xs == xe && ys == ye) {
        for (int i = 0; i + 3 < k; i += 2) {
            Point a = table_point(table, i, xc, yc, r), b = table_point(table, i + 2, xc, yc, r);
            host.line(a.x, a.y, b.x, b.y);
        }
        return;
    }

    Point sd = scale_direction(sx, sy);
    Point ed = scale_direction(static_cast<int64_t>(xe) - xc, static_cast<int64_t>(ye) - yc);
    std::optional<int> s = find_segment(table, sd.x, sd.y);
    std::optional<int> e = find_segment(table, ed.x, ed.y);
    // A direction that lies on no segment (a start or end on the centre, or
    // a table that is not a closed circle) leaves only the chord.
    if (!s || !e || sd == Point{} || ed == Point{}) {
        host.line(xs, ys, xe, ye);
        return;
    }
    int64_t cross = static_cast<int64_t>(sd.y) * ed.x - static_cast<int64_t>(sd.x) * ed.y;
    if (*s == *e && (dir >= 0 ? cross > 0 : cross < 0)) {
        host.line(xs, ys, xe, ye);
        return;
    }

    int period = k - 2;  // the last point repeats the first
    int step = dir >= 0 ? 2 : -2;
    int index = *s, end = *e;
    if (dir >= 0) {
        index += 2;
        end = (end + 2) % period;
    }
    Point current{xs, ys};
    // Every even index is visited within one round of the table.
    for (int guard = 0; guard <= period / 2; ++guard) {
        Point p = table_point(table, index, xc, yc, r);
        host.line(current.x, current.y, p.x, p.y);
        current = p;
        index = (index + step) % period;
        if (index < 0) index += period;
        if (index == end) break;
    }
    host.line(current.x, current.y, xe, ye);
}

}  // namespace tb::render
