/*
 * Splits configuration text into words, matches them against keywords, converts them to numbers
 * and builds the message for a value out of range. The words are views into the text, not copies,
 * so the text must outlive them. Finding a word's line relies on this too, since it works from the
 * word's address within the text.
 */
#include "devices/config_words.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>

namespace tb {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !is_blank(text[i])) ++i;
        // Trailing blanks leave start at the end of the text, where no empty word may be added.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

bool equal_over(std::string_view a, std::string_view b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const char ca = i < a.size() ? upper(a[i]) : '\0';
        const char cb = i < b.size() ? upper(b[i]) : '\0';
        if (ca != cb) return false;
        // Both strings ended together before n characters, so they match: "END" and "end" with n =
        // 8 return here at i = 3.
        if (ca == '\0') return true;
    }
    return true;
}

bool is_keyword(std::string_view word, std::string_view keyword) {
    return word.size() >= keyword.size() && equal_over(word, keyword, keyword.size());
}

std::optional<double> whole_real(std::string_view word) {
    // from_chars itself does not accept a leading '+'.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    if (word.empty()) return std::nullopt;
    // Only digits, a point, an exponent and signs: no "inf", "nan" or hex.
    for (char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, std::chars_format::general);
    // from_chars stops where the number ends: "12-3" passes the filter above but leaves end at the
    // '-', so it is refused, as is "1e999" for overflow.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

int line_of(std::string_view text, std::string_view word) {
    const auto at = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(word.data() - text.data(), 0,
                                                                          static_cast<std::ptrdiff_t>(text.size())));
    int line = 1;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

std::string out_of_range(std::string_view text, std::string_view word, std::string_view keyword, double low,
                         double high) {
    auto number = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.10g", v);
        return std::string(buf);
    };
    return "line " + std::to_string(line_of(text, word)) + ": " + std::string(keyword) + " " + std::string(word) +
           " is outside " + number(low) + " to " + number(high);
}

std::string read_whole(std::FILE* f) {
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    return text;
}

}  // namespace tb
