// Reading the fields of a host record as the scan formats of the host format
// read them: %lf a decimal real, %d a decimal integer, %s a word without
// blanks, each after any white space. Reading stops at the first field that
// does not convert; that field and all after it read as 0 (or an empty word).
//
// The conversions take what the C library's sscanf takes from the same text,
// without its locale and without allocating:
// - %lf: sign, digits, optional point and digits, optional exponent, read as
//   strtod reads that text (correctly rounded, out of range gives +-inf or
//   +-0). Like sscanf, a trailing "e" or "e+" without digits is consumed but
//   adds nothing. Only decimal numbers: no hexadecimal, "inf" or "nan".
// - %d: sign and decimal digits, read as strtol reads them (saturating at
//   the 64-bit range) and then narrowed to 32 bits as sscanf stores an int:
//   2147483648 reads as -2147483648, 4294967297 as 1.
// - white space is the C locale's: blank, \t, \n, \v, \f, \r.
// - the text ends at its first NUL, as a C string does.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tb::zavi {

class FieldScan {
public:
    explicit FieldScan(std::string_view text) : FieldScan(text, {}) {}

    double real() {
        double v;
        return simple_real(v) ? v : general_real();
    }
    int32_t integer() {
        int32_t v;
        return simple_integer(v) ? v : general_integer();
    }
    std::string word();
    // The same word as a view into the text (valid while the text lives).
    std::string_view word_view();

    // Fields converted so far.
    int converted() const { return converted_; }
    // A field failed where the text held something that is not a number.
    bool malformed() const { return stopped_ && !at_end_; }
    // A field failed because the text had ended.
    bool missing() const { return stopped_ && at_end_; }
    // 1-based number of the field that failed (0: none).
    int failed_field() const { return stopped_ ? converted_ + 1 : 0; }

private:
    friend FieldScan padded_fields(std::string_view line);
    // TEXT, then TAIL, scanned as one text. A field never spans the two.
    FieldScan(std::string_view text, std::string_view tail);

    bool start_field();  // skips white space; false once stopped or at the end

    // The common forms, read inline: blanks, then "-ddd.ddd" of at most 15
    // digits without an exponent (a real), or "-ddd" of at most 9 digits
    // (an integer), ending within the text. False for anything else,
    // nothing consumed: the general reading takes it from the same place.
    bool simple_real(double& v);
    bool simple_integer(int32_t& v);
    // The blanks, a minus sign and the digits that start a simple field
    // (nothing consumed); false once stopped.
    struct SimpleNumber {
        bool negative = false;
        const char* first = nullptr;  // the first digit
        const char* end = nullptr;    // past the last
        uint64_t n = 0;               // their value
    };
    bool simple_digits(SimpleNumber& s) const;
    double general_real();
    int32_t general_integer();
    void fail() { stopped_ = true; }

    std::string_view text_;
    std::string_view tail_;
    std::size_t pos_ = 0;
    int converted_ = 0;
    bool stopped_ = false;
    bool at_end_ = false;
};

// The decimal digits at P (before END) added to N, ten times N for each;
// the end of the digits.
inline const char* take_digits(const char* p, const char* end, uint64_t& n) {
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) n = n * 10 + static_cast<unsigned>(*p++ - '0');
    return p;
}

inline bool FieldScan::simple_digits(SimpleNumber& s) const {
    if (stopped_) return false;
    const char* p = text_.data() + pos_;
    const char* const end = text_.data() + text_.size();
    while (p < end && *p == ' ') ++p;
    s.negative = p < end && *p == '-';
    s.first = s.negative ? p + 1 : p;
    s.end = take_digits(s.first, end, s.n);
    return true;
}

inline bool FieldScan::simple_real(double& v) {
    SimpleNumber s;
    if (!simple_digits(s)) return false;
    const char* const end = text_.data() + text_.size();
    const char* p = s.end;
    std::size_t digits = static_cast<std::size_t>(p - s.first);
    int fraction = 0;
    if (p < end && *p == '.') {
        const char* const point = ++p;
        p = take_digits(p, end, s.n);
        fraction = static_cast<int>(p - point);
        digits += static_cast<std::size_t>(fraction);
    }
    if (digits == 0 || digits > 15 || (p < end && (*p == 'e' || *p == 'E'))) return false;
    // The digits as an integer and a power of ten are both exact doubles, so
    // one division gives the correctly rounded value that strtod gives.
    static constexpr double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double magnitude = static_cast<double>(s.n) / kTens[fraction];
    v = s.negative ? -magnitude : magnitude;
    pos_ = static_cast<std::size_t>(p - text_.data());
    ++converted_;
    return true;
}

inline bool FieldScan::simple_integer(int32_t& v) {
    SimpleNumber s;
    if (!simple_digits(s)) return false;
    // At most nine digits: the value fits without saturating or wrapping.
    if (s.end == s.first || s.end - s.first > 9) return false;
    const auto n = static_cast<int64_t>(s.n);
    v = static_cast<int32_t>(s.negative ? -n : n);
    pos_ = static_cast<std::size_t>(s.end - text_.data());
    ++converted_;
    return true;
}

// The first line feed or NUL in [P, P + N), or nullptr: sixteen bytes at a
// time where SSE2 is there, else eight at a time, a byte being zero in X or
// in X ^ "\n\n..." found by the carry trick.
inline const char* find_line_feed_or_nul(const char* p, std::size_t n) {
    const char* const end = p + n;
#if defined(__SSE2__)
    const __m128i line_feeds = _mm_set1_epi8('\n'), zeros = _mm_setzero_si128();
    auto first_hit = [&](const char* at) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, line_feeds), _mm_cmpeq_epi8(x, zeros)));
    };
    if (n >= 16) {
        for (; end - p >= 16; p += 16)
            if (const int hits = first_hit(p)) return p + __builtin_ctz(static_cast<unsigned>(hits));
        // The last bytes in one more block that ends at the end, overlapping
        // bytes already searched.
        if (p == end) return nullptr;
        const int hits = first_hit(end - 16) >> (16 - (end - p));
        return hits ? p + __builtin_ctz(static_cast<unsigned>(hits)) : nullptr;
    }
#else
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    constexpr uint64_t kLineFeeds = kOnes * '\n';
    for (; end - p >= 8; p += 8) {
        uint64_t x;
        std::memcpy(&x, p, sizeof x);
        const uint64_t y = x ^ kLineFeeds;
        if ((((x - kOnes) & ~x) | ((y - kOnes) & ~y)) & kHighs) break;
    }
#endif
    for (; p < end; ++p)
        if (*p == '\n' || *p == '\0') return p;
    return nullptr;
}

// The fields of a record line: from its fifth character.
inline FieldScan record_fields(std::string_view line) { return FieldScan(line.size() > 4 ? line.substr(4) : ""); }

// The fields of a padded record: those of the line with its line end removed
// and " 0 0 0 0 0\n" appended, so that up to five missing trailing numbers
// read as 0. Nothing is copied.
FieldScan padded_fields(std::string_view line);

// The padded line itself (what padded_fields scans).
std::string padded_line(std::string_view line);

// The line cut at its first line end.
std::string_view without_line_end(std::string_view line);

// Whether TEXT begins with PREFIX, compared without regard to (ASCII) case.
bool begins_with_nocase(std::string_view text, std::string_view prefix);

}  // namespace tb::zavi
