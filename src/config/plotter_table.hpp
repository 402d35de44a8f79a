// The plotter table: the plotters configured on the machine, as held in
// memory by tb-vaze and tb-rude and stored in TB-PLOT.CFG.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

constexpr int kMaxPlotters = 16;
constexpr std::size_t kMaxConfigNameLength = 63;
// The name an entry holds when it has no device configuration file.
inline constexpr std::string_view kNoConfigName = "    None";

struct PlotterEntry {
    int16_t device_type = 0;  // DeviceType code
    int16_t port = -1;        // Port code
    int16_t paper_code = 0;   // 0, 1..5 cut sheet, 101..105 roll
    std::string config_name{kNoConfigName};

    bool operator==(const PlotterEntry&) const = default;
};

// Plotter number k (1-based) is entries[k - 1]; entries at count and beyond
// are unused.
struct PlotterTable {
    int16_t count = 0;
    std::array<PlotterEntry, kMaxPlotters> entries{};
};

// One screen plotter: the table a new TB-PLOT.CFG starts with.
PlotterTable default_plotter_table();

// True when NAME means "no device configuration file" to the writer: its first
// eight characters equal "    None" without regard to case, or it is empty.
bool names_no_config(std::string_view name);

// True when NAME can be stored as a device configuration file name: 1 to 63
// characters, none of them blank, control or NUL (the reader takes one token).
bool valid_config_name(std::string_view name);

// What selecting a plotter puts into the front-end's options.
struct PlotterSelection {
    int16_t plotter_number = 0;
    int16_t device_type = 0;
    int16_t port = 0;
    int16_t roll = 0;         // 1 = roll feed
    int16_t paper_index = 0;  // 0 none, 1..5 A4..A0
};

// Copies plotter N into OUT. When N is not 1..count, plotter 1 is selected
// instead and false is returned.
bool select_plotter(const PlotterTable& table, int n, PlotterSelection& out);

// The file text for TABLE: the count, then one line per entry, the name left
// out when names_no_config says so. The count is taken as 0..16.
std::string render_plotter_table(const PlotterTable& table);

// The plotter list that the Device Windows show: the count line, the two
// heading lines, then one line per entry (at most 16) in the roll or the
// cut-sheet form, numbered from 1.
std::vector<std::string> plotter_list_lines(const PlotterTable& table);

}  // namespace tb
