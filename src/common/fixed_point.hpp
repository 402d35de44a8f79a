// The fixed-point form of one row of a 2 x 3 matrix, so that the many points
// of a plot are mapped with 32-bit integer products and shifts only: the plot
// transform's rows and the text matrix combined with the device matrix.
#pragma once
#include <cstdint>

#include "common/arith.hpp"

namespace tb {

// One row: ((x*a + y*b) >> shift) + offset, in wrapping 32-bit arithmetic.
// A negative shift multiplies by a power of two instead.
struct FixedRow {
    int32_t a = 0, b = 0;
    int16_t shift = 0;
    int32_t offset = 0;

    int32_t apply(int32_t x, int32_t y) const {
        int32_t s = add32(mul32(x, a), mul32(y, b));
        // Shifted right by 31 or more a 32-bit value is its sign; shifted left
        // by 32 or more it is gone: the guards keep the shifts defined.
        if (shift >= 0)
            s = static_cast<int32_t>(s >> (shift > 31 ? 31 : shift));
        else
            s = shift < -31 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(s) << -shift);
        return add32(s, offset);
    }
    friend bool operator==(const FixedRow&, const FixedRow&) = default;
};

// The fixed-point form of the row (a, b, o) for coordinates up to BOUND in
// magnitude: entries as large as they can be while BOUND times either stays
// below 2^30, so that the sum of the two products cannot overflow; the offset
// is o rounded to the nearest integer, halves away from zero. A row whose
// entries are both zero (or not finite) gives zero entries.
FixedRow fixed_point_row(double a, double b, double o, double bound);

}  // namespace tb
