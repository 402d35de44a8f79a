// The APS character code. Every value is written as digits of `bits` bits,
// most significant first, each as the character base + digit, and ended by
// a terminator character (base + positive or base + negative) that gives
// its sign. The first four characters of a file name the code; bin2aps
// always writes " &`a": base blank, 6 bits, terminators 64 and 65.
#pragma once
#include <cstdint>
#include <string>

namespace tb::aps {

// Data characters per line; each line is followed by CR LF.
inline constexpr int kLineLength = 72;
inline constexpr char kLineEnd[] = "\r\n";

// Value of the character that fills the last line after the data ("z").
inline constexpr int kPadValue = 90;

// The largest magnitude that four 6-bit digits hold: 2^24 - 1.
inline constexpr int32_t kMaxMagnitude = (1 << 24) - 1;

struct Code {
    unsigned char base = ' ';
    int bits = 6;
    int positive = 64;  // terminator of a value >= 0
    int negative = 65;  // terminator of a negative value
};

// The code bin2aps writes.
inline constexpr Code kWrittenCode{};

// Takes the code from the four header characters. The code is usable when
// every character lies at or above the base, digits have 1 to 7 bits and
// the two terminators are distinct and above every digit. Otherwise false
// with the reason in why.
bool parse_header(const unsigned char header[4], Code& code, std::string& why);

}  // namespace tb::aps
