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
#include "common/program_info.hpp"
#include "devices/driver_factory.hpp"
#include "devices/trace_driver.hpp"
#include "engine/engine.hpp"
#include "engine/engine_render.hpp"
#include "engine/startup.hpp"
#include "platform/console.hpp"

// Connects the plotting engine to the parts it calls and lets it run one command line. main builds
// the console and the engine on it, fills the engine's hooks for drivers, rendering and
// diagnostics, then the two start-up actions for tb-vaze and APS conversion. run_tb_plot comes
// last because it works with what was set before it. Its result, or an exception turned into a
// number, is the exit status.
constexpr tb::ProgramInfo kInfo{"tb-plot", R"(Usage: tb-plot [FILE[.dad|.aps] [restart]]

Plots one DAD plot file (or an APS transfer file, first converted into
FILE.dad and then deleted) on the plotter that its spool header chooses.
  tb-plot                 starts tb-vaze start (the command window)
  tb-plot FILE            plots FILE.dad; without it, starts tb-vaze file FILE
  tb-plot FILE.dad        plots FILE.dad
  tb-plot FILE.aps        converts FILE.aps into FILE.dad and plots it
  tb-plot FILE restart    plots, then starts tb-vaze restart
Any other extension goes to tb-vaze: tb-plot takes DAD and APS files only;
host files (.tbx) are converted by tb-vaze or hostlink.

Files: tb-plot.cfg (the plotter table), tb-plot.fnt, tb-plot.dat,
tb-plot.lib and the device configuration file, each looked for in the
current directory, then along PATH, then in ../share/tb-plot beside the
program. Output files for port "file" go to the current directory.

Settings: PATH, TB_ADAPTER, TB_SCREEN, TB_SCREEN_DIR, TB_SCREEN_HELP,
TB_SCREEN_ASPECT, TB_SCREEN_WAIT, TB_TRACE, TB_LPT1..TB_LPT3, TB_COM1,
TB_COM2 (see tb-plot(1)).

Exit status: 0 plotted; 1 tb-vaze cannot be started; 2 the plot failed
(TB-PLOT.CFG not found, plot file missing or corrupt, a data file missing,
the device cannot be written). After a hand-over to tb-vaze the status is
tb-vaze's.
)"};

namespace {

// Whether the plot file named on the command line is there and a regular
// file, said on standard error when not. A DAD or APS file then fails with the engine's
// own message; a name that would go on to tb-vaze ends here.
bool plot_file_there(const std::vector<std::string>& args, bool& hand_over) {
    const tb::engine::Invocation inv = tb::engine::classify(args);
    hand_over = inv.kind == tb::engine::Invocation::HandOver || !inv.must_exist;
    if (inv.kind == tb::engine::Invocation::StartFrontEnd) return true;
    const std::string& name = args[1];
    if (inv.kind == tb::engine::Invocation::HandOver) return tb::named_file_readable(kInfo, name, {name});
    if (!inv.must_exist) return tb::named_file_readable(kInfo, name, {inv.file, name + ".tbx"});
    return tb::named_file_readable(kInfo, inv.file, {inv.file});
}

}  // namespace

int main(int argc, char** argv) {
    const tb::ProgramArgs cl = tb::read_command_line(argc, argv, kInfo);
    if (cl.exit_status) return *cl.exit_status;
    const std::vector<std::string>& args = cl.args;
    bool hand_over = false;
    if (!plot_file_there(args, hand_over) && hand_over) return tb::kUsageStatus;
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
