// Running another program in place of this one.
#pragma once
#include <string>
#include <vector>

namespace tb {

class Console;

// Replaces the running program with NAME, found in the current directory,
// else along PATH, else beside the running program, else beside the running program, and started with ARGS as its argument vector (ARGS[0] is
// its own name) and the current environment. Pending output is flushed and
// CONSOLE (may be null) gives the terminal back first. Returns only when the
// program could not be started: false, the terminal taken again, and the
// reason in *WHY when given.
bool exec_program(Console* console, const std::string& name, const std::vector<std::string>& args,
                  std::string* why = nullptr);

}  // namespace tb
