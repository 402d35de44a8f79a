// Reading the plotter drivers' device configuration files: blank-separated
// words, keywords matched without regard to case over the keyword's length,
// numeric values that are whole words.
#pragma once
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

// The words of TEXT, split at blanks, tabs and line ends.
std::vector<std::string_view> split_words(std::string_view text);

// Compares up to N characters without regard to case, the end of either
// string counting as a character of its own (as a C string's terminator).
bool equal_over(std::string_view a, std::string_view b, std::size_t n);

// WORD starts with KEYWORD, ignoring case ("PENS4" and "pensize" are PENS).
bool is_keyword(std::string_view word, std::string_view keyword);

// WORD as a whole integer of type T (an optional leading '+'); nullopt when
// it is not one or does not fit.
template <typename T>
std::optional<T> whole_integer(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(v);
}

// WORD as a whole finite decimal number ("80", "+1016.0", "-2.5e1").
std::optional<double> whole_real(std::string_view word);

// The line (from 1) of TEXT on which WORD, a view into TEXT, stands.
int line_of(std::string_view text, std::string_view word);

// "line N: KEYWORD VALUE is outside LOW to HIGH" for a value out of range.
std::string out_of_range(std::string_view text, std::string_view word, std::string_view keyword, double low,
                         double high);

// The rest of an open file.
std::string read_whole(std::FILE* f);

}  // namespace tb
