#include "common/fixed_point.hpp"

#include <algorithm>
#include <cmath>

namespace tb {

FixedRow fixed_point_row(double a, double b, double o, double bound) {
    FixedRow row;
    // Saturating, for windows far off any sheet, so that no conversion is undefined.
    row.offset = clamp_to_int32(std::round(o));
    if (!std::isfinite(a) || !std::isfinite(b)) return row;

    int e_m = 0;
    std::frexp(bound, &e_m);
    double p = std::ldexp(1.0, 30 - e_m);

    int e_a = 0, e_b = 0;
    double f_a = std::frexp(a, &e_a);
    double f_b = std::frexp(b, &e_b);
    int e = std::max(e_a, e_b);
    f_a = std::ldexp(f_a, e_a - e);
    f_b = std::ldexp(f_b, e_b - e);

    double f = std::fabs(f_a) >= std::fabs(f_b) ? f_a : f_b;
    if (f == 0.0) return row;
    double q = p / f;
    int e_q = 0;
    std::frexp(q, &e_q);
    double r = std::ldexp(1.0, e_q - 1);

    row.a = clamp_to_int32(f_a * r);
    row.b = clamp_to_int32(f_b * r);
    // Beyond these the shift only gives the sign or nothing (see apply).
    row.shift = static_cast<int16_t>(std::clamp((e_q - 1) - e, -32, 31));
    return row;
}

}  // namespace tb
