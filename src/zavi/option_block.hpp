// The option block that the host writes at the head of a link-mode file
// (PAG, WIN, SCA, DEV, MON, ... ended by END). tb-vaze takes it into its
// options and blanks it before converting; the stand-alone converter
// blanks it the same way and keeps only the month names.
#pragma once
#include <optional>
#include <string>

namespace tb::zavi {

struct OptionBlock {
    int lines = 0;                           // lines blanked, the END line included
    std::optional<std::string> month_names;  // from a MON line
};

// When a line beginning with END comes before the first GLO line, every
// line up to and including it is rewritten as a COM line of the same length
// (the converter ignores those). A file without such a line is left alone.
OptionBlock blank_option_block(std::string& host_text);

}  // namespace tb::zavi
