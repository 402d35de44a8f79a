// bin2aps NAME: converts the DAD plot file NAME into the APS transfer text
// NAME.aps.
#include "aps/programs.hpp"

// Hands the whole argument vector to run_bin2aps, whose return value becomes the exit status,
// unless the command line asks for program information that kInfo answers first.
constexpr tb::ProgramInfo kInfo{"bin2aps", R"(Usage: bin2aps NAME

Converts the DAD plot file NAME (NAME.dad when NAME has no extension) into
the APS transfer text NAME.aps: printable characters, 72 to a line, CR LF.
aps2bin turns it back; tb-plot plots it directly.

Settings: none.

Exit status: 0 converted; 1 no name given; 2 an unknown option, the input
missing or unreadable, or the output cannot be written.
)"};

int main(int argc, char** argv) { return tb::aps::aps_program_main(argc, argv, kInfo, ".dad", tb::aps::run_bin2aps); }
