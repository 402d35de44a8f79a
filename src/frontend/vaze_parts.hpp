// The pieces of tb-vaze shared between its modes, commands and windows.
#pragma once
#include <string>
#include <string_view>

#include "frontend/vaze_app.hpp"
#include "winkit/command_window.hpp"

namespace tb::frontend {

// Command lines are at most 255 characters.
constexpr int kLineSize = 256;

// Resets the option set and forgets any plot file.
void reset_options(VazeState& s);

enum class Selection { Selected, NotFound, NameTooLong, NotPlotFile };

// Opens the plot file a user names and finds its plot size. On failure no
// plot file is selected.
Selection select_plot_file(VazeState& s, std::string_view name);

// The command loop in the command window. True when it was left by QUIt.
bool command_loop(VazeState& s);

// The information windows.
void show_help(VazeState& s);
void show_review(VazeState& s);
void show_devices(VazeState& s);
void show_header(VazeState& s);
void show_file_warning(VazeState& s);
void show_credits(VazeState& s);

// A real number as "%lf" prints it (six decimals).
std::string real_text(double v);

}  // namespace tb::frontend
