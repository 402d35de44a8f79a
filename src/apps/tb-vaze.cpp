// tb-vaze: the command front-end. Prepares one plot (plot file, plotter,
// size, scale, windows, placement, rotation, page, copies) and hands it to
// tb-plot: tb-vaze [start | restart | tbxlink FILE | batch FILE PLOTTER].
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/exit_request.hpp"
#include "frontend/vaze_app.hpp"
#include "platform/console.hpp"

int main(int argc, char** argv) {
    try {
        tb::Console console;
        tb::frontend::VazeState state(console);
        return tb::frontend::run_vaze(state, std::vector<std::string>(argv, argv + argc));
    } catch (const tb::ExitRequest& r) {
        return r.status;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "tb-vaze: %s\n", ex.what());
        return 2;
    }
}
