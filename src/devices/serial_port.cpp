#include "devices/serial_port.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tb {

namespace {

using Clock = std::chrono::steady_clock;

int ms_until(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000000));
}

}  // namespace

SerialPort::SerialPort(std::string device, std::chrono::milliseconds second,
                       std::function<void(std::size_t)> on_chunk)
    : device_(std::move(device)), second_(second), on_chunk_(std::move(on_chunk)) {}

// Unwinding after an error: give the line back without waiting for it.
SerialPort::~SerialPort() { release(TCSANOW); }

void SerialPort::fail(const char* what, int err) {
    error_ = device_ + ": " + what + ": " + std::strerror(err);
}

bool SerialPort::open() {
    if (fd_ >= 0) return true;
    int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail("cannot open", errno);
        return false;
    }
    fd_ = fd;
    is_tty_ = isatty(fd) == 1;
    // Anything else (a file, say) only takes output: nothing answers from it.
    input_dead_ = !is_tty_;
    if (is_tty_) {
        if (tcgetattr(fd, &saved_) != 0) {
            fail("cannot read line settings", errno);
            release(TCSANOW);
            return false;
        }
        termios t = saved_;
        cfmakeraw(&t);
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CREAD | CLOCAL;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        if (tcsetattr(fd, TCSANOW, &t) != 0) {
            fail("cannot set line settings", errno);
            release(TCSANOW);
            return false;
        }
        // Stale input from before the plot is no answer to anything we ask.
        tcflush(fd, TCIFLUSH);
        int lines = TIOCM_DTR | TIOCM_RTS;
        (void)ioctl(fd, TIOCMBIS, &lines);  // not every tty has modem lines
    }
    return true;
}

int SerialPort::queue_room() const {
    int queued = 0;
    if (!is_tty_ || ioctl(fd_, TIOCOUTQ, &queued) != 0) queued = 0;
    return kMaxQueued - queued;
}

bool SerialPort::pump(int timeout_ms) {
    if (fd_ < 0 || write_failed_) return false;

    const bool want_out = !link_.transmit_ready().empty();
    const int room = want_out ? queue_room() : 0;
    pollfd p{fd_, 0, 0};
    if (!input_dead_) p.events |= POLLIN;
    if (want_out && room > 0) p.events |= POLLOUT;
    // While the kernel's queue is full, look again soon: it drains by itself.
    if (want_out && room <= 0) timeout_ms = std::min(timeout_ms, 2);
    int r = p.events ? ::poll(&p, 1, timeout_ms) : ::poll(nullptr, 0, timeout_ms);
    if (r < 0 && errno != EINTR) {
        fail("poll", errno);
        write_failed_ = true;
        return false;
    }

    if (!input_dead_ && r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        uint8_t buf[256];
        // A bounded round: a line that never stops talking cannot stall output.
        for (int round = 0; round < 8; ++round) {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                for (ssize_t i = 0; i < n; ++i) link_.receive(buf[i]);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;
            // A raw tty with nothing waiting reads as 0 bytes; only a hangup
            // or an error means that nothing more will arrive.
            if (n == 0 && is_tty_ && !(p.revents & (POLLHUP | POLLERR))) break;
            input_dead_ = true;
            break;
        }
    }

    // Received bytes may have held the transmitter: ask the link again.
    auto out = link_.transmit_ready();
    if (!out.empty()) {
        const int space = queue_room();
        if (space > 0) {
            const std::size_t n = std::min(out.size(), static_cast<std::size_t>(space));
            ssize_t w = ::write(fd_, out.data(), n);
            if (w > 0) {
                link_.sent(static_cast<std::size_t>(w));
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                fail("write", errno);
                write_failed_ = true;
                return false;
            }
        }
    }
    return true;
}

int SerialPort::write(const uint8_t* bytes, std::size_t count) {
    if (fd_ < 0 || write_failed_) return -1;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = std::min(count - done, SerialLink::kMaxChunk);
        while (link_.send_chunk({bytes + done, n}) != 0) {
            if (!pump(100)) return -1;
        }
        if (on_chunk_) on_chunk_(n);
        done += n;
    }
    // The bytes must be on their way before the caller goes on: nothing pumps
    // the link while the program waits for a key.
    while (link_.busy()) {
        if (!pump(100)) return -1;
    }
    return 0;
}

int SerialPort::read_byte(int seconds) {
    if (fd_ < 0) return -1;
    pump(0);
    int b = link_.get_byte();
    if (b >= 0) return b;
    for (int waits = 0; waits < seconds; ++waits) {
        const auto deadline = Clock::now() + second_;
        while (link_.received_count() == 0) {
            const int left = ms_until(deadline);
            if (left == 0) break;
            if (!pump(left)) ::poll(nullptr, 0, left);
        }
        b = link_.get_byte();
        if (b >= 0) return b;
    }
    return -1;
}

void SerialPort::close() {
    if (fd_ < 0) return;
    while (link_.send_chunk({}) != 0) {
        if (!pump(100)) break;
    }
    release(write_failed_ ? TCSANOW : TCSADRAIN);
}

void SerialPort::release(int when) {
    if (fd_ < 0) return;
    if (is_tty_) tcsetattr(fd_, when, &saved_);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace tb
