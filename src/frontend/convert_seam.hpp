// Where tb-vaze hands a host (ZAVI, ".tbx") plot file to the converter that
// turns it into a DAD file. tb-vaze calls the converter only through
// VazeState::convert and VazeState::converter_available, which default to
// the two functions below (convert_seam.cpp, which calls the ZAVI converter
// of src/zavi); a test puts a stand-in there. The converter sees only the
// two plain structures of this header, so it needs nothing else of tb-vaze.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"

namespace tb::frontend {

struct ConversionJob {
    Console* console = nullptr;    // for progress, when display_flag != 0
    int display_flag = 0;          // 1 start, 2 restart, 0 every other mode
    std::FILE* host = nullptr;     // the open host file; the converter rewinds and closes it
    std::string plot_file_name;    // in: the host file's name; out: the DAD file's name
    double sheet_width = 0.0;      // mm, from the host file's GLO line
    double sheet_height = 0.0;
    std::string_view month_names;  // 36 characters, twelve three-letter names
};

struct ConversionOutcome {
    bool converted = false;
    // Converted: the complete DAD file, open for update, its first record a
    // spool header placeholder of 23 zeros.
    int dad_fd = -1;
    // Not converted: the lines to print, and the exit status to end with.
    std::vector<std::string> messages;
    int exit_status = 0;
};

// Whether this build carries a converter. When it does not, tb-vaze stops
// before it changes the host file.
bool zavi_converter_available();

// Converts the host file of JOB into a DAD file.
ConversionOutcome convert_zavi_file(ConversionJob& job);

}  // namespace tb::frontend
