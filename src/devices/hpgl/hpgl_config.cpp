#include "devices/hpgl/hpgl_config.hpp"

#include <cctype>
#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace tb {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !is_blank(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Compares up to N characters without regard to case, the end of either
// string counting as a character of its own (as a C string's terminator).
bool equal_over(std::string_view a, std::string_view b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const char ca = i < a.size() ? upper(a[i]) : '\0';
        const char cb = i < b.size() ? upper(b[i]) : '\0';
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
    return true;
}

bool is_keyword(std::string_view word, std::string_view keyword) {
    return word.size() >= keyword.size() && equal_over(word, keyword, keyword.size());
}

template <typename T>
std::optional<T> whole_integer(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(v);
}

}  // namespace

int16_t hpgl_page_mode_from_word(std::string_view word) {
    if (equal_over(word, "AUTOFEED", 8)) return kPageAutoFeed;
    if (equal_over(word, "NOTREADY", 8)) return kPageNotReady;
    if (equal_over(word, "PENDOWN", 8)) return kPagePenDown;
    if (equal_over(word, "STREAM", 8)) return kPageStream;
    return kPagePrompt;
}

HpglConfig parse_hpgl_config(std::string_view text) {
    HpglConfig cfg;
    const auto words = split_words(text);
    std::size_t i = 0;
    auto next_integer = [&]<typename T>(std::optional<T>& out) {
        out.reset();
        if (i < words.size()) {
            out = whole_integer<T>(words[i]);
            if (out) ++i;
        }
        return out.has_value();
    };
    while (i < words.size()) {
        const std::string_view w = words[i++];
        if (is_keyword(w, "PENS")) {
            std::optional<int16_t> v;
            if (next_integer(v)) cfg.pens = v;
        } else if (is_keyword(w, "PAGE")) {
            cfg.page_mode = i < words.size() ? hpgl_page_mode_from_word(words[i++]) : int16_t{kPagePrompt};
        } else if (is_keyword(w, "P1-P2")) {
            std::array<int32_t, 4> p{};
            bool all = true;
            for (auto& c : p) {
                std::optional<int32_t> v;
                if (!next_integer(v)) {
                    all = false;
                    break;
                }
                c = *v;
            }
            if (all) cfg.p1p2 = p;
        } else if (is_keyword(w, "shade")) {
            std::optional<int32_t> v;
            if (next_integer(v)) cfg.shade = v;
        } else if (is_keyword(w, "END")) {
            break;
        }
    }
    return cfg;
}

}  // namespace tb
