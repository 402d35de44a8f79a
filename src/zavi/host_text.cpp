/*
 * Splits a byte source into lines of at most 255 characters and searches them for records.
 * next_line first tries to return a view into the source's buffer; a CR LF ending, a NUL, an
 * overlong line or a line to be masked goes through held_ instead. The searches read through
 * read_record_line, so text inside a PO block is not taken for a record, and those that may have
 * to go back note the position first.
 */
#include "zavi/host_text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "zavi/field_scan.hpp"

namespace tb::zavi {

// bytes_ is declared before source_, so it already owns the text when the view is made; the
// opposite order would view an unconstructed string.
HostText::HostText(std::string bytes)
    : bytes_(std::move(bytes)), source_(std::make_unique<dad::MemorySource>(std::string_view(bytes_))) {}

HostText::HostText(int fd) : source_(std::make_unique<dad::FileSource>(fd)) { source_->seek(0); }

void HostText::seek(HostPosition p) {
    if (source_->seek(p.offset)) line_ = p.line;
}

bool HostText::at_end() { return !source_->ensure(1); }

bool HostText::read_line(std::string& line) {
    std::string_view next;
    const bool more = next_line(next);
    line.assign(next.data(), next.size());
    return more;
}

bool HostText::next_line(std::string_view& line) {
    line = {};
    dad::ByteSource& src = *source_;
    if (!src.ensure(1)) return false;
    const uint64_t start = src.tell();
    // line_ advances only past a line feed, so all three pieces of a 600-character line report the
    // same number.
    last_line_ = line_;
    // Most lines: the whole line in the buffer, ended by a line feed with no
    // NUL before it, outside the hidden option block.
    if (start >= comments_before_) {
        src.ensure(kHostLineMax + 1);
        const char* run = reinterpret_cast<const char*>(src.data());
        const char* end = find_line_feed_or_nul(run, std::min(src.available(), kHostLineMax));
        if (end && *end == '\n') {
            const std::size_t take = static_cast<std::size_t>(end - run) + 1;
            src.skip(take);
            ++line_;
            if (take >= 2 && end[-1] == '\r') {
                held_.assign(run, take - 2);
                held_.push_back('\n');
                line = held_;
            } else {
                line = std::string_view(run, take);
            }
            return true;
        }
    }
    // Whole runs of the buffer up to the line end; CR LF becomes LF.
    std::string& held = held_;  // the line pieced together
    held.clear();
    bool nul = false;
    while (held.size() < kHostLineMax) {
        if (src.available() == 0 && !src.ensure(1)) break;
        const char* run = reinterpret_cast<const char*>(src.data());
        const std::size_t n = std::min(src.available(), kHostLineMax - held.size());
        const char* end = find_line_feed_or_nul(run, n);
        if (end && *end == '\0') {
            nul = true;
            // The file line runs on past the NUL, so its line feed is still sought and consumed;
            // otherwise the rest would come back as a new line.
            end = static_cast<const char*>(std::memchr(end, '\n', static_cast<std::size_t>(run + n - end)));
        }
        const std::size_t take = end ? static_cast<std::size_t>(end - run) + 1 : n;
        held.append(run, take);
        src.skip(take);
        if (end) {
            // Tested in held, not in the run, so a CR and LF split between two buffer fills still
            // join.
            if (held.size() >= 2 && held[held.size() - 2] == '\r') held.erase(held.size() - 2, 1);
            ++line_;
            break;
        }
        // A CR that fills the line pairs with an LF right after it.
        if (held.size() == kHostLineMax && held.back() == '\r' && src.ensure(1) && *src.data() == '\n') {
            held.back() = '\n';
            src.skip(1);
            ++line_;
        }
    }
    // The cut drops the line feed too: "ab", NUL, "cd", LF gives "ab" without a line end.
    if (nul) held.resize(held.find('\0'));
    if (start < comments_before_) {
        const std::size_t body = held.size() - (!held.empty() && held.back() == '\n' ? 1 : 0);
        for (std::size_t i = 0; i < body; ++i) held[i] = i < 3 ? "COM"[i] : ' ';
    }
    line = held;
    return true;
}

bool read_record_line(HostText& host, std::string& line) {
    if (!host.read_line(line)) return false;
    if (begins_with_nocase(line, "PO")) {
        FieldScan f = record_fields(line);
        f.real();
        f.real();
        std::string text;
        // Text lines are read raw, so one that begins with PO or EOF has no effect. "PO  1 2 3"
        // skips three lines; a missing count reads as 0 and skips none.
        for (int32_t n = f.integer(); n > 0; --n)
            if (!host.read_line(text)) break;
    }
    return true;
}

std::optional<SheetSize> sheet_lookahead(HostText& host) {
    const HostPosition start = host.tell();
    std::string line;
    while (read_record_line(host, line)) {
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
    while (read_record_line(host, line)) {
        if (!begins_with_nocase(line, "PA")) continue;
        FieldScan f = record_fields(line);
        const int32_t page = f.integer();
        // A failed field also reads as 0, so without the count check a PA line with no number
        // would match page 0.
        if (f.converted() == 1 && page == p) return true;
    }
    host.seek(start);
    return false;
}

void skip_to_end_of_drawing(HostText& host) {
    std::string line;
    while (read_record_line(host, line))
        if (begins_with_nocase(line, "EOF")) return;
}

}  // namespace tb::zavi
