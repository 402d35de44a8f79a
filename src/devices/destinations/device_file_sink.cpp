/*
 * Writes a port's bytes straight to a file descriptor, where fd_ is -1 whenever nothing is open
 * and the destructor closes what is left.
 */
#include "devices/destinations/device_file_sink.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/write_all.hpp"

namespace tb {

DeviceFileSink::DeviceFileSink(std::string path, SinkHooks hooks) : path_(std::move(path)), hooks_(std::move(hooks)) {}

DeviceFileSink::~DeviceFileSink() { abandon(); }

bool DeviceFileSink::open() {
    // O_APPEND keeps what a plain file already holds, O_NOCTTY stops a tty from becoming the
    // controlling terminal, and O_CLOEXEC keeps the descriptor out of programs started later.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0) error_ = std::strerror(errno);
    return fd_ >= 0;
}

int DeviceFileSink::write(const uint8_t* p, std::size_t n) {
    if (fd_ < 0) return -1;
    if (const int err = write_all_counted(fd_, p, n, hooks_.on_sent); err != 0) {
        error_ = std::strerror(err);
        return -1;
    }
    return 0;
}

int DeviceFileSink::close() {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
    // Forgotten even when close fails, so the destructor cannot close a number that was reused.
    fd_ = -1;
    if (r != 0) {
        error_ = std::strerror(errno);
        return -1;
    }
    return 0;
}

void DeviceFileSink::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace tb
