// The host plot file as the converter reads it: lines of at most 255
// characters (a longer line comes in pieces, each taken as a line of its
// own), the line end part of the line; CR LF read as LF, as a text-mode read
// gives it; a line taken as text up to its first NUL byte. Positions can be
// noted and restored for the look-ahead searches.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "zavi/attributes.hpp"

namespace tb::zavi {

inline constexpr std::size_t kHostLineMax = 255;

struct HostPosition {
    std::size_t offset = 0;
    long line = 1;  // 1-based number of the file line that starts at offset
};

class HostText {
public:
    explicit HostText(std::string bytes) : bytes_(std::move(bytes)) {}

    // The next line into LINE; false at the end of the file.
    bool read_line(std::string& line);

    HostPosition tell() const { return pos_; }
    void seek(HostPosition p) { pos_ = p; }
    void rewind() { pos_ = HostPosition{}; }
    bool at_end() const { return pos_.offset >= bytes_.size(); }
    // The file line number of the last line read.
    long last_line() const { return last_line_; }

private:
    std::string bytes_;
    HostPosition pos_;
    long last_line_ = 0;
};

// The look-ahead searches of the converter and the front-end. On the way a
// PO line is read as a text block and its text lines are skipped unread.

// Reads lines until one begins with GLO and gives its sheet width and height
// (its second and third numbers), restoring the position. At the end of the
// file: nothing, and the file is left at its end.
std::optional<SheetSize> sheet_lookahead(HostText& host);

// Reads lines until one begins with PA and carries page P; the file stays
// after it. At the end of the file the position is restored: false.
bool page_search(HostText& host, int32_t p);

// Reads lines up to and including one that begins with EOF, or to the end of the file.
void skip_to_end_of_drawing(HostText& host);

}  // namespace tb::zavi
