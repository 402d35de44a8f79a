// What a caller hands the converter to turn an open host (ZAVI, ".tbx") plot
// file into a DAD file, and what it gets back. Two plain structures, so that
// tb-vaze (or a tool) needs nothing else of the converter and the converter
// nothing of its callers.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"

namespace tb::zavi {

struct ConversionJob {
    Console* console = nullptr;    // for progress, when display_flag != 0
    int display_flag = 0;          // 1 start, 2 restart, 0 every other mode
    std::FILE* host = nullptr;     // the open host file; the converter rewinds and closes it
    std::string plot_file_name;    // in: the host file's name; out: the DAD file's name
    double sheet_width = 0.0;      // mm, from the host file's GLO line
    double sheet_height = 0.0;
    std::string_view month_names;  // 36 characters, twelve three-letter names
};

// The status a run ends with when the converter failed.
inline constexpr int kConversionFailedStatus = 2;

struct ConversionOutcome {
    bool converted = false;
    // Converted: the complete DAD file, open for update, its first record a
    // spool header placeholder of 23 zeros.
    int dad_fd = -1;
    // Not converted: the lines to print, and the exit status to end with.
    std::vector<std::string> messages;
    int exit_status = kConversionFailedStatus;
    // Either way: readings that the host format leaves open, one line each
    // ("FILE:LINE: warning: TEXT"), for a diagnostic channel beside the console.
    std::vector<std::string> warnings;
};

}  // namespace tb::zavi
