// Whether two names reach one file, so that a program never writes its
// output over its own input (through the same name, a link or another path).
#pragma once
#include <string>

namespace tb {

// True when the open file FD and the file PATH names (links followed) are
// the same file: same device and inode. False when PATH names nothing.
bool is_same_file(int fd, const std::string& path);

// The same for two names.
bool is_same_file(const std::string& a, const std::string& b);

}  // namespace tb
