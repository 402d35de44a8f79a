// The PATH search: a data or configuration file is opened as named, else in
// each directory of PATH in turn, else in the installed data directory
// (../share/tb-plot beside the running program). Programs to execute are
// found as named, along PATH, or beside the running program.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tb {

// The names tried, in order, for NAME with the given PATH value (nullptr:
// PATH unset): NAME itself, then DIR/NAME for every directory of the list.
// A trailing ':' is dropped, no '/' is doubled, empty entries are skipped.
std::vector<std::string> path_search_candidates(const std::string& name, const char* path_value);

// The path of the running program (its /proc/self/exe); empty when unknown.
std::string running_program();

// The installed data directory for a program at SELF (its /proc/self/exe):
// DIR/../share/tb-plot for SELF = DIR/NAME, lexically normalised. Empty when
// SELF is empty.
std::string installed_data_directory(const std::string& self);

// The candidates of path_search_candidates followed by DATA_DIR/NAME (when
// DATA_DIR is not empty and NAME has no '/').
std::vector<std::string> data_search_candidates(const std::string& name, const char* path_value,
                                                const std::string& data_dir);

// Opens the first data search candidate that is a regular file and opens
// with MODE (fopen modes); nullptr when none.
// FOUND_AS, when given, receives the name that opened.
std::FILE* path_search_open(const std::string& name, const char* mode, std::string* found_as = nullptr);

// The first PATH search candidate that exists as a regular file and passes access(MODE_BITS).
std::optional<std::string> path_search_find(const std::string& name, int access_mode);

// The program NAME to execute: the PATH search for an executable file, else
// NAME beside the running program (the programs of one installation lie side
// by side, so one started by its full path finds the next).
std::optional<std::string> program_search_find(const std::string& name);

}  // namespace tb
