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
    tb::exec_program(nullptr, "tb-vaze", {"tb-vaze", "tbxlink", argv[1]});
    std::fputs("Scheduling error\n", stdout);
    return 0;
}
