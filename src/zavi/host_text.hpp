// The host plot file as the converter reads it: lines of at most 255
// characters (a longer line comes in pieces, each taken as a line of its
// own), the line end part of the line; CR LF read as LF, as a text-mode read
// gives it; a line taken as text up to its first NUL byte. Positions can be
// noted and restored for the look-ahead searches.
//
// The text comes from memory or straight from a file through a fixed
// buffer, so a file of any size is read in constant memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dad/byte_source.hpp"
#include "zavi/attributes.hpp"

namespace tb::zavi {

inline constexpr std::size_t kHostLineMax = 255;

struct HostPosition {
    uint64_t offset = 0;
    long line = 1;  // 1-based number of the file line that starts at offset
};

class HostText {
public:
    // Reads BYTES, which it keeps.
    explicit HostText(std::string bytes);
    // Reads the open file FD from its start; the caller keeps FD open while
    // reading and closes it.
    explicit HostText(int fd);
    HostText(const HostText&) = delete;
    HostText& operator=(const HostText&) = delete;

    // The next line into LINE; false at the end of the file (or on a read
    // error: see io_error).
    bool read_line(std::string& line);
    // The same line as a view, into the read buffer where the line lies
    // whole in it: valid until the file is read again or positioned.
    bool next_line(std::string_view& line);

    HostPosition tell() const { return {source_->tell(), line_}; }
    void seek(HostPosition p);
    void rewind() { seek(HostPosition{}); }
    bool at_end();
    // The file line number of the last line read.
    long last_line() const { return last_line_; }
    // Why reading stopped early; empty when it stopped at the end.
    const std::string& io_error() const { return source_->io_error(); }

    // Lines that start before OFFSET read as comments of the same length:
    // "COM", blanks, their line end. Used for an option block that only a
    // link run takes, so that it is never read as drawing records.
    void read_as_comments_before(uint64_t offset) { comments_before_ = offset; }

private:
    std::string bytes_;
    std::unique_ptr<dad::ByteSource> source_;
    std::string held_;  // a line that had to be pieced together
    long line_ = 1;
    long last_line_ = 0;
    uint64_t comments_before_ = 0;
};

// The look-ahead searches of the converter and the front-end. On the way a
// PO line is read as a text block and its text lines are skipped unread.

// The next line that is not the text of a text block (whose lines are read
// past unread); false at the end of the file.
bool read_record_line(HostText& host, std::string& line);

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
