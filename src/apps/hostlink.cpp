// hostlink: what the host system's plot command runs. It starts tb-vaze in
// link mode on the host plot file: hostlink FILE.
#include <cstdio>
#include <string>

#include "platform/exec.hpp"

int main(int argc, char** argv) {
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
