#include "zavi/field_scan.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "common/arith.hpp"

namespace tb::zavi {

namespace {

constexpr std::string_view kPadding = " 0 0 0 0 0\n";

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The decimal exponent of a number that does not fit a double (mantissa
// [m, m_end), exponent digits [e, e_end) with their sign), accurate enough to
// tell an overflow (> 0) from an underflow (< 0).
int64_t magnitude_order(const char* m, const char* m_end, const char* e, const char* e_end) {
    int64_t order = 0;
    while (m < m_end && *m == '0') ++m;
    if (m < m_end && is_digit(*m)) {
        while (m < m_end && is_digit(*m)) ++m, ++order;
    } else if (m < m_end && *m == '.') {
        for (++m; m < m_end && *m == '0'; ++m) --order;
    }
    bool negative = false;
    if (e < e_end && (*e == '+' || *e == '-')) negative = *e++ == '-';
    int64_t exponent = 0;
    for (; e < e_end; ++e)
        if (exponent < 1'000'000'000'000) exponent = exponent * 10 + (*e - '0');
    return negative ? order - exponent : order + exponent;
}

}  // namespace

// The text ends at its first NUL: found where a field would start, or
// ends a word (no number takes a NUL), so no search of the whole text is needed.
FieldScan::FieldScan(std::string_view text, std::string_view tail) : text_(text), tail_(tail) {}

bool FieldScan::start_field() {
    if (stopped_) return false;
    for (;;) {
        while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\0') text_ = text_.substr(0, pos_);
        if (pos_ < text_.size()) return true;
        if (tail_.empty()) break;
        text_ = tail_;
        tail_ = {};
        pos_ = 0;
    }
    at_end_ = true;
    fail();
    return false;
}

double FieldScan::general_real() {
    if (!start_field()) return 0.0;
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    const char* p = begin + pos_;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* const mantissa = p;
    // The digits are gathered as they are passed (used only when at most 15).
    std::size_t digits = 0;
    uint64_t n = 0;
    int fraction = 0;
    while (p < end && is_digit(*p)) n = n * 10 + static_cast<uint64_t>(*p++ - '0'), ++digits;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && is_digit(*p)) n = n * 10 + static_cast<uint64_t>(*p++ - '0'), ++digits, ++fraction;
    }
    if (digits == 0) {
        fail();
        return 0.0;
    }
    const char* const mantissa_end = p;
    const char* number_end = p;
    const char *exponent = p, *exponent_end = p;  // its sign and digits
    if (p < end && (*p == 'e' || *p == 'E')) {
        // Taken up even without digits, as sscanf does; then it adds nothing.
        const char* const sign = ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        const char* const exponent_digits = p;
        while (p < end && is_digit(*p)) ++p;
        if (p > exponent_digits) {
            exponent = sign;
            number_end = exponent_end = p;
        }
    }
    pos_ = static_cast<std::size_t>(p - begin);
    ++converted_;

    if (number_end == mantissa_end && digits <= 15) {
        // At most 15 digits and no exponent: the digits as an integer and a
        // power of ten are both exact doubles, so one division gives the
        // correctly rounded value that strtod gives.
        static constexpr double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double v = static_cast<double>(n) / kTens[fraction];
        return negative ? -v : v;
    }
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(mantissa, number_end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        const bool overflow = magnitude_order(mantissa, mantissa_end, exponent, exponent_end) > 0;
        v = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -v : v;
}

int32_t FieldScan::general_integer() {
    if (!start_field()) return 0;
    const std::size_t size = text_.size();
    std::size_t p = pos_;
    bool negative = false;
    if (text_[p] == '+' || text_[p] == '-') negative = text_[p++] == '-';
    if (p >= size || !is_digit(text_[p])) {
        fail();
        return 0;
    }
    // The magnitude saturates where strtol's long does.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t v = 0;
    for (; p < size && is_digit(text_[p]); ++p) {
        const auto d = static_cast<uint64_t>(text_[p] - '0');
        v = v > (limit - d) / 10 ? limit : v * 10 + d;
    }
    pos_ = p;
    ++converted_;
    // The low 32 bits of the long, as the int that sscanf stores.
    return wrap32(static_cast<int64_t>(negative ? uint64_t{0} - v : v));
}

std::string_view FieldScan::word_view() {
    if (!start_field()) return {};
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_space(text_[pos_]) && text_[pos_] != '\0') ++pos_;
    ++converted_;
    return text_.substr(start, pos_ - start);
}

std::string FieldScan::word() { return std::string(word_view()); }

namespace {

// The line as the padded records read it: cut at its line end, or at a NUL,
// where appending to a C string would put the padding (and where scanning
// would stop anyway).
std::string_view padded_body(std::string_view line) {
    const char* const end = find_line_feed_or_nul(line.data(), line.size());
    return end ? line.substr(0, static_cast<std::size_t>(end - line.data())) : line;
}

}  // namespace

FieldScan padded_fields(std::string_view line) {
    const std::string_view body = padded_body(line);
    // The fields begin at the fifth character of body + padding.
    if (body.size() >= 4) return FieldScan(body.substr(4), kPadding);
    return FieldScan({}, kPadding.substr(4 - body.size()));
}

std::string padded_line(std::string_view line) {
    std::string out(padded_body(line));
    out += kPadding;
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
