// aps2bin NAME: converts the APS transfer text NAME back into the DAD plot
// file NAME.dad.
#include <cstdio>
#include <string>
#include <vector>

#include "aps/programs.hpp"
#include "common/program_info.hpp"

constexpr tb::ProgramInfo kInfo{"aps2bin", R"(Usage: aps2bin NAME

Converts the APS transfer text NAME (NAME.aps when NAME has no extension)
back into the DAD plot file NAME.dad, with an empty spool header in front
when the records have none.

Settings: none.

Exit status: 0 converted; 1 usage; 2 the input cannot be read or the
output cannot be written.
)"};

int main(int argc, char** argv) {
    if (auto status = tb::answer_info_option(argc, argv, kInfo)) return *status;
    std::vector<std::string> args(argv, argv + argc);
    return tb::aps::run_aps2bin(args, stdout);
}
