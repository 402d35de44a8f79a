/*
 * Builds a cell's matrix from its size and angles, and supplies the rounded division with which
 * CellMatrix turns cell points into plot units.
 */
#include "render/cell_matrix.hpp"

#include <cmath>

namespace tb::render {

namespace {

// Truncation toward zero of values that stay far inside 64 bits (int32
// sizes times 48000 at most).
int64_t trunc64(double v) { return static_cast<int64_t>(std::trunc(v)); }

}  // namespace

int64_t div_round(int64_t n, int64_t d) {
    int64_t q = n / d, r = n % d;
    // For -7 / 2 the quotient is -3 and the remainder -1; twice 1 reaches 2, so the result is -4.
    if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
    return q;
}

CellMatrix cell_matrix(int32_t height, int32_t width, int32_t angle, int32_t slant) {
    double theta = angle * kRadiansPerDegree;
    // Subtracting as double avoids int32 overflow.
    double phi = (static_cast<double>(angle) - slant) * kRadiansPerDegree;
    double h = height, w = width;
    CellMatrix m;
    m.m11 = trunc64(w * std::cos(theta));
    m.m21 = trunc64(-w * std::sin(theta));
    m.m12 = trunc64(h * std::sin(phi));
    m.m22 = trunc64(h * std::cos(phi));
    // With slant 0 both angles are equal and the pivot terms vanish.
    m.t1 = trunc64((std::sin(theta) - std::sin(phi)) * h * kCellUnits);
    m.t2 = trunc64((std::cos(theta) - std::cos(phi)) * h * kCellUnits);
    return m;
}

}  // namespace tb::render
