// The PATH search: a data or configuration file is opened as named, else in
// each directory of PATH in turn. Programs to execute are found the same way.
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

// Opens the first candidate that opens with MODE (fopen modes); nullptr when none.
// FOUND_AS, when given, receives the name that opened.
std::FILE* path_search_open(const std::string& name, const char* mode, std::string* found_as = nullptr);

// The first candidate that exists as a regular file and passes access(MODE_BITS).
std::optional<std::string> path_search_find(const std::string& name, int access_mode);

}  // namespace tb
