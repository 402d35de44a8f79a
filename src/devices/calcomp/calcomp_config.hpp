// The CalComp device configuration file: blank-separated words, keywords
// matched without regard to case over the keyword's length, every other
// word skipped, up to "END" or the end of the file.
//
//   MODE word             PCIX... selects the PCIX pen selection
//   STEP-SIZE r           plotter steps per inch
//   SIZE w h              drawable area in mm
//   COEFS solid hatch     shading line spacings in plotter steps
//   PEN-MAP p0 .. p15     plotter pen of each engine pen
//   END
//
// A value is a word that is a whole number (reals for STEP-SIZE and SIZE,
// integers otherwise). Where one is missing, the keyword is ignored and the
// word in its place is read as the next word. A value out of its range
// makes the file unusable: error says why, naming the line.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

inline constexpr double kFewestStepsPerInch = 1;
inline constexpr double kMostStepsPerInch = 4064;   // 160 steps a mm
inline constexpr double kSmallestSizeMm = 10;
inline constexpr double kLargestSizeMm = 100000;    // a 100 m roll
inline constexpr int64_t kWidestSpacing = 32767;    // steps
inline constexpr int64_t kHighestPen = 94;          // sent as a printable byte
inline constexpr int64_t kHighestPcixPen = 32767;   // sent as three of them

struct CalcompConfig {
    bool pcix = false;
    std::optional<double> steps_per_inch;
    std::optional<std::array<double, 2>> size_mm;       // width, height
    std::optional<std::array<int32_t, 2>> coefs;        // solid, hatch
    std::optional<std::array<int16_t, 16>> pen_map;
    // Not empty: the file is unusable ("line N: ..."), the values unset.
    std::string error;
};

CalcompConfig parse_calcomp_config(std::string_view text);

}  // namespace tb
