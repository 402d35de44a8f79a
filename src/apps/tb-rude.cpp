// tb-rude: the system plotter configuration program. Adds, changes and
// removes the plotters of TB-PLOT.CFG through a command window.
#include <cstdio>
#include <exception>

#include "common/exit_request.hpp"
#include "common/program_info.hpp"
#include "platform/console.hpp"
#include "rude/rude_app.hpp"

// Settles the command line first, then runs the table editor on a console and returns its result
// as the exit status. The text below goes to read_command_line, which can end the program before a
// window is opened. An ExitRequest thrown inside the editor carries its own status out; other
// standard exceptions end with 2.
constexpr tb::ProgramInfo kInfo{"tb-rude", R"(Usage: tb-rude

Edits the plotter table TB-PLOT.CFG (tb-plot.cfg, found in the current
directory, then along PATH; offered to be created in the current directory
when there is none) in a command window. Commands: HELP, DISPLAY, ADD,
DELETE n, MODIFY n, QUIT (leave unsaved), END (save and leave).

Settings: PATH (see tb-rude(1)).

Exit status: 0 saved, quit, or creation declined; 2 arguments or an
unknown option given, the windows cannot be opened, TB-PLOT.CFG cannot be
read, created or stored.
)"};

int main(int argc, char** argv) {
    const tb::ProgramArgs cl = tb::read_command_line(argc, argv, kInfo);
    if (cl.exit_status) return *cl.exit_status;
    if (cl.args.size() > 1) return tb::refuse_operands(kInfo, "it edits TB-PLOT.CFG interactively.");
    try {
        // Both objects live inside the try block, so unwinding destroys state, then console,
        // before a handler below prints.
        tb::Console console;
        tb::rude::RudeState state(console);
        return tb::rude::run_rude(state);
    } catch (const tb::ExitRequest& r) {
        return r.status;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "tb-rude: %s\n", ex.what());
        return 2;
    }
}
