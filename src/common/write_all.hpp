// Writing a whole buffer to a file descriptor.
#pragma once
#include <cstddef>
#include <string_view>

namespace tb {

// Writes SIZE bytes from DATA to FD, resuming after interrupted and partial
// writes. False when a write fails; errno tells why. Async-signal-safe: it
// calls nothing but write(), so the terminal's signal handlers use it too.
bool write_all(int fd, const void* data, std::size_t size);
inline bool write_all(int fd, std::string_view bytes) { return write_all(fd, bytes.data(), bytes.size()); }

// Appends the whole of FROM, read from its start whatever its offset, to TO.
// False when a read or write fails; errno tells why.
bool copy_all(int from, int to);

}  // namespace tb
