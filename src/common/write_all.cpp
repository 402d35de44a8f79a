/*
 * Each writing loop moves its pointer past the bytes write() took until none remain; copy_all
 * passes what it reads through write_all and leaves its errno for the caller.
 */
#include "common/write_all.hpp"

#include <cerrno>
#include <unistd.h>

namespace tb {

bool write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool copy_all(int from, int to) {
    char buf[65536];
    for (off_t at = 0;;) {
        // The position comes from at, so the offset of the descriptor read is neither used nor
        // moved.
        const ssize_t n = ::pread(from, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!write_all(to, buf, static_cast<std::size_t>(n))) return false;
        at += n;
    }
}

int write_all_counted(int fd, const void* data, std::size_t size,
                      const std::function<void(std::size_t)>& on_written) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A write() that returns 0 sets no errno, so EIO is supplied here.
        if (n <= 0) return n < 0 ? errno : EIO;
        p += n;
        size -= static_cast<std::size_t>(n);
        // Ten bytes taken as 6 and then 4 are reported as 6 and 4, not as running totals.
        if (on_written) on_written(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace tb
