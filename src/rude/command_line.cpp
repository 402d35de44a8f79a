#include "rude/command_line.hpp"

#include <cctype>
#include <climits>

namespace tb::rude {

namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::size_t skip_blanks(std::string_view s, std::size_t i) {
    while (i < s.size() && is_blank(s[i])) ++i;
    return i;
}

}  // namespace

bool begins_with_word(std::string_view line, std::string_view word) {
    if (line.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

Command match_command(std::string_view line) {
    if (begins_with_word(line, "HEL") || begins_with_word(line, "?")) return Command::Help;
    if (begins_with_word(line, "DIS")) return Command::Display;
    if (begins_with_word(line, "ADD")) return Command::Add;
    if (begins_with_word(line, "DEL")) return Command::Delete;
    if (begins_with_word(line, "MOD")) return Command::Modify;
    if (begins_with_word(line, "QUI")) return Command::Quit;
    if (begins_with_word(line, "END")) return Command::End;
    return Command::None;
}

std::optional<int> scan_int(std::string_view text) {
    std::size_t i = skip_blanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::optional<int> command_number(std::string_view line) {
    std::size_t i = skip_blanks(line, 0);
    if (i >= line.size()) return std::nullopt;
    while (i < line.size() && !is_blank(line[i])) ++i;
    return scan_int(line.substr(i));
}

}  // namespace tb::rude
