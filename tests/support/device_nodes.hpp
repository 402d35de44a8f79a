// Character devices of a test's own: copies of the null device (writes
// vanish) and the full device (writes fail with ENOSPC) made with mknod in
// the test's directory, so that a program that wrongly replaced or removed
// its output could only harm these copies, never the machine's nodes.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace tb::test {

inline constexpr unsigned kNullMinor = 3;
inline constexpr unsigned kFullMinor = 7;

// Makes the memory device MINOR (major 1) at PATH; false where device nodes
// cannot be made or used here (no privilege, a file system mounted nodev).
inline bool make_memory_device(const std::string& path, unsigned minor) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// A memory device made at PATH for the scope's life, removed at its end.
class DeviceNode {
public:
    DeviceNode(std::string path, unsigned minor) : path_(std::move(path)), made_(make_memory_device(path_, minor)) {}
    ~DeviceNode() {
        if (made_) ::unlink(path_.c_str());
    }
    DeviceNode(const DeviceNode&) = delete;
    DeviceNode& operator=(const DeviceNode&) = delete;
    explicit operator bool() const { return made_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool made_;
};

}  // namespace tb::test

// The test is skipped where the node cannot be made.
#define TB_MAKE_DEVICE_OR_SKIP(path, minor)                                                 \
    do {                                                                                    \
        if (!::tb::test::make_memory_device(path, minor))                                   \
            GTEST_SKIP() << "device nodes cannot be made here (" << (path) << ")";          \
    } while (0)
