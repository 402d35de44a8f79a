// The command-line manners every program shares: -h and --help, --version,
// an unknown option refused, a named file that does not exist reported.
// What a program's operands mean stays the program's own.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tb {

struct ProgramInfo {
    const char* name;  // as the program is called, e.g. "tb-plot"
    const char* help;  // usage, settings read and exit statuses, ending in "\n"
};

// The status of a usage error: an unknown option, a named file missing.
inline constexpr int kUsageStatus = 2;

// "NAME (TB-PLOT) VERSION": the first line of --version.
std::string version_line(const char* name);

// 0 once OUT is flushed without error, else 1: a help text lost on a full
// disk or a closed pipe is a failure.
int flushed_status(std::FILE* out);

struct ProgramArgs {
    std::vector<std::string> args;   // the program's name and its operands, "--" left out
    std::optional<int> exit_status;  // set when the program ends here
};

// Reads the options in front of the first operand (none of the programs has
// options of its own): -h and --help print the help, --version the version
// line, on OUT with status 0 (1 when OUT cannot be written); any other
// argument beginning with '-' is refused on ERR with "NAME: unknown option X"
// and "Try 'NAME --help' for more information." and status 2. "--" ends
// the options (the first "--" is left out wherever it stands); "-" alone and negative numbers are operands.
ProgramArgs read_command_line(int argc, const char* const* argv, const ProgramInfo& info,
                              std::FILE* out = stdout, std::FILE* err = stderr);

// The shared options given as the only argument (the older form of
// read_command_line, for a program that reads its own arguments): the exit
// status when ARGV is NAME -h, --help or --version, otherwise empty.
std::optional<int> answer_info_option(int argc, const char* const* argv, const ProgramInfo& info,
                                      std::FILE* out = stdout);

// For a program that takes no operands: "NAME takes no arguments: HOW" and
// the Try line on ERR, and status 2.
int refuse_operands(const ProgramInfo& info, const char* how, std::FILE* err = stderr);

// True when one of CANDIDATES (the names a program would open for the
// operand SHOWN) exists; otherwise "NAME: SHOWN: REASON" on ERR and false.
bool named_file_exists(const ProgramInfo& info, const std::string& shown,
                       const std::vector<std::string>& candidates, std::FILE* err = stderr);

// Like named_file_exists, for a file that is to be read as data: the first
// of CANDIDATES that is there must also be a regular file that can be read;
// when it is not (a FIFO, a directory), "NAME: SHOWN: REASON" on ERR and false.
bool named_file_readable(const ProgramInfo& info, const std::string& shown,
                         const std::vector<std::string>& candidates, std::FILE* err = stderr);

// ARGS (a program's name and operands) as given to another of the programs:
// "--" is put after the name when an operand would be read as an option.
std::vector<std::string> marked_operands(std::vector<std::string> args);

}  // namespace tb
