// --help and --version, answered by every program when given as its only
// argument; any other command line keeps its meaning.
#pragma once
#include <cstdio>
#include <optional>

namespace tb {

struct ProgramInfo {
    const char* name;  // as the program is called, e.g. "tb-plot"
    const char* help;  // usage, settings read and exit statuses, ending in "\n"
};

// When ARGV is PROGRAM --help or PROGRAM --version: prints the help or
// "NAME VERSION" on OUT and gives the exit status (0, or 1 when OUT cannot
// be written); otherwise nothing is printed and the result is empty.
std::optional<int> answer_info_option(int argc, const char* const* argv, const ProgramInfo& info,
                                      std::FILE* out = stdout);

}  // namespace tb
