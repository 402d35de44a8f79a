// The option set of one plot: everything tb-vaze collects before it hands a
// plot file to tb-plot. Reset to the defaults at every start, so nothing
// carries over from one plot to the next.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "config/plotter_table.hpp"

namespace tb::frontend {

inline constexpr std::string_view kDefaultMonthNames = "JanFebMarAprMayJunJulAugSepOctNovDec";
inline constexpr std::size_t kMonthNamesLength = 36;

// Scale factor values with a meaning of their own.
inline constexpr double kScaleNotSet = -1.0;
inline constexpr double kAutoscale = 0.0;
inline constexpr int16_t kPlacementNotSet = -1;

struct Options {
    double plot_width = 0.0, plot_height = 0.0;  // mm, from the plot file
    int16_t plotter_number = 0;
    int16_t device_type = 0;
    int16_t port = 0;
    int16_t roll = 0;         // 1 = roll feed
    int16_t paper_index = 0;  // 0 none, 1..5 A4..A0
    int16_t copies = 0;
    double scale = kScaleNotSet;
    int16_t rotation = 0;
    int16_t placement = kPlacementNotSet;
    double window_x = 0.0, window_y = 0.0;    // mm; 0 = not set
    int16_t windows_across = 0, windows_down = 0;
    int16_t window_nx = 0, window_ny = 0;     // 0 = all windows
    int16_t page = 0;                         // 0 or less = all pages
    std::string month_names{kDefaultMonthNames};

    void use_plotter(const PlotterSelection& p) {
        plotter_number = p.plotter_number;
        device_type = p.device_type;
        port = p.port;
        roll = p.roll;
        paper_index = p.paper_index;
    }
    // The page and window requests that belong to one plot file.
    void forget_file_requests() {
        page = 0;
        window_x = window_y = 0.0;
        window_nx = window_ny = 0;
        windows_across = windows_down = 0;
    }
};

}  // namespace tb::frontend
