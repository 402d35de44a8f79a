// The pieces of tb-rude's dialogue: the information windows and the dialogs
// that ask for a plotter's fields.
#pragma once
#include "config/plotter_table.hpp"
#include "rude/rude_app.hpp"

namespace tb::rude {

// Every line read is at most this many characters.
constexpr int kLineSize = 256;

void show_help(RudeState& s);
void show_devices(RudeState& s);

// Asks the device type and then the fields that type uses. True with OUT
// filled; false with ERROR set to the code that ended the dialogs (OUT is
// then untouched).
bool ask_entry(RudeState& s, PlotterEntry& out, int& error);

}  // namespace tb::rude
