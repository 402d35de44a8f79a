// tb-vaze: the command front-end. Prepares one plot (plot file, plotter,
// size, scale, windows, placement, rotation, page, copies) and hands it to
// tb-plot: tb-vaze [start | restart | tbxlink FILE | batch FILE PLOTTER].
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/exit_request.hpp"
#include "common/program_info.hpp"
#include "frontend/plot_file.hpp"
#include "frontend/vaze_app.hpp"
#include "platform/console.hpp"

// Runs the front-end on a console and maps each way out to an exit status. The arguments go
// unparsed to run_vaze, which works on a VazeState tied to that console. A normal return, an
// ExitRequest and a standard exception each yield the status main returns.
constexpr tb::ProgramInfo kInfo{"tb-vaze", R"(Usage: tb-vaze [start | restart]
       tb-vaze batch FILE PLOTTER
       tb-vaze tbxlink FILE

Prepares one plot and hands it to tb-plot.
  tb-vaze [start|restart]     the command window (HELP lists its commands);
                              start and restart run the plot cycle
  tb-vaze batch FILE N        plots FILE on plotter N of TB-PLOT.CFG
  tb-vaze tbxlink FILE        link mode: takes the option block at the head
                              of the host file FILE(.tbx) and plots it
FILE without an extension is FILE.dad if that opens, else FILE.tbx; only
the lower-case .dad marks a DAD file. A host file is converted into
FILE.dad first; tb-vaze then writes the plot's options into the spool
header of FILE.dad and runs tb-plot on it.

Settings: PATH (TB-PLOT.CFG, tb-plot; see tb-vaze(1)).

Exit status: 0 the user left with QUIT or END (after a hand-over the
status is tb-plot's); 1 tb-plot cannot be started ("Scheduling error");
2 every other failure: TB-PLOT.CFG missing or unreadable, the windows, a
link file, batch usage, plotter or plot file, DEV line, a conversion, the
spool header.
)"};

namespace {

// A batch or link file that is not there is said on standard error too;
// the mode then fails with its own message and status.
void check_named_file(const std::vector<std::string>& args) {
    using tb::frontend::Mode;
    if (args.size() < 3) return;
    const Mode mode = tb::frontend::mode_of(args);
    if (mode == Mode::Batch) tb::named_file_exists(kInfo, args[2], tb::frontend::plot_file_names(args[2]));
    if (mode == Mode::Link) tb::named_file_exists(kInfo, args[2], {tb::frontend::link_file_name(args[2])});
}

}  // namespace

int main(int argc, char** argv) {
    const tb::ProgramArgs cl = tb::read_command_line(argc, argv, kInfo);
    if (cl.exit_status) return *cl.exit_status;
    check_named_file(cl.args);
    try {
        tb::Console console;
        tb::frontend::VazeState state(console);
        return tb::frontend::run_vaze(state, cl.args);
    } catch (const tb::ExitRequest& r) {
        return r.status;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "tb-vaze: %s\n", ex.what());
        return 2;
    }
}
