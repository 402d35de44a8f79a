/*
 * Turns lines of coded text back into numbers and the numbers into plot records, pulling the text
 * in through a 64 KB chunk. Control runs from read_record through record_value and read_number
 * down to next_line and refill; the current line, the position in it and the table class_ carry
 * the state between calls. open() has to succeed first, since it loads the first line and fills
 * that table. An end or a fault is final: ended_ stops later reads, and error_ tells which of the
 * two it was.
 */
#include "aps/decoder.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "dad/opcodes.hpp"

namespace tb::aps {

namespace {

// Blanks, control characters and codes from 127 up are named by number alone, because they would
// be invisible or garbled in a message.
std::string describe(unsigned char c) {
    if (c > 0x20 && c < 0x7f) return std::string("character '") + static_cast<char>(c) + "' (code " + std::to_string(c) + ")";
    return "character code " + std::to_string(c);
}

std::string at(int64_t line, int column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

}  // namespace

Decoder::Decoder(TextInput& in) : in_(in), chunk_(new char[kChunk]) {}

Decoder::~Decoder() = default;

// Overwrites the chunk, so it may be called only when cur_ has reached end_. The end of the text
// and a read error both give false; in_.error() tells them apart.
bool Decoder::refill() {
    size_t got = in_.read(chunk_.get(), kChunk);
    cur_ = chunk_.get();
    end_ = cur_ + got;
    return got > 0;
}

// The next line into line_, filled up with blanks to 72 characters.
bool Decoder::next_line() {
    // got counts the characters stored, total those the line really has; they differ once a line
    // is longer than line_, whose surplus is skipped up to the line feed.
    size_t got = 0, total = 0;
    bool any = false;
    for (;;) {
        if (cur_ == end_ && !refill()) break;
        // A bare line feed counts as a line, but nothing after the last line feed does not.
        any = true;
        const char* nl = static_cast<const char*>(std::memchr(cur_, '\n', static_cast<size_t>(end_ - cur_)));
        const char* stop = nl ? nl : end_;
        size_t n = static_cast<size_t>(stop - cur_);
        if (got < sizeof line_) {
            size_t take = std::min(n, sizeof line_ - got);
            std::memcpy(line_ + got, cur_, take);
            got += take;
        }
        total += n;
        if (nl) {
            cur_ = nl + 1;
            break;
        }
        cur_ = end_;
    }
    if (!any) return false;
    size_t len = got;
    // The carriage return is dropped only if the last stored character is also the line's last. 72
    // characters and a CR give got = total = 73, hence length 72; a line of 80 gives got 73 and
    // total 80 and is merely cut to 72.
    if (total == got && len > 0 && line_[len - 1] == '\r') --len;
    len = std::min<size_t>(len, kLineLength);
    std::memset(line_ + len, ' ', kLineLength - len);
    line_length_ = static_cast<int>(len);
    ++line_no_;
    pos_ = 0;
    return true;
}

NumberStatus Decoder::fail(DecodeFault fault, int64_t line, int column, std::string what) {
    error_.fault = fault;
    error_.line = line;
    error_.column = column;
    error_.message = line > 0 ? at(line, column) + what : what;
    ended_ = true;
    return NumberStatus::error;
}

// A fault at the character just read. In the blanks that filled a short
// last line it is the cut of the text that left a value unfinished;
// elsewhere in such blanks the message says where the line ended.
NumberStatus Decoder::fail_here(DecodeFault fault, std::string what) {
    // pos_ has already moved past the character, so it equals that character's 1-based column:
    // with 10 real characters, a fault at pos_ 11 lies in the filling.
    if (pos_ > line_length_) {
        if (cur_ == end_ && !refill() && in_.error().empty())
            return fail(DecodeFault::truncated, line_no_, line_length_, "the text ends inside a value");
        what += " (in the blanks that fill the line after column " + std::to_string(line_length_) + ")";
    }
    return fail(fault, line_no_, pos_, std::move(what));
}

bool Decoder::open() {
    auto refuse = [&](DecodeFault fault, int64_t line, std::string what) {
        fail(fault, line, 1, std::move(what));
        return false;
    };
    if (!next_line()) {
        std::string why = in_.error();
        if (!why.empty()) return refuse(DecodeFault::read_failed, 0, "read failed: " + why);
        return refuse(DecodeFault::no_header, 0, "the file is empty");
    }
    // Checked on the length before filling, since the added blanks would otherwise be taken for
    // header characters.
    if (line_length_ < 4)
        return refuse(DecodeFault::bad_header, 1,
                      "the header needs 4 characters, the first line holds " + std::to_string(line_length_));
    std::string why;
    if (!parse_header(line_, code_, why)) return refuse(DecodeFault::bad_header, 1, "unusable header: " + why);
    int digits = 1 << code_.bits;
    // Sorts each character code once, so that reading needs a single lookup: digits map to their
    // value, all else to a negative class. With base 32, 6 bits and terminators 64 and 65, blank
    // to '_' give 0 to 63, '`' gives kPositive, 'a' kNegative and 'z' kPad.
    for (int c = 0; c < 256; ++c) {
        int v = c - code_.base;
        int16_t k = kOutside;
        if (v < 0)
            k = kOutside;
        else if (v < digits)
            k = static_cast<int16_t>(v);
        else if (v == code_.positive)
            k = kPositive;
        else if (v == code_.negative)
            k = kNegative;
        else if (v == kPadValue)
            k = kPad;
        class_[c] = k;
    }
    pos_ = 4;
    opened_ = true;
    return true;
}

// Looks from pos_ to the line's real end and not into the filled blanks, which would read as
// digits and hide the padding.
bool Decoder::rest_is_padding() const {
    const unsigned char pad = static_cast<unsigned char>(code_.base + kPadValue);
    for (int i = pos_; i < line_length_; ++i)
        if (line_[i] != pad) return false;
    return true;
}

NumberStatus Decoder::read_number(int32_t& value) {
    // Repeats the earlier outcome: error if a fault is on record, otherwise end.
    if (ended_ || !opened_) return error_.fault == DecodeFault::none ? NumberStatus::end : NumberStatus::error;
    // Most values are a few digits and their terminator well inside the
    // line: read without the checks for the line end and for growth; any
    // other case is read again, character by character, below.
    if (pos_ + kQuickChars <= kLineLength) {
        const unsigned char* p = line_ + pos_;
        uint64_t m = 0;
        for (int i = 0; i < kQuickChars; ++i) {
            const int k = class_[p[i]];
            if (k >= 0) {
                // Digits come most significant first. With 6 bits, the digits 1 and 6 give 1, then
                // 1 * 64 + 6 = 70.
                m = (m << code_.bits) | static_cast<unsigned>(k);
                continue;
            }
            // pos_ is still untouched here, so leaving the loop makes the full loop below start
            // again at the value's first character. It also deals with a terminator that has no
            // digit before it and with the magnitude 2147483648.
            if (i == 0 || m > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) break;
            if (k == kPositive) {
                value = static_cast<int32_t>(m);
            } else if (k == kNegative) {
                value = static_cast<int32_t>(0u - static_cast<uint32_t>(m));
            } else {
                break;
            }
            pos_ += i + 1;
            return NumberStatus::value;
        }
    }
    uint64_t m = 0;
    bool started = false;
    const int bits = code_.bits;
    for (;;) {
        // A value may run over a line end, so m and started survive the loading of the next line.
        if (pos_ == kLineLength && !next_line()) {
            std::string why = in_.error();
            if (!why.empty()) return fail(DecodeFault::read_failed, line_no_, kLineLength, "read failed: " + why);
            if (started) return fail(DecodeFault::truncated, line_no_, kLineLength, "the text ends inside a value");
            ended_ = true;
            return NumberStatus::end;
        }
        unsigned char ch = line_[pos_++];
        int k = class_[ch];
        if (k >= 0) {
            m = (m << bits) | static_cast<unsigned>(k);
            // Tested after each digit, so m stays at or below 2^31 and the next shift cannot
            // overflow 64 bits. 2^31 itself passes, because it is valid with the negative
            // terminator.
            if (m > 0x80000000u) return fail_here(DecodeFault::too_large, "the value grows past 32 bits");
            started = true;
            continue;
        }
        if (k == kPositive) {
            if (m > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                return fail_here(DecodeFault::too_large, "the value 2147483648 does not fit 32 bits");
            value = static_cast<int32_t>(m);
            return NumberStatus::value;
        }
        if (k == kNegative) {
            // Negating in unsigned arithmetic turns 0x80000000 into the smallest int32_t without
            // signed overflow.
            value = static_cast<int32_t>(0u - static_cast<uint32_t>(m));
            return NumberStatus::value;
        }
        if (k == kPad && rest_is_padding()) {
            if (started) return fail(DecodeFault::truncated, line_no_, pos_, "the data end inside a value");
            ended_ = padded_ = true;
            return NumberStatus::end;
        }
        return fail_here(DecodeFault::bad_character, describe(ch) + " is outside the code");
    }
}

// Moves the reported place to the start of the record, replacing any position that read_number has
// set.
DecodeStatus Decoder::record_fail(DecodeFault fault, std::string what) {
    fail(fault, record_line_, record_column_, std::move(what));
    return DecodeStatus::error;
}

// A value inside a record: the data must not end here.
bool Decoder::record_value(int32_t& value) {
    NumberStatus s = read_number(value);
    if (s == NumberStatus::value) return true;
    // Running out of text is reported for the whole record; a bad character or an oversized value
    // keeps its own, more exact place.
    if (s == NumberStatus::end || error_.fault == DecodeFault::truncated)
        record_fail(DecodeFault::truncated, "the text ends inside this record");
    return false;
}

DecodeStatus Decoder::read_record(dad::Record& r) {
    // Noted before reading, as read_number moves on. At position 72 the record starts on the next
    // line, which is not loaded yet.
    if (pos_ < kLineLength) {
        record_line_ = line_no_;
        record_column_ = pos_ + 1;
    } else {
        record_line_ = line_no_ + 1;
        record_column_ = 1;
    }
    int32_t opcode = 0, count = 0;
    NumberStatus s = read_number(opcode);
    // Only here, before the opcode, is an end a normal one.
    if (s == NumberStatus::end) return DecodeStatus::end;
    if (s == NumberStatus::error) return DecodeStatus::error;
    if (!record_value(count)) return DecodeStatus::error;
    constexpr int32_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
    if (opcode < lo || opcode > hi)
        return record_fail(DecodeFault::too_large, "opcode " + std::to_string(opcode) + " does not fit 16 bits");
    if (count < lo || count > hi)
        return record_fail(DecodeFault::too_large, "count " + std::to_string(count) + " does not fit 16 bits");
    // Computed as int, so -32768 becomes 32768 without overflow and is then refused by the limit,
    // before any item is stored.
    int n = count < 0 ? -count : count;
    if (n > dad::kMaxItems)
        return record_fail(DecodeFault::over_limit, "opcode " + std::to_string(opcode) + " has " + std::to_string(n) +
                                                        " items, more than " + std::to_string(dad::kMaxItems));
    r.opcode = static_cast<int16_t>(opcode);
    r.raw_count = static_cast<int16_t>(count);
    r.count = static_cast<int16_t>(n);
    r.offset = 0;
    for (int i = 0; i < n; ++i)
        if (!record_value(r.args[static_cast<size_t>(i)])) return DecodeStatus::error;
    // Depends on the items just read, so it cannot be checked any earlier.
    int32_t text = dad::stored_text_length(r.opcode, r.raw_count, r.args.data());
    if (text > dad::kMaxTextBytes)
        return record_fail(DecodeFault::over_limit, "opcode " + std::to_string(opcode) + " has " + std::to_string(text) +
                                                        " text bytes, more than " + std::to_string(dad::kMaxTextBytes));
    for (int32_t i = 0; i < text; ++i) {
        int32_t byte = 0;
        if (!record_value(byte)) return DecodeStatus::error;
        // Undoes the signed form in which text bytes are written: -23 becomes 0xE9.
        r.text[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(byte) & 0xffu);
    }
    r.text_length = text;
    r.text[static_cast<size_t>(text)] = '\0';
    return DecodeStatus::record;
}

}  // namespace tb::aps
