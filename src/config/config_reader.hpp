// Reading TB-PLOT.CFG text into the plotter table, from memory or from an open
// file. The file system is not touched here (see config_file.hpp for that).
//
// Line 1 holds the count; each further line is read like "%d %d %d %s":
// blanks are skipped before every field, a field that does not convert ends
// the line, and fields that were not converted keep the values the entry
// already had. Only the first 255 characters of a line are scanned (the
// 256-byte line buffer), but a longer line still counts as one line.
// Numbers outside the 16-bit range are clamped, so they stay out of range.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "config/plotter_table.hpp"

namespace tb {

enum class LoadStatus {
    Loaded,    // the table was read
    NotFound,  // no tb-plot.cfg in the current directory or along PATH
    Invalid,   // the file cannot be read as a plotter table: see error
};

struct LoadResult {
    LoadStatus status = LoadStatus::Loaded;
    std::string path;                  // where the file was found (file loads only)
    std::vector<std::string> notices;  // console lines, each ending in "\n"
    std::string error;                 // Invalid: the line to show, ending in "\n"
};

// Result codes of loading one entry, as tb-plot uses them.
enum class EntryStatus : int {
    Invalid = -2,     // the file cannot be read as a plotter table: see error
    NotFound = -1,    // no file, or the file has no plotter 1
    OutOfRange = 0,   // the number is not 1..count; plotter 1 was loaded instead
    Found = 1,
};

struct EntryLoad {
    EntryStatus status = EntryStatus::Found;
    std::string path;
    std::vector<std::string> notices;
    std::string error;
};

// Reads a whole table into TABLE (entries whose fields are missing keep what
// TABLE held). A count below 0 gives an empty table; above 16 the first 16
// entries are read and a notice says so; a file that ends before its count
// holds only the entries present. A first line that is not a number, or a
// device configuration file name longer than 63 characters, gives Invalid and
// leaves TABLE as it was. Lines after the last entry are never read.
LoadResult parse_plotter_table(std::string_view text, PlotterTable& table);
LoadResult read_plotter_table(std::FILE* file, PlotterTable& table);

// Reads the entry of plotter N into ENTRY. Its name is empty when the line has
// fewer than four fields. Fields not converted keep ENTRY's values.
EntryLoad parse_plotter_entry(std::string_view text, int n, PlotterEntry& entry);
EntryLoad read_plotter_entry(std::FILE* file, int n, PlotterEntry& entry);

}  // namespace tb
