/*
 * Opens a path only if it proves to be a regular file, and puts a refusal into words. The open
 * comes first and the type is checked on the descriptor, so the file tested is the file handed out
 * even if the path changes meanwhile. fopen_regular_file wraps that descriptor in a stream, while
 * special_file_kind looks at the path without opening it.
 */
#include "common/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tb {

namespace {

// Callers deal with regular files and directories first.
const char* kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

}  // namespace

int open_regular_file(const std::string& path, std::string* why, int access) {
    // O_NONBLOCK: opening a FIFO does not wait for its writer.
    const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved because strerror and close may change errno before the caller reads it.
        const int err = errno;
        if (why) *why = std::strerror(err);
        ::close(fd);
        errno = err;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        // errno for callers that only have it: a FIFO cannot be read where
        // it is, from the start, again.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) ? ESPIPE : EINVAL;
        if (why) *why = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : std::string("not a regular file (") + kind_of(st.st_mode) + ")";
        ::close(fd);
        errno = err;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::FILE* fopen_regular_file(const std::string& path, const char* mode, std::string* why) {
    const int fd = open_regular_file(path, why);
    if (fd < 0) return nullptr;
    // mode does not reach the open above, so it must agree with the default access used there. On
    // success the stream owns fd, and fclose closes both.
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        if (why) *why = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

std::string special_file_kind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return {};
    return kind_of(st.st_mode);
}

}  // namespace tb
