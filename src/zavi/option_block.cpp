#include "zavi/option_block.hpp"

#include <string_view>

#include "zavi/field_scan.hpp"
#include "zavi/host_text.hpp"

namespace tb::zavi {

OptionBlock blank_option_block(std::string& host_text) {
    OptionBlock block;
    std::size_t end = 0;
    {
        HostText host(host_text);
        std::string line;
        bool found = false;
        while (host.read_line(line)) {
            if (begins_with_nocase(line, "GLO")) break;
            ++block.lines;
            if (line.rfind("MON", 0) == 0) {
                std::string names = line.size() > 4 ? line.substr(4, 36) : std::string();
                names.resize(36, ' ');
                block.month_names = names;
            }
            if (line.rfind("END", 0) == 0) {
                found = true;
                break;
            }
        }
        if (!found) return {};
        end = host.tell().offset;
    }
    // Rewrite each line in place: COM, blanks, the line end as it was.
    std::size_t p = 0;
    while (p < end) {
        std::size_t eol = host_text.find('\n', p);
        if (eol == std::string::npos || eol >= end) eol = end;
        std::size_t text_end = eol;
        if (text_end > p && host_text[text_end - 1] == '\r') --text_end;
        for (std::size_t i = p; i < text_end; ++i) host_text[i] = i - p < 3 ? "COM"[i - p] : ' ';
        p = eol + 1;
    }
    return block;
}

}  // namespace tb::zavi
