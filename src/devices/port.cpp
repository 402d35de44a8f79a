#include "devices/port.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/plotter_codes.hpp"
#include "devices/serial_port.hpp"

namespace tb {

namespace {

std::string env_or(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string(fallback);
}

// Writes everything, resuming after interrupted or partial writes.
bool write_all(int fd, const uint8_t* p, std::size_t n, int* err) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            *err = errno;
            return false;
        }
        if (w == 0) {
            *err = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

std::string port_device_path(int port) {
    switch (port) {
    case 0: return env_or("TB_LPT1", "/dev/lp0");
    case 1: return env_or("TB_LPT2", "/dev/lp1");
    case 2: return env_or("TB_LPT3", "/dev/lp2");
    case 3: return env_or("TB_COM1", "/dev/ttyS0");
    case 4: return env_or("TB_COM2", "/dev/ttyS1");
    default: return {};
    }
}

OutputPort::OutputPort(int port, PortOptions options) : port_(port), options_(std::move(options)) {}

OutputPort::~OutputPort() {
    if (fd_ >= 0) ::close(fd_);
    // The serial port gives its line back in its own destructor.
}

int OutputPort::open_port(const std::string& file_name) {
    close_port();
    error_.clear();
    if (is_parallel_port(port_)) {
        target_ = port_device_path(port_);
        // No O_CREAT: a missing printer device must not become a plain file.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_APPEND | O_CLOEXEC);
        if (fd_ < 0) error_ = target_ + ": " + std::strerror(errno);
        opened_ = true;
        return 0;
    }
    if (is_serial_port(port_)) {
        target_ = port_device_path(port_);
        serial_ = std::make_unique<SerialPort>(target_, options_.second, options_.on_serial_chunk);
        if (!serial_->open()) error_ = serial_->error();
        opened_ = true;
        return 0;
    }
    if (port_ == static_cast<int>(Port::File)) {
        target_ = file_name;
        fd_ = ::open(file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error_ = file_name + ": " + std::strerror(errno);
            return -1;
        }
        opened_ = true;
        return 0;
    }
    target_.clear();
    error_ = "no output port";
    return -1;
}

int OutputPort::write_port(const void* bytes, std::size_t count) {
    if (!opened_) return -1;
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (serial_) {
        if (!serial_->is_open()) return -1;
        if (serial_->write(p, count) != 0) {
            error_ = serial_->error();
            return -1;
        }
        return 0;
    }
    if (fd_ < 0) return -1;
    int err = 0;
    if (!write_all(fd_, p, count, &err)) {
        error_ = target_ + ": " + std::strerror(err);
        return -1;
    }
    return 0;
}

int OutputPort::read_port_byte(int seconds) {
    if (!serial_ || !serial_->is_open()) return -1;
    return serial_->read_byte(seconds);
}

void OutputPort::close_port() {
    if (serial_) {
        serial_->close();
        serial_.reset();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    opened_ = false;
}

}  // namespace tb
