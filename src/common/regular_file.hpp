// Files read as data (plots, transfer texts, plotter tables) must be regular
// files: a FIFO would keep the reader waiting for a writer that may never
// come, and a directory or device holds no such data. Both are refused at
// once, with a reason the user can read.
#pragma once
#include <fcntl.h>

#include <cstdio>
#include <string>

namespace tb {

// Opens PATH for reading (or with ACCESS, O_RDWR for update; a link is
// followed) when it is a regular file, without waiting on a FIFO. -1
// otherwise, with WHY (when given) set to the system's reason or to "not a
// regular file (a FIFO)" and the like, and errno to the system's, EISDIR,
// ESPIPE (a FIFO or socket) or EINVAL.
int open_regular_file(const std::string& path, std::string* why = nullptr, int access = O_RDONLY);

// The same as a C stream opened with MODE ("r" or "rb"); nullptr on refusal.
std::FILE* fopen_regular_file(const std::string& path, const char* mode, std::string* why = nullptr);

// What PATH is when it exists and is neither a regular file nor a directory
// ("a FIFO", "a character device", ...); empty otherwise. Links are followed.
std::string special_file_kind(const std::string& path);

}  // namespace tb
