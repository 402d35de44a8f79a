// The installation directory from the user's answers. A drive letter X stands
// for the directory named by TB_DRIVE_X, or else the home directory; the
// directory answer is a path below it, with '\' read as '/'.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace tb {

// Environment lookup (getenv in the program, a table in tests).
using EnvLookup = std::function<const char*(const char* name)>;

struct DriveChoice {
    std::string root;     // the directory the drive stands for; empty when refused
    std::string problem;  // why the answer cannot be used (a message line)
};

// The drive from the first character of the drive answer. The directory it
// names must exist.
DriveChoice choose_drive(const std::string& drive_answer, const EnvLookup& env);

// Why a directory answer cannot be used, or empty when it can.
std::string directory_answer_problem(const std::string& directory_answer);

// ROOT joined with the directory answer: backslashes become slashes, leading,
// trailing and doubled separators are dropped. An answer of separators alone
// gives the drive's directory itself.
std::string join_target(const std::string& root, const std::string& directory_answer);

}  // namespace tb
