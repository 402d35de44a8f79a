// The fixed-width arithmetic of the plot files and the engine.
//
// Stored values are 32- and 16-bit two's complement and their sums and
// products wrap. Signed overflow is undefined in C++, so every wrapping
// operation goes through these helpers, which compute in a wider or unsigned
// type and narrow. The two roundings used throughout (halves away from zero,
// truncation toward zero) live here too.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace tb {

// Two's complement narrowing: the low 32 (16) bits as a signed value.
constexpr int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
constexpr int16_t wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v))); }

constexpr int32_t add32(int32_t a, int32_t b) { return wrap32(static_cast<int64_t>(a) + b); }
constexpr int32_t sub32(int32_t a, int32_t b) { return wrap32(static_cast<int64_t>(a) - b); }
constexpr int32_t mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t neg32(int32_t a) { return wrap32(-static_cast<int64_t>(a)); }

constexpr int16_t add16(int16_t a, int16_t b) { return wrap16(static_cast<int32_t>(a) + b); }
constexpr int16_t sub16(int16_t a, int16_t b) { return wrap16(static_cast<int32_t>(a) - b); }
constexpr int16_t mul16(int16_t a, int16_t b) { return wrap16(static_cast<int32_t>(a) * b); }

// 32-bit division as the machine does it, truncating toward zero; the one
// overflowing case (INT32_MIN / -1) wraps to INT32_MIN. b must not be 0.
constexpr int32_t div32(int32_t a, int32_t b) { return wrap32(static_cast<int64_t>(a) / b); }

// Arithmetic shift right of a signed value (floor division by 2^n).
constexpr int64_t sar(int64_t v, int n) { return v >> n; }

// Full 64-bit product shifted right arithmetically, narrowed to 32 bits.
constexpr int32_t mul_shift32(int32_t a, int32_t b, int n) {
    return wrap32(sar(static_cast<int64_t>(a) * b, n));
}

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
inline int64_t round_half_away(double v) { return static_cast<int64_t>(std::round(v)); }
inline int32_t round_half_away32(double v) { return wrap32(round_half_away(v)); }

// Truncation toward zero (2.7 -> 2, -2.7 -> -2).
inline int64_t trunc_toward_zero(double v) { return static_cast<int64_t>(std::trunc(v)); }
inline int32_t trunc_toward_zero32(double v) { return wrap32(trunc_toward_zero(v)); }

// Saturating conversion of a double to int32 for values that may be far out of
// range (coordinates of points far off the sheet); NaN gives 0.
inline int32_t clamp_to_int32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace tb
