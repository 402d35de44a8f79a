// aps2bin NAME: converts the APS transfer text NAME back into the DAD plot
// file NAME.dad.
#include "aps/programs.hpp"

constexpr tb::ProgramInfo kInfo{"aps2bin", R"(Usage: aps2bin NAME

Converts the APS transfer text NAME (NAME.aps when NAME has no extension)
back into the DAD plot file NAME.dad, with an empty spool header in front
when the records have none.

Settings: none.

Exit status: 0 converted; 1 no name given; 2 an unknown option, the input
missing or unreadable, or the output cannot be written.
)"};

int main(int argc, char** argv) { return tb::aps::aps_program_main(argc, argv, kInfo, ".aps", tb::aps::run_aps2bin); }
