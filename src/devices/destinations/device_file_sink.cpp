#include "devices/destinations/device_file_sink.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tb {

DeviceFileSink::DeviceFileSink(std::string path, SinkHooks hooks) : path_(std::move(path)), hooks_(std::move(hooks)) {}

DeviceFileSink::~DeviceFileSink() { abandon(); }

bool DeviceFileSink::open() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0) error_ = std::strerror(errno);
    return fd_ >= 0;
}

int DeviceFileSink::write(const uint8_t* p, std::size_t n) {
    if (fd_ < 0) return -1;
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (w <= 0) {
            error_ = std::strerror(w < 0 ? errno : EIO);
            return -1;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        if (hooks_.on_sent) hooks_.on_sent(static_cast<std::size_t>(w));
    }
    return 0;
}

int DeviceFileSink::close() {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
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
