// tb-vaze: the command front-end. It collects the options of one plot from
// the command window, the command line (batch mode) or the option block of
// a host file (link mode), makes sure a DAD file exists, writes the options
// into its spool header and hands the file to tb-plot.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "config/plotter_table.hpp"
#include "frontend/convert_seam.hpp"
#include "frontend/options.hpp"
#include "frontend/plot_file.hpp"
#include "platform/console.hpp"
#include "winkit/command_window.hpp"
#include "winkit/window_kit.hpp"

namespace tb::frontend {

enum class Mode { Interactive, Start, Restart, Link, Batch };

// The mode the first word names: its first letters compared without regard
// to case ("start" 5, "restart" 7, "tbxlink" 7, "batch" 5); no word or any
// other word is Interactive.
Mode mode_of(const std::vector<std::string>& args);

// The converter's display flag: 1 start, 2 restart, 0 every other mode.
int display_flag(Mode mode);

struct VazeState {
    explicit VazeState(Console& c);

    Console& console;
    WindowKit kit;
    PlotterTable table;
    Options options;
    PlotFile file;
    MainWindows windows;

    // Called with the screen whenever the program is about to wait for a key
    // or a line, so that a test sees windows that are closed again later.
    InputWait on_input_wait;

    // Runs another program in place of this one (exec_program); returns only
    // on failure, with the reason. Tests put a recorder here.
    std::function<bool(const std::string& name, const std::vector<std::string>& args, std::string* why)> exec;

    // The host file converter (convert_seam.hpp).
    std::function<bool()> converter_available = zavi_converter_available;
    std::function<ConversionOutcome(ConversionJob&)> convert = convert_zavi_file;

    // Lines beside the console texts, for a script or a log: the converter's
    // warnings in batch and link modes, the Error Windows' texts when nothing
    // is drawn, why tb-plot could not be started. None arises while the
    // command window is drawn on a terminal, so none is written over it. By
    // default each goes to standard error after "tb-vaze: ". Tests put a
    // recorder here.
    std::function<void(std::string_view)> diagnostic;
};

// Hands LINE (ending in "\n") to STATE.diagnostic.
void diagnose(VazeState& state, std::string_view line);

// Runs tb-vaze with its command line ARGS (ARGS[0] the program's name).
// Returns the exit status after QUIt, without a plot file, or when the hand-
// over returned (a test's exec); throws ExitRequest for every other end:
// status 2 for every failure, 1 when tb-plot cannot be started.
int run_vaze(VazeState& state, const std::vector<std::string>& args);

}  // namespace tb::frontend
