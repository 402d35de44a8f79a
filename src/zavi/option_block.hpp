// The option block that the host writes at the head of a link-mode file
// (PAG, WIN, SCA, DEV, MON, ... ended by END). A link run of tb-vaze takes it
// into its options and rewrites it as COM lines; every other reader of the
// file reads it as COM lines, so that it is never drawn as records.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "zavi/host_text.hpp"

namespace tb::zavi {

struct OptionBlock {
    int lines = 0;                           // lines of the block, the END line included
    uint64_t end = 0;                        // byte offset after the END line
    // From a MON line: up to 36 characters as they stand, cut at the line end.
    std::optional<std::string> month_names;
};

// Looks for a line beginning with END before the first GLO line, from the
// start of HOST, every line before it whole with its line end; the position
// is restored. Without one there is no block (lines 0).
OptionBlock find_option_block(HostText& host);

// Finds the option block of HOST and has it read as COM lines.
OptionBlock hide_option_block(HostText& host);

}  // namespace tb::zavi
