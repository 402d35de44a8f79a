// The APS decoder, the one routine that reads APS text back into DAD
// records (aps2bin and tb-plot's conversion of .aps files both use it).
//
// Lines are read up to their line feed; a carriage return before it is
// dropped, so CR LF and LF line ends read alike. Of each line the first 72
// characters count; a shorter line is filled up with blanks to 72, which
// gives back the trailing blanks (digits 0) that text channels strip. The
// code is taken from the header at the start of the first line; the data
// follow it and run over line ends. A "z" (value 90) where a value would
// begin, with nothing but "z" after it on its line (before any blanks the
// filling added), is the padding of the last line and ends the data.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "aps/code.hpp"
#include "aps/text_input.hpp"
#include "dad/record.hpp"

namespace tb::aps {

enum class DecodeFault : uint8_t {
    none,
    no_header,      // the text is empty: there is no first line
    bad_header,     // the first line does not begin with a usable code
    bad_character,  // a character outside the code
    too_large,      // a value past 32 bits, or an opcode or count past 16 bits
    over_limit,     // more than 400 items or 2002 text bytes in a record
    truncated,      // the text ends inside a record
    read_failed,    // the input could not be read
};

struct DecodeError {
    DecodeFault fault = DecodeFault::none;
    int64_t line = 0;     // 1-based line of the fault (0: none)
    int column = 0;       // 1-based column
    std::string message;  // for the user, naming line and column; no final newline
};

enum class NumberStatus : uint8_t { value, end, error };
enum class DecodeStatus : uint8_t {
    record,  // a record was decoded
    end,     // the data ended at a record boundary (end of text or padding)
    error,   // see error(); nothing more can be read
};

class Decoder {
public:
    explicit Decoder(TextInput& in);
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder();

    // Reads the first line and takes the code from its first four
    // characters. False with error() set (no_header, bad_header, read_failed).
    bool open();
    const Code& code() const { return code_; }

    // One value. end when the data end before its first character.
    NumberStatus read_number(int32_t& value);

    // One record as stored (raw_count as written, count = |raw_count| items,
    // the stored text bytes, which follow the DAD layout: the length item of
    // a text record or text argument). Each text byte is the low 8 bits of
    // its value. offset is left 0.
    DecodeStatus read_record(dad::Record& record);

    const DecodeError& error() const { return error_; }

    // After an end: true when the padding ended the data, false when the
    // text simply ran out (bin2aps always pads a last line that is not full,
    // so running out mid-line means the text was cut).
    bool ended_by_padding() const { return padded_; }

private:
    bool next_line();
    bool refill();
    bool rest_is_padding() const;
    NumberStatus fail(DecodeFault fault, int64_t line, int column, std::string what);
    NumberStatus fail_here(DecodeFault fault, std::string what);
    DecodeStatus record_fail(DecodeFault fault, std::string what);
    bool record_value(int32_t& value);

    static constexpr size_t kChunk = 64 * 1024;
    // Characters the quick read of a value looks at: six digits of up to 7
    // bits and the terminator stay far inside 64 bits.
    static constexpr int kQuickChars = 7;
    static constexpr int16_t kPositive = -1, kNegative = -2, kPad = -3, kOutside = -4;

    TextInput& in_;
    std::unique_ptr<char[]> chunk_;
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    unsigned char line_[kLineLength + 1] = {};
    int pos_ = kLineLength;  // next character of line_
    int line_length_ = 0;    // characters the current line had before filling
    int64_t line_no_ = 0;
    Code code_{};
    int16_t class_[256] = {};
    bool ended_ = false;
    bool padded_ = false;
    bool opened_ = false;
    int64_t record_line_ = 0;  // where the record being read starts
    int record_column_ = 0;
    DecodeError error_;
};

}  // namespace tb::aps
