// tb-rude: the system plotter configuration program. Adds, changes and
// removes the plotters of TB-PLOT.CFG through a command window.
#include <cstdio>
#include <exception>

#include "common/exit_request.hpp"
#include "platform/console.hpp"
#include "rude/rude_app.hpp"

int main(int argc, char**) {
    if (argc > 1) {
        std::fputs("tb-rude takes no arguments: it edits TB-PLOT.CFG interactively.\n", stderr);
        return 2;
    }
    try {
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
