/*
 * Looks up a typed line in a table of command words; HEL and ? both give Help, and a line that
 * matches no entry gives None.
 */
#include "rude/command_line.hpp"

#include "winkit/line_scan.hpp"

namespace tb::rude {

Command match_command(std::string_view line) {
    static constexpr CommandWord<Command> kWords[] = {
        {"HEL", Command::Help},   {"?", Command::Help},      {"DIS", Command::Display}, {"ADD", Command::Add},
        {"DEL", Command::Delete}, {"MOD", Command::Modify},  {"QUI", Command::Quit},    {"END", Command::End},
    };
    return match_command_word(line, kWords, Command::None);
}

}  // namespace tb::rude
