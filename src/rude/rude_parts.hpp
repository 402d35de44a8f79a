// The pieces of tb-rude's dialogue: waiting for input, the information
// windows, the Error Window and the dialogs that ask for a plotter's fields.
#pragma once
#include <string>
#include <string_view>

#include "config/plotter_table.hpp"
#include "rude/rude_app.hpp"

namespace tb::rude {

// Every line read is at most this many characters.
constexpr int kLineSize = 256;

// Input, with the screen shown to the observer first.
std::string read_line(RudeState& s, Window* w);
void wait_for_key(RudeState& s);

// A window over the whole width, double border, centred title; nullptr
// when it cannot be opened.
Window* open_full_width(RudeState& s, int top, int bottom, int attr, std::string_view title);

void show_help(RudeState& s);
void show_devices(RudeState& s);

// The rejected LINE written again at (COL, ROW) of the command window in
// bright white on red, then the Error Window with the text of CODE.
void report_error(RudeState& s, int code, std::string_view line, int col, int row);
// The Error Window alone, with TEXT and a key wait.
void show_error_window(RudeState& s, std::string_view text);

// Asks the device type and then the fields that type uses. True with OUT
// filled; false with ERROR set to the code that ended the dialogs (OUT is
// then untouched).
bool ask_entry(RudeState& s, PlotterEntry& out, int& error);

}  // namespace tb::rude
