// hostlink: what the host system's plot command runs. It starts tb-vaze in
// link mode on the host plot file: hostlink FILE.
#include <cstdio>
#include <string>

#include "common/program_info.hpp"
#include "frontend/plot_file.hpp"
#include "platform/exec.hpp"

constexpr tb::ProgramInfo kInfo{"hostlink", R"(Usage: hostlink FILE

What the host system's plot command runs: starts tb-vaze tbxlink FILE,
which takes the option block of the host file FILE(.tbx), converts it
and plots it.

Settings: PATH (tb-vaze is looked for in the current directory, then
along PATH, then beside hostlink; see hostlink(1)).

Exit status: that of tb-vaze, which replaces hostlink; 1 when tb-vaze
cannot be started ("Scheduling error"); 2 without a file name, with one
that is not there, or an unknown option.
)"};

int main(int argc, char** argv) {
    const tb::ProgramArgs cl = tb::read_command_line(argc, argv, kInfo);
    if (cl.exit_status) return *cl.exit_status;
    if (cl.args.size() < 2 || cl.args[1].empty()) {
        std::fputs("Usage: hostlink FILE\nTry 'hostlink --help' for more information.\n", stderr);
        return tb::kUsageStatus;
    }
    // The file tb-vaze will open in link mode.
    const std::string& file = cl.args[1];
    if (!tb::named_file_exists(kInfo, file, {tb::frontend::link_file_name(file)})) return tb::kUsageStatus;
    std::string why;
    tb::exec_program(nullptr, "tb-vaze", {"tb-vaze", "tbxlink", file}, &why);
    std::fputs("Scheduling error\n", stdout);
    std::fflush(stdout);
    std::fprintf(stderr, "hostlink: cannot start tb-vaze: %s\n", why.c_str());
    return 1;  // as tb-plot ends when it cannot start tb-vaze
}
