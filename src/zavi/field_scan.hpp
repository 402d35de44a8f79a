// Reading the fields of a host record as the scan formats of the host format
// read them: %lf a decimal real (sign, digits, optional point and exponent),
// %d a decimal integer, %s a word without blanks, each after any white space.
// Reading stops at the first field that does not convert; that field and all
// after it read as 0 (or an empty word).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tb::zavi {

class FieldScan {
public:
    explicit FieldScan(std::string_view text) : text_(text) {}

    double real();
    // Saturated at the 32-bit range.
    int32_t integer();
    std::string word();

    // Fields converted so far.
    int converted() const { return converted_; }
    // A field failed where the text held something that is not a number.
    bool malformed() const { return stopped_ && !at_end_; }
    // A field failed because the text had ended.
    bool missing() const { return stopped_ && at_end_; }
    // 1-based number of the field that failed (0: none).
    int failed_field() const { return stopped_ ? converted_ + 1 : 0; }

private:
    bool start_field();  // skips white space; false once stopped or at the end
    void fail();

    std::string_view text_;
    std::size_t pos_ = 0;
    int converted_ = 0;
    bool stopped_ = false;
    bool at_end_ = false;
};

// The fields of a record line: from its fifth character.
inline FieldScan record_fields(std::string_view line) { return FieldScan(line.size() > 4 ? line.substr(4) : ""); }

// The line without its line end, with " 0 0 0 0 0\n" appended, so that up to
// five missing trailing numbers read as 0.
std::string padded_line(std::string_view line);

// The line cut at its first line end.
std::string_view without_line_end(std::string_view line);

// Whether TEXT begins with PREFIX, compared without regard to case.
bool begins_with_nocase(std::string_view text, std::string_view prefix);

}  // namespace tb::zavi
