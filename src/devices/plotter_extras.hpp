// Words of the pen plotters' device configuration files beyond each
// driver's own, read from the same text. Without them every output byte is
// what the driver alone gives.
//
//   OPTIMIZE ON|OFF          order each page's strokes for less pen-up travel
//   SPEED v                  top pen speed, cm/s        (for the plot time)
//   ACCELERATION a           pen acceleration, cm/s^2   (for the plot time)
//   PEN-CHANGE s             seconds a pen change takes (for the plot time)
//   PEN n SPEED v FORCE g    HP-GL only: carousel pen n (1..8) drawn at v cm/s
//                            with g grams; either part may be left out
//
// These keywords are whole words, without regard to case; every other word
// is left to the driver, and reading stops at a word beginning with END as
// the drivers' own reading does. A value out of its range makes the file
// unusable: error names the line.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

inline constexpr double kSlowestSpeed = 0.1, kFastestSpeed = 128;  // cm/s
inline constexpr double kGentlestAcceleration = 1, kHardestAcceleration = 10000;  // cm/s^2
inline constexpr double kLongestPenChange = 60;  // s
inline constexpr int kLightestForce = 1, kHeaviestForce = 200;  // g
inline constexpr int kCarouselPens = 8;

struct PenMotion {
    std::optional<double> speed;  // cm/s
    std::optional<int> force;     // g
};

struct PlotterExtras {
    bool optimize = false;
    std::optional<double> speed, acceleration, pen_change;
    std::array<PenMotion, kCarouselPens + 1> pens{};  // [1..8]; [0] unused
    // Not empty: the file is unusable ("line N: ..."), the values unset.
    std::string error;

    // All three values the plot time needs.
    bool times_plots() const { return speed && acceleration && pen_change; }
};

// PER_PEN: the PEN words are read (HP-GL); elsewhere PEN is left alone.
PlotterExtras parse_plotter_extras(std::string_view text, bool per_pen);

}  // namespace tb
