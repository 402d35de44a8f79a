#include "zavi/field_scan.hpp"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace tb::zavi {

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool FieldScan::start_field() {
    if (stopped_) return false;
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) {
        at_end_ = true;
        fail();
        return false;
    }
    return true;
}

void FieldScan::fail() { stopped_ = true; }

double FieldScan::real() {
    if (!start_field()) return 0.0;
    std::size_t p = pos_;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
    std::size_t digits = 0;
    while (p < text_.size() && is_digit(text_[p])) ++p, ++digits;
    if (p < text_.size() && text_[p] == '.') {
        ++p;
        while (p < text_.size() && is_digit(text_[p])) ++p, ++digits;
    }
    if (digits == 0) {
        fail();
        return 0.0;
    }
    // An exponent counts only when it has digits.
    if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
        std::size_t q = p + 1;
        if (q < text_.size() && (text_[q] == '+' || text_[q] == '-')) ++q;
        if (q < text_.size() && is_digit(text_[q])) {
            while (q < text_.size() && is_digit(text_[q])) ++q;
            p = q;
        }
    }
    const std::string number(text_.substr(pos_, p - pos_));
    pos_ = p;
    ++converted_;
    return std::strtod(number.c_str(), nullptr);
}

int32_t FieldScan::integer() {
    if (!start_field()) return 0;
    std::size_t p = pos_;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
    if (p >= text_.size() || !is_digit(text_[p])) {
        fail();
        return 0;
    }
    int64_t v = 0;
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    while (p < text_.size() && is_digit(text_[p])) {
        if (v < kLimit) v = v * 10 + (text_[p] - '0');
        ++p;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) v = std::numeric_limits<int32_t>::min();
    pos_ = p;
    ++converted_;
    return static_cast<int32_t>(v);
}

std::string FieldScan::word() {
    if (!start_field()) return {};
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_space(text_[pos_])) ++pos_;
    ++converted_;
    return std::string(text_.substr(start, pos_ - start));
}

std::string padded_line(std::string_view line) {
    std::string out(without_line_end(line));
    out += " 0 0 0 0 0\n";
    return out;
}

std::string_view without_line_end(std::string_view line) {
    const std::size_t end = line.find('\n');
    return end == std::string_view::npos ? line : line.substr(0, end);
}

bool begins_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i])) return false;
    return true;
}

}  // namespace tb::zavi
