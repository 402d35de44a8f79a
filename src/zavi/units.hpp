// Host units to plot units, and the roundings of the converter.
//
// Host files give millimetres as reals; plot units are 0.1 mm. A coordinate
// becomes plot units by x 10 and truncation toward zero. Host numbers can be
// anything a text holds (1e300, or a sum that overflowed to infinity), so
// the conversions saturate at the 32-bit range and take NaN as 0 instead of
// relying on an undefined float-to-integer conversion.
#pragma once
#include <cmath>
#include <cstdint>

#include "common/arith.hpp"

namespace tb::zavi {

// Degrees to radians and back, with the constants the host format uses.
inline constexpr double kRadiansPerDegree = 0.0174533;
inline constexpr double kDegreesPerRadian = 57.2957795;

// A real truncated toward zero to 32 bits (saturating). Within the range the
// conversion itself truncates; NaN and the rest take the saturating way.
inline int32_t trunc32(double v) {
    if (std::fabs(v) < 2147483647.0) return static_cast<int32_t>(v);
    return clamp_to_int32(std::trunc(v));
}

// Millimetres to plot units: x 10, truncated toward zero.
inline int32_t to_plot_units(double mm) { return trunc32(10.0 * mm); }

// Nearest integer with halves away from zero: trunc(v + 0.5) for v >= 0,
// trunc(v - 0.5) below.
inline int32_t round32(double v) { return trunc32(v >= 0 ? v + 0.5 : v - 0.5); }

// An integer field read from a host line, narrowed to the 16 bits the
// host's values (day numbers, layout entries) have.
inline int16_t host16(int32_t v) { return wrap16(v); }

}  // namespace tb::zavi
