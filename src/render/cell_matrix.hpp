// The matrix that maps a character cell or a symbol (24000 x 24000 units) to
// plot units, from height, width, angle and slant: the cell's x direction
// turned by the angle, its y direction leaning forward by the slant, the
// slant pivoting about the bottom of the cell.
#pragma once
#include <cstdint>

namespace tb::render {

// Units across a character cell or a symbol.
inline constexpr int32_t kCellUnits = 24000;

// Degrees to radians as the plotting code has always taken it.
inline constexpr double kRadiansPerDegree = 0.0174533;

// n / d rounded to the nearest integer, halves away from zero; d > 0.
int64_t div_round(int64_t n, int64_t d);

struct CellMatrix {
    int64_t m11 = 0, m12 = 0, m21 = 0, m22 = 0;  // plot units per cell (truncated)
    int64_t t1 = 0, t2 = 0;                      // slant pivot, in plot units x 24000

    // Offset in plot units of cell point (cx, cy) from the reference point,
    // each quotient rounded to the nearest integer, halves away from zero.
    int64_t dx(int64_t cx, int64_t cy) const { return div_round(m11 * cx + m12 * cy + t1, kCellUnits); }
    int64_t dy(int64_t cx, int64_t cy) const { return div_round(m21 * cx + m22 * cy + t2, kCellUnits); }
};

// m11 = W cos a, m21 = -W sin a, m12 = H sin p, m22 = H cos p,
// t1 = (sin a - sin p) H 24000, t2 = (cos a - cos p) H 24000, with a the
// angle and p = angle - slant; each truncated toward zero.
CellMatrix cell_matrix(int32_t height, int32_t width, int32_t angle, int32_t slant);

}  // namespace tb::render
