// tb-plot: plots one DAD (or APS) file on the configured device, or hands
// over to tb-vaze.
//
//   tb-plot                    starts tb-vaze with "start"
//   tb-plot FILE[.dad|.aps]    plots FILE
//   tb-plot FILE restart       plots FILE, then starts tb-vaze with "restart"
#include <cstdio>
#include <unistd.h>
#include <exception>
#include <string>
#include <vector>

#include "aps/convert.hpp"
#include "common/exit_request.hpp"
#include "devices/driver_factory.hpp"
#include "devices/trace_driver.hpp"
#include "engine/engine.hpp"
#include "engine/engine_render.hpp"
#include "engine/startup.hpp"
#include "platform/console.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    try {
        tb::Console console;
        tb::engine::Engine engine(console);
        engine.make_driver = [](int type, tb::DeviceContext ctx) {
            return tb::wrap_with_trace_if_asked(tb::make_driver(type, ctx), ctx);
        };
        engine.render = tb::engine::make_engine_render(engine);
        // The outcome of the plot and the port failures, beside the console texts.
        engine.diag.write = [](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
        };
        engine.diag.terminal = ::isatty(STDERR_FILENO) == 1;
        tb::engine::Startup startup;
        startup.start_tb_vaze = tb::engine::exec_tb_vaze(console);
        startup.convert_aps = tb::aps::convert_for_plot;
        return tb::engine::run_tb_plot(engine, startup, args);
    } catch (const tb::ExitRequest& r) {
        return r.status;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "tb-plot: %s\n", ex.what());
        return 2;
    }
}
