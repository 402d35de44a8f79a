#include "zavi/host_text.hpp"

#include "zavi/field_scan.hpp"

namespace tb::zavi {

bool HostText::read_line(std::string& line) {
    line.clear();
    if (at_end()) return false;
    last_line_ = pos_.line;
    std::size_t p = pos_.offset;
    while (line.size() < kHostLineMax && p < bytes_.size()) {
        char c = bytes_[p++];
        if (c == '\r' && p < bytes_.size() && bytes_[p] == '\n') c = bytes_[p++];
        line.push_back(c);
        if (c == '\n') {
            ++pos_.line;
            break;
        }
    }
    pos_.offset = p;
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    return true;
}

namespace {

// The next line that is not the text of a text block; false at the end.
bool next_record_line(HostText& host, std::string& line) {
    if (!host.read_line(line)) return false;
    if (begins_with_nocase(line, "PO")) {
        FieldScan f = record_fields(line);
        f.real();
        f.real();
        std::string text;
        for (int32_t n = f.integer(); n > 0; --n)
            if (!host.read_line(text)) break;
    }
    return true;
}

}  // namespace

std::optional<SheetSize> sheet_lookahead(HostText& host) {
    const HostPosition start = host.tell();
    std::string line;
    while (next_record_line(host, line)) {
        if (!begins_with_nocase(line, "GLO")) continue;
        FieldScan f = record_fields(line);
        f.real();
        SheetSize size;
        size.width = f.real();
        size.height = f.real();
        host.seek(start);
        return size;
    }
    return std::nullopt;
}

bool page_search(HostText& host, int32_t p) {
    const HostPosition start = host.tell();
    std::string line;
    while (next_record_line(host, line)) {
        if (!begins_with_nocase(line, "PA")) continue;
        FieldScan f = record_fields(line);
        const int32_t page = f.integer();
        if (f.converted() == 1 && page == p) return true;
    }
    host.seek(start);
    return false;
}

void skip_to_end_of_drawing(HostText& host) {
    std::string line;
    while (next_record_line(host, line))
        if (begins_with_nocase(line, "EOF")) return;
}

}  // namespace tb::zavi
