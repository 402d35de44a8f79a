// Reading tb-rude's input lines: command words on their first three letters,
// and numbers as the "%d" conversion reads them.
#pragma once
#include <optional>
#include <string_view>

namespace tb::rude {

enum class Command { Help, Display, Add, Delete, Modify, Quit, End, None };

// The command LINE begins with, tested in the order HELp (or ?), DISplay,
// ADD, DELete, MODify, QUIt, END: the first three letters, any case.
Command match_command(std::string_view line);

// True when LINE begins with the three letters of WORD, any case.
bool begins_with_word(std::string_view line, std::string_view word);

// An integer read as "%d" reads one: blanks skipped, an optional sign, then
// at least one digit; what follows the digits is ignored. Values beyond the
// int range are clamped (they stay out of every range checked here).
std::optional<int> scan_int(std::string_view text);

// The number after the command word, read as "%s %d": nullopt when the line
// holds fewer than those two items.
std::optional<int> command_number(std::string_view line);

}  // namespace tb::rude
