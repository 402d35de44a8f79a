// The settings of one plot job: where the plot goes (from TB-PLOT.CFG or the
// spool header) and how it is laid out (copies, scale, rotation, placement,
// windows, page list).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "config/plotter_table.hpp"

namespace tb::engine {

// The pages to plot, in file order, ended by kEndMark. Empty: every page.
struct PageList {
    static constexpr int kMaxEntries = 10;
    static constexpr int32_t kEndMark = -1;
    std::array<int32_t, kMaxEntries + 1> entries{kEndMark};
    int length = 0;

    bool empty() const { return length == 0; }
    // The entry at a position; the end mark at and beyond the length.
    int32_t at(int position) const {
        return position >= 0 && position < length ? entries[static_cast<size_t>(position)] : kEndMark;
    }
};

enum WindowMode : int16_t { kNoWindows = 0, kAllWindows = 1, kOneWindow = 2 };

struct JobSettings {
    // Device, from the plotter table entry or the spool header.
    int32_t device_type = 0;
    int32_t port = -1;
    int32_t paper_code = 0;
    std::string config_file;  // device configuration file; empty when none

    int32_t copies = 0;       // 0 plots once
    double scale = 0.0;       // 0 = fit to the paper
    int16_t rotation = 0;     // 1 = plot turned by 90 degrees
    int16_t placement = 5;    // 1..9; 0 places like 1

    int16_t window_mode = kNoWindows;
    int32_t window_width = 0, window_height = 0;   // plot units
    int32_t window_column = 0, window_row = 0;     // 1-based; for kOneWindow
    int32_t windows_across = 0, windows_down = 0;
    int32_t caption_height = 0;                    // plot units

    PageList pages;
    int32_t plot_width = 0, plot_height = 0;  // the first plot size record (windows only)
};

// The defaults before the spool header is applied, for the plotter entry
// loaded first (plotter 1).
JobSettings default_job_settings(const PlotterEntry& plotter);

// Copies a plotter table entry into the device fields.
void use_plotter(JobSettings& job, const PlotterEntry& plotter);

// The spool header steps that need nothing but the header's values: paper
// override, copies, scale, rotation with the turned placement, page list.
// Values beyond the record's count are not interpreted (the settings keep
// what they had). The plotter (value 0) and windows (values 8 to 11) need
// the configuration file and the plot file: see startup.
void apply_layout_values(JobSettings& job, std::span<const int32_t> values);

// The placement that lands where PLACEMENT would once the plot is turned by
// 90 degrees (1 -> 7, 2 -> 4, 3 -> 1, ...). Values above 9 place like 1.
int16_t turned_placement(int32_t placement);

// Windows for a plot of the given size: the window mode, the number of
// windows and the caption height; all windows multiply the copies.
void set_up_windows(JobSettings& job, int32_t window_width, int32_t window_height, int32_t column,
                    int32_t row, int32_t plot_width, int32_t plot_height);

}  // namespace tb::engine
