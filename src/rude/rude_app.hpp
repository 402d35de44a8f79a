// tb-rude: the system plotter configuration program. It loads TB-PLOT.CFG
// (or creates it when there is none and the user agrees), edits the plotter
// table in memory through a command window, and writes it back only at END.
#pragma once
#include <optional>

#include "config/config_file.hpp"
#include "config/plotter_table.hpp"
#include "platform/console.hpp"
#include "winkit/command_window.hpp"
#include "winkit/window_kit.hpp"

namespace tb::rude {

struct RudeState {
    explicit RudeState(Console& c) : console(c), kit(c) {}

    Console& console;
    WindowKit kit;
    PlotterTable table;
    std::optional<ConfigFile> file;  // where the table is written back
    MainWindows windows;

    // Called with the screen whenever the program is about to wait for a key
    // or a line, so that a test sees windows that are closed again later.
    InputWait on_input_wait;
};

// Runs the program to its end. The banner's bottom border shows the path of
// the TB-PLOT.CFG being edited. Returns 0 after QUIt or END (the table
// stored); throws ExitRequest for every other end: status 2 when the
// command window cannot be opened, TB-PLOT.CFG cannot be read, created or
// stored, status 0 when the user declines creating the file.
int run_rude(RudeState& state);

}  // namespace tb::rude
