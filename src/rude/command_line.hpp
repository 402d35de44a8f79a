// tb-rude's command words.
#pragma once
#include <string_view>

namespace tb::rude {

enum class Command { Help, Display, Add, Delete, Modify, Quit, End, None };

// The command LINE begins with, tested in the order HELp (or ?), DISplay,
// ADD, DELete, MODify, QUIt, END: the first three letters, any case.
Command match_command(std::string_view line);

}  // namespace tb::rude
