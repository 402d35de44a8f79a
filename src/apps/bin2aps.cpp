// bin2aps NAME: converts the DAD plot file NAME into the APS transfer text
// NAME.aps.
#include <cstdio>
#include <string>
#include <vector>

#include "aps/programs.hpp"
#include "common/program_info.hpp"

// Hands the whole argument vector to run_bin2aps, whose return value becomes the exit status,
// unless the command line asks for program information that kInfo answers first.
constexpr tb::ProgramInfo kInfo{"bin2aps", R"(Usage: bin2aps NAME

Converts the DAD plot file NAME (NAME.dad when NAME has no extension) into
the APS transfer text NAME.aps: printable characters, 72 to a line, CR LF.
aps2bin turns it back; tb-plot plots it directly.

Settings: none.

Exit status: 0 converted; 1 usage; 2 the input cannot be read or the
output cannot be written.
)"};

int main(int argc, char** argv) {
    if (auto status = tb::answer_info_option(argc, argv, kInfo)) return *status;
    // The program name stays in args[0], so NAME is args[1].
    std::vector<std::string> args(argv, argv + argc);
    return tb::aps::run_bin2aps(args, stdout);
}
