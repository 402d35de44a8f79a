// Reading the items of an input line as the standard formatted-input
// conversions read them: %s a word without blanks, %d a decimal integer,
// %lf a real number, each after any white space. Reading stops at the first
// item that does not convert; the count of items read is what commands test
// ("fewer than two items"). Also the matching of command words on their
// first letters, which the command windows of both interactive programs use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

class LineScan {
public:
    explicit LineScan(std::string_view text) : text_(text) {}

    // Each returns nothing (and reads nothing further) once an item failed.
    std::optional<std::string> word();
    // Integers beyond the 16-bit range are clamped to it: the options that
    // take them are 16-bit, and a clamped value stays out of every range.
    std::optional<int16_t> integer();
    std::optional<double> real();

    // Items converted so far.
    int items() const { return items_; }
    bool failed() const { return failed_; }
    // What has not been read yet.
    std::string_view rest() const { return text_.substr(pos_); }

private:
    void skip_blanks();

    std::string_view text_;
    std::size_t pos_ = 0;
    int items_ = 0;
    bool failed_ = false;
};

// The integer that "%d" reads from TEXT, if any.
std::optional<int16_t> scan_integer(std::string_view text);
// The real that "%lf" reads from TEXT, if any.
std::optional<double> scan_real(std::string_view text);

// True when TEXT begins with PREFIX, compared without regard to case.
bool begins_with_nocase(std::string_view text, std::string_view prefix);

// TEXT from its Nth character (0-based), empty when shorter.
inline std::string_view from_char(std::string_view text, std::size_t n) {
    return n < text.size() ? text.substr(n) : std::string_view{};
}

// A command word of a command language and the command it stands for.
template <class C>
struct CommandWord {
    std::string_view word;
    C command;
};

// The command of the first of WORDS that LINE begins with (any case), or NONE.
template <class C, std::size_t N>
C match_command_word(std::string_view line, const CommandWord<C> (&words)[N], C none) {
    for (const CommandWord<C>& w : words)
        if (begins_with_nocase(line, w.word)) return w.command;
    return none;
}

}  // namespace tb
