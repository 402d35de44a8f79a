#include "zavi/option_block.hpp"

#include <string_view>

#include "zavi/field_scan.hpp"

namespace tb::zavi {

OptionBlock find_option_block(HostText& host) {
    const HostPosition start = host.tell();
    host.rewind();
    OptionBlock block;
    std::string line;
    bool found = false;
    while (host.read_line(line)) {
        // A line without its line end (over 255 characters, or the last of
        // the file) is no option line: there is no block, as in a link run.
        if (line.empty() || line.back() != '\n') break;
        if (begins_with_nocase(line, "GLO")) break;
        ++block.lines;
        if (line.rfind("MON", 0) == 0) {
            std::string names = line.size() > 4 ? line.substr(4, 36) : std::string();
            if (const std::size_t end = names.find_first_of("\r\n"); end != std::string::npos) names.resize(end);
            block.month_names = names;
        }
        if (line.rfind("END", 0) == 0) {
            found = true;
            break;
        }
    }
    if (found) block.end = host.tell().offset;
    host.seek(start);
    return found ? block : OptionBlock{};
}

OptionBlock hide_option_block(HostText& host) {
    const OptionBlock block = find_option_block(host);
    host.read_as_comments_before(block.end);
    return block;
}

}  // namespace tb::zavi
