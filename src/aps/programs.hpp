// bin2aps and aps2bin: file names, messages and exit statuses. Messages go
// to the given stream (standard output in the programs).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "common/program_info.hpp"

namespace tb::aps {

// Exit statuses of both programs.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitFailed = 2;

// The extension is everything from the first '.' of the name's last path
// component, so that "../plots/job" has none.
bool has_extension(const std::string& name);
// name with its extension (if any) replaced by ext.
std::string replace_extension(const std::string& name, const char* ext);

// bin2aps NAME: the DAD file NAME (NAME.dad when it has no extension) into
// the APS file of the same name with ".aps". A record that cannot be
// written (a value of magnitude 2^24 or more, a damaged record) refuses the
// file: the partial output is removed. 0 done, 1 usage, 2 failed.
int run_bin2aps(const std::vector<std::string>& args, std::FILE* console);

// aps2bin NAME: the APS file NAME (NAME.aps when it has no extension) into
// the DAD file of the same name with ".dad", with an empty spool header
// put in front when the first record is not one. A decoding fault stops
// the conversion and keeps the records written so far, and so does a cut
// text (one that runs out before the final page end record). 0 done (also,
// with a warning, for the padded end of a DAD file that had no final page
// end), 1 usage, 2 failed.
int run_aps2bin(const std::vector<std::string>& args, std::FILE* console);

// The main of either program: the shared options, a missing input said the
// usual way on standard error (INPUT_EXTENSION added to a name without
// one), then RUN with its messages on standard output.
int aps_program_main(int argc, const char* const* argv, const ProgramInfo& info, const char* input_extension,
                     int (*run)(const std::vector<std::string>&, std::FILE*));

}  // namespace tb::aps
