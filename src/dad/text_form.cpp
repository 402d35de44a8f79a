/*
 * Converts records to and from their one-line text form. Formatting prints the stored count, items
 * and text. Assembling cuts the source into lines and gives each to a single parser, which
 * collects numbers and string bytes, checks them against the record's own count and text length,
 * and has encode_record append the bytes. Both directions work on stored items, so a computed
 * record keeps its (mode, value) pairs.
 */
#include "dad/text_form.hpp"

#include <charconv>
#include <cstdint>
#include <vector>

#include "dad/writer.hpp"

namespace tb::dad {

void append_quoted(std::string& out, std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : bytes) {
        // The unsigned value keeps bytes from 0x80 up positive where char is signed; otherwise b
        // >> 4 could index outside the digit table.
        auto b = static_cast<unsigned char>(ch);
        if (b == '\\' || b == '"') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (b >= 0x20 && b <= 0x7e) {
            out.push_back(ch);
        } else {
            out += "\\x";
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        }
    }
    out.push_back('"');
}

// Expects a raw record. After evaluation raw_count could be -4 with only two items in args, a line
// that assemble refuses.
std::string format_record(const Record& r) {
    std::string line = std::to_string(r.opcode) + ' ' + std::to_string(r.raw_count);
    for (int i = 0; i < r.count; ++i) {
        line.push_back(' ');
        line += std::to_string(r.args[i]);
    }
    // The length, not a NUL, bounds the text, so a stored terminator is printed as \x00 and
    // survives the round trip.
    if (r.text_length > 0) {
        line.push_back(' ');
        append_quoted(line, r.text_bytes());
    }
    return line;
}

namespace {

// Counting '\r' as a blank lets lines that end in CR LF assemble too.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses one line; state is kept by the caller so that nothing allocates
// per line beyond the growing buffers.
class LineParser {
public:
    // False with message set on a bad line; `empty` tells a blank or comment line.
    bool parse(std::string_view line, std::string& out, bool& empty) {
        // The buffers are emptied but reused, so nothing from the previous line can leak into this
        // record.
        line_ = line;
        pos_ = 0;
        numbers_.clear();
        text_.clear();
        bool have_text = false;
        for (;;) {
            while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
            // A '#' is seen here only between tokens; parse_string consumes those inside a string.
            if (pos_ >= line_.size() || line_[pos_] == '#') break;
            if (have_text) return bad("nothing but a comment may follow the string");
            if (line_[pos_] == '"') {
                if (!parse_string()) return false;
                have_text = true;
                continue;
            }
            if (!parse_number()) return false;
        }
        // A line holding just "" is not blank, and fails the next check for lack of an opcode.
        empty = numbers_.empty() && !have_text;
        if (empty) return true;
        if (numbers_.size() < 2) return bad("a record needs an opcode and a count");
        int64_t opcode = numbers_[0], count = numbers_[1];
        // Numbers are held as 64 bits so that the range can be checked before narrowing; a cast
        // first would silently turn 65537 into opcode 1.
        if (opcode < INT16_MIN || opcode > INT16_MAX) return bad("opcode " + std::to_string(opcode) + " is out of range");
        if (count < INT16_MIN || count > INT16_MAX) return bad("count " + std::to_string(count) + " is out of range");
        int64_t n = count < 0 ? -count : count;
        if (n > kMaxItems) return bad("count " + std::to_string(count) + " exceeds " + std::to_string(kMaxItems) + " items");
        // The count covers items, not pairs: a computed record with two pairs is written with
        // count -4 and four numbers.
        if (static_cast<int64_t>(numbers_.size()) - 2 != n)
            return bad("count " + std::to_string(count) + " but " + std::to_string(numbers_.size() - 2) + " items");
        items_.clear();
        for (size_t i = 2; i < numbers_.size(); ++i) {
            if (numbers_[i] < INT32_MIN || numbers_[i] > INT32_MAX)
                return bad("item " + std::to_string(numbers_[i]) + " is out of range");
            items_.push_back(static_cast<int32_t>(numbers_[i]));
        }
        auto op = static_cast<int16_t>(opcode);
        auto cnt = static_cast<int16_t>(count);
        // Safe to call only now that the item count matches, because it indexes items by what the
        // count promises.
        int32_t want = stored_text_length(op, cnt, items_.data());
        if (have_text && op != kText && op != kTextArgument)
            return bad("opcode " + std::to_string(op) + " carries no text");
        if (want > kMaxTextBytes)
            return bad("text length " + std::to_string(want) + " exceeds " + std::to_string(kMaxTextBytes) + " bytes");
        // Compares decoded bytes, not characters typed. In 2 3 100 200 3 "ab\x00" the third item
        // asks for 3 bytes and the string yields a, b and NUL. An empty string is accepted where
        // no bytes are stored.
        if (static_cast<size_t>(want) != text_.size()) {
            if (!have_text) return bad("the record stores " + std::to_string(want) + " text bytes but has no string");
            return bad("the record stores " + std::to_string(want) + " text bytes but the string has " +
                       std::to_string(text_.size()));
        }
        std::string why;
        if (!encode_record(out, op, cnt, items_, text_, &why)) return bad(why);
        return true;
    }

