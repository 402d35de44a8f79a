// hostlink: what the host system's plot command runs. It starts tb-vaze in
// link mode on the host plot file: hostlink FILE.
#include <cstdio>
#include <string>

#include "common/program_info.hpp"
#include "platform/exec.hpp"

constexpr tb::ProgramInfo kInfo{"hostlink", R"(Usage: hostlink FILE

What the host system's plot command runs: starts tb-vaze tbxlink FILE,
which takes the option block of the host file FILE(.tbx), converts it
and plots it.

Settings: PATH (tb-vaze is looked for in the current directory, then
along PATH; see hostlink(1)).

Exit status: that of tb-vaze, which replaces hostlink; 1 when tb-vaze
cannot be started ("Scheduling error"); 2 without a file name.
)"};

int main(int argc, char** argv) {
    if (auto status = tb::answer_info_option(argc, argv, kInfo)) return *status;
    if (argc < 2 || argv[1][0] == '\0') {
        std::fputs("Usage : hostlink <filename>\n\n", stderr);
        return 2;
    }
    std::string why;
    tb::exec_program(nullptr, "tb-vaze", {"tb-vaze", "tbxlink", argv[1]}, &why);
    std::fputs("Scheduling error\n", stdout);
    std::fflush(stdout);
    std::fprintf(stderr, "hostlink: cannot start tb-vaze: %s\n", why.c_str());
    return 1;  // as tb-plot ends when it cannot start tb-vaze
}
