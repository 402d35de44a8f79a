/*
 * Reads items off an input line one after another. Each reader skips white space, converts from
 * the shared position and moves it past what it used, so the next call goes on from there. The
 * first item that fails sets a flag that turns later reads away. The one-shot functions run a
 * fresh scan for a single item.
 */
#include "winkit/line_scan.hpp"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace tb {

namespace {

// The character functions are undefined for negative values, so a char goes through unsigned char
// first.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void LineScan::skip_blanks() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
}

std::optional<std::string> LineScan::word() {
    if (failed_) return std::nullopt;
    skip_blanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
    if (pos_ == start) {
        failed_ = true;
        return std::nullopt;
    }
    ++items_;
    return std::string(text_.substr(start, pos_ - start));
}

std::optional<int16_t> LineScan::integer() {
    if (failed_) return std::nullopt;
    skip_blanks();
    // A local index, so that a sign without a digit behind it is not consumed: "-x" fails with the
    // position still at the "-".
    std::size_t i = pos_;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) negative = text_[i++] == '-';
    if (i >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[i]))) {
        failed_ = true;
        return std::nullopt;
    }
    constexpr long kLimit = 1L << 20;  // far beyond 16 bits; stops growing there
    long value = 0;
    for (; i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i])); ++i)
        if (value < kLimit) value = value * 10 + (text_[i] - '0');
    if (negative) value = -value;
    // Past all the digits, even those no longer added to the value. "12abc" gives 12 and leaves
    // "abc"; "99999999" is read whole and gives 32767.
    pos_ = i;
    ++items_;
    if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(value);
}

std::optional<double> LineScan::real() {
    if (failed_) return std::nullopt;
    skip_blanks();
    // strtod needs a terminated string; the item ends at the next blank anyway.
    std::size_t end = pos_;
    while (end < text_.size() && !is_blank(text_[end])) ++end;
    const std::string item(text_.substr(pos_, end - pos_));
    char* stop = nullptr;
    const double v = std::strtod(item.c_str(), &stop);
    // strtod leaves STOP at the start when it could convert nothing, as with an empty item.
    if (stop == item.c_str()) {
        failed_ = true;
        return std::nullopt;
    }
    // Only the converted part is used up: "2.5mm" gives 2.5 and leaves "mm" for the next read.
    pos_ += static_cast<std::size_t>(stop - item.c_str());
    ++items_;
    return v;
}

std::optional<int16_t> scan_integer(std::string_view text) { return LineScan(text).integer(); }

std::optional<double> scan_real(std::string_view text) { return LineScan(text).real(); }

bool begins_with_nocase(std::string_view text, std::string_view prefix) {
    // Keeps the loop inside TEXT. An empty prefix matches every text.
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace tb