    const std::string& message() const { return message_; }

private:
    bool bad(std::string why) {
        message_ = std::move(why);
        return false;
    }

    bool parse_number() {
        // A quote or '#' also ends a number, so neither needs a blank before it. The first
        // character is none of these, so the token is never empty and the parse loop moves on.
        size_t start = pos_;
        while (pos_ < line_.size() && !is_blank(line_[pos_]) && line_[pos_] != '#' && line_[pos_] != '"') ++pos_;
        std::string_view tok = line_.substr(start, pos_ - start);
        int64_t v = 0;
        auto [end, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
        if (ec == std::errc::result_out_of_range) return bad("number " + std::string(tok) + " is out of range");
        // from_chars stops at the first character it cannot use, so 12x is caught by the end test.
        // A leading plus sign is refused as well.
        if (ec != std::errc() || end != tok.data() + tok.size())
            return bad("'" + std::string(tok) + "' is not a decimal number");
        numbers_.push_back(v);
        return true;
    }

    bool parse_string() {
        ++pos_;  // opening quote
        while (pos_ < line_.size()) {
            auto b = static_cast<unsigned char>(line_[pos_]);
            if (b == '"') {
                ++pos_;
                return true;
            }
            if (b == '\\') {
                // A backslash as the last character cannot begin an escape, and the line is
                // reported as unterminated.
                if (pos_ + 1 >= line_.size()) break;
                char e = line_[pos_ + 1];
                if (e == '\\' || e == '"') {
                    text_.push_back(e);
                    pos_ += 2;
                } else if (e == 'x' && pos_ + 3 < line_.size() && hex_digit(line_[pos_ + 2]) >= 0 &&
                           hex_digit(line_[pos_ + 3]) >= 0) {
                    // Both digits are known to be valid here: \x41 gives 4 * 16 + 1 = 65.
                    text_.push_back(static_cast<char>(hex_digit(line_[pos_ + 2]) * 16 + hex_digit(line_[pos_ + 3])));
                    pos_ += 4;
                } else {
                    return bad("bad escape in string (use \\\\, \\\" or \\xHH)");
                }
                continue;
            }
            // Raw tabs and bytes above 0x7e, UTF-8 included, are refused, and the message shows
            // the escape to write.
            if (b < 0x20 || b > 0x7e) {
                static const char hex[] = "0123456789abcdef";
                return bad(std::string("byte 0x") + hex[b >> 4] + hex[b & 15] + " in a string must be written \\x" +
                           hex[b >> 4] + hex[b & 15]);
            }
            text_.push_back(static_cast<char>(b));
            ++pos_;
        }
        return bad("unterminated string");
    }

    // A view into the source given to assemble, valid only during the parse call that set it.
    std::string_view line_;
    size_t pos_ = 0;
    std::vector<int64_t> numbers_;
    std::vector<int32_t> items_;
    std::string text_;
    std::string message_;
};

}  // namespace

bool assemble(std::string_view source, std::string& out, AssembleError& error) {
    // Records gather here first, so a bad line late in the source leaves out untouched.
    std::string bytes;
    LineParser parser;
    int line_no = 0;
    size_t pos = 0;
    while (pos < source.size()) {
        size_t nl = source.find('\n', pos);
        if (nl == std::string_view::npos) nl = source.size();
        std::string_view line = source.substr(pos, nl - pos);
        // For a last line without a newline this goes one past the end, which stops the loop. A
        // final newline adds no extra empty line.
        pos = nl + 1;
        ++line_no;
        bool empty = false;
        if (!parser.parse(line, bytes, empty)) {
            error.line = line_no;
            error.message = parser.message();
            return false;
        }
    }
    out += bytes;
    return true;
}

}  // namespace tb::dad
