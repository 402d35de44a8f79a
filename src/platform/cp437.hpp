// Code page 437, the PC's character set, and its Unicode equivalents: the
// text screen is drawn on a UTF-8 terminal and typed UTF-8 characters come
// back as CP437 codes.
#pragma once
#include <optional>
#include <string>

namespace tb {

// The Unicode character drawn for a CP437 code (all 256 codes have one;
// codes 1..31 and 127 are the screen's graphic symbols, 0 is a blank).
char32_t cp437_to_unicode(unsigned char c);

// The CP437 code 128..255 for a Unicode character, if it has one.
std::optional<unsigned char> unicode_to_cp437_high(char32_t cp);

void append_utf8(std::string& out, char32_t cp);
void append_cp437_as_utf8(std::string& out, unsigned char c);

}  // namespace tb
