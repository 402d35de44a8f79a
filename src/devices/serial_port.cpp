#include "devices/serial_port.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/tcp_connect.hpp"
#include "platform/tty_lines.hpp"

namespace tb {

namespace {

using Clock = std::chrono::steady_clock;

int ms_until(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000000));
}

speed_t speed_for(int baud) {
    switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
    }
}

// While output waits on the plotter (held by XOFF or DSR) the loop looks at
// the line and the keyboard this often.
constexpr int kWaitSliceMs = 100;
// A network plotter that acknowledges nothing sent to it for this long is
// gone; it is looked for a few times a second.
constexpr std::chrono::milliseconds kPeerGone{10000};
constexpr std::chrono::milliseconds kPeerLook{250};

}  // namespace

SerialPort::SerialPort(std::string device, std::chrono::milliseconds second,
                       std::function<void(std::size_t)> on_chunk)
    : device_(std::move(device)), second_(second), on_chunk_(std::move(on_chunk)), lines_(&system_tty_lines()) {}

// Unwinding after an error: give the line back without waiting for it.
SerialPort::~SerialPort() { release(TCSANOW); }

void SerialPort::configure(const LineSettings& settings, TtyLines& lines) {
    settings_ = settings;
    lines_ = &lines;
}

void SerialPort::fail(const char* what, int err) { fail_with(std::string(what) + ": " + std::strerror(err)); }

void SerialPort::fail_with(const std::string& why) {
    reason_ = why;
    error_ = device_ + ": " + why;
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
    link_.set_software_flow(settings_.flow == SerialFlow::XonXoff);
    if (is_tty_ && !set_up_tty()) {
        release(TCSANOW);
        return false;
    }
    return true;
}

bool SerialPort::set_up_tty() {
    if (lines_->get_settings(fd_, saved_) != 0) {
        fail("cannot read line settings", errno);
        return false;
    }
    termios t = saved_;
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= (settings_.bits == 7 ? CS7 : CS8) | CREAD | CLOCAL;
    if (settings_.parity != SerialParity::None) t.c_cflag |= PARENB;
    if (settings_.parity == SerialParity::Odd) t.c_cflag |= PARODD;
    if (settings_.flow == SerialFlow::RtsCts) t.c_cflag |= CRTSCTS;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed_for(settings_.baud));
    cfsetospeed(&t, speed_for(settings_.baud));
    if (lines_->set_settings(fd_, TCSANOW, t) != 0) {
        fail("cannot set line settings", errno);
        return false;
    }
    // Stale input from before the plot is no answer to anything we ask.
    tcflush(fd_, TCIFLUSH);
    (void)lines_->raise_lines(fd_, TIOCM_DTR | TIOCM_RTS);  // not every tty has modem lines
    if (settings_.flow == SerialFlow::DtrDsr) {
        // Output paced by DSR needs a DSR to look at: unpaced output would
        // be lost on the plotter.
        int lines = 0;
        if (lines_->modem_lines(fd_, lines) != 0) {
            fail("cannot read the modem lines for flow=dtrdsr", errno);
            return false;
        }
    }
    return true;
}

void SerialPort::adopt_socket(int fd, std::string name) {
    release(TCSANOW);
    device_ = std::move(name);
    fd_ = fd;
    is_tty_ = false;
    is_socket_ = true;
    input_dead_ = false;
    link_.set_software_flow(true);
}

int SerialPort::queue_room() const {
    // A network plotter paces by its TCP window: the socket takes what it
    // can (poll says when) and holds the rest.
    if (is_socket_) return static_cast<int>(SerialLink::kMaxChunk);
    int queued = 0;
    if (!is_tty_ || ioctl(fd_, TIOCOUTQ, &queued) != 0) queued = 0;
    return kMaxQueued - queued;
}

// Bytes the line can have taken since the last look: at most a queue's
// worth, or what it takes in the 2 ms between two looks on a faster line.
int SerialPort::paced_room() {
    if (!is_tty_) return kMaxQueued;
    const auto now = Clock::now();
    if (paced_at_ != Clock::time_point{})
        pace_credit_ += settings_.pace() * std::chrono::duration<double>(now - paced_at_).count();
    pace_credit_ = std::min(pace_credit_, std::max<double>(kMaxQueued, settings_.pace() * 0.002));
    paced_at_ = now;
    return static_cast<int>(pace_credit_);
}

// How long until the pace allows half a queue (the line stays busy meanwhile).
int SerialPort::ms_until_paced() const {
    const double wanted = kMaxQueued / 2.0 - pace_credit_;
    if (!is_tty_ || wanted <= 0) return 0;
    return std::max(1, static_cast<int>(std::ceil(wanted * 1000 / settings_.pace())));
}

// With DTR/DSR flow the plotter lowers DSR while it cannot take more.
bool SerialPort::output_allowed() {
    if (settings_.flow != SerialFlow::DtrDsr || !is_tty_) return true;
    int lines = 0;
    const bool low = lines_->modem_lines(fd_, lines) == 0 && !(lines & TIOCM_DSR);
    if (low != dsr_low_) hooks_.note(low ? "dsr low: output held" : "dsr high: output goes on");
    dsr_low_ = low;
    return !low;
}

void SerialPort::take_input(short revents) {
    uint8_t buf[256];
    bool got = false;
    // A bounded round: a line that never stops talking cannot stall output.
    for (int round = 0; round < 8; ++round) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i) link_.receive(buf[i]);
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        // A raw tty with nothing waiting reads as 0 bytes; only a hangup
        // or an error means that nothing more will arrive.
        if (n == 0 && is_tty_ && !(revents & (POLLHUP | POLLERR))) break;
        input_dead_ = true;
        // A plotter on a socket that closes or resets it takes nothing more.
        if (is_socket_) {
            if (n < 0)
                fail("connection lost", errno);
            else
                fail_with("the plotter closed the connection");
            write_failed_ = true;
        } else if (link_.held()) {
            // No XON can come now: the held output would wait for ever.
            fail_with("the line hung up while output was held by XOFF");
            write_failed_ = true;
        }
        break;
    }
    // Held by an XOFF this end sends nothing that could carry the ACK of it,
    // and a plotter's TCP may keep its XON back until that ACK comes.
    if (got && is_socket_) acknowledge_now(fd_);
    if (link_.held() != was_held_) hooks_.note(link_.held() ? "xoff: output held" : "xon: output goes on");
    was_held_ = link_.held();
}

// Room for output now: what the kernel's queue has, kept to the line's pace
// on a tty.
int SerialPort::send_room() {
    return is_tty_ ? std::min(std::max(queue_room(), 0), paced_room()) : queue_room();
}

// The operator gave up with Esc while the port waits on the plotter: the
// port fails.
bool SerialPort::stopped() {
    if (!hooks_.stopping()) return false;
    fail_with("stopped with Esc while waiting for the plotter");
    write_failed_ = true;
    return true;
}

bool SerialPort::send_ready() {
    auto out = link_.transmit_ready();
    if (out.empty() || !output_allowed()) return true;
    const int space = send_room();
    if (space <= 0) return true;
    const std::size_t n = std::min(out.size(), static_cast<std::size_t>(space));
    const ssize_t w = is_socket_ ? ::send(fd_, out.data(), n, MSG_NOSIGNAL) : ::write(fd_, out.data(), n);
    if (w > 0) {
        if (is_tty_) pace_credit_ -= static_cast<double>(w);
        link_.sent(static_cast<std::size_t>(w));
    } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
        // A reset seen here rather than by the read is the same lost connection.
        const bool lost = is_socket_ && (errno == ECONNRESET || errno == EPIPE);
        fail(lost ? "connection lost" : "write", errno);
        write_failed_ = true;
        return false;
    }
    return true;
}

// A plotter that vanished (powered off, its cable pulled) with our bytes on
// the way sends no reset; the retransmissions go unanswered.
bool SerialPort::peer_gone() {
    if (!is_socket_) return false;
    const auto now = Clock::now();
    if (now - peer_checked_at_ < kPeerLook) return false;
    peer_checked_at_ = now;
    if (!tcp_peer_gone(fd_, kPeerGone)) return false;
    fail_with("the plotter stopped answering: nothing acknowledged for " +
              std::to_string(kPeerGone.count() / 1000) + " s");
    write_failed_ = true;
    return true;
}

bool SerialPort::pump(int timeout_ms) {
    if (fd_ < 0 || write_failed_ || peer_gone()) return false;

    const bool want_out = !link_.transmit_ready().empty();
    const bool may_send = want_out && output_allowed();
    const int room = may_send ? send_room() : 0;
    pollfd p{fd_, 0, 0};
    if (!input_dead_) p.events |= POLLIN;
    if (may_send && room > 0) p.events |= POLLOUT;
    // While the kernel's queue is full, look again soon: it drains by itself.
    if (may_send && room <= 0) timeout_ms = std::min(timeout_ms, std::max(1, std::min(2, ms_until_paced())));
    // DSR is not seen by poll: look at it again soon.
    if (want_out && !may_send) timeout_ms = std::min(timeout_ms, 10);
    int r = p.events ? ::poll(&p, 1, timeout_ms) : ::poll(nullptr, 0, timeout_ms);
    if (r < 0 && errno != EINTR) {
        fail("poll", errno);
        write_failed_ = true;
        return false;
    }
    if (!input_dead_ && r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) take_input(p.revents);
    if (write_failed_) return false;
    // Received bytes may have held the transmitter: ask the link again.
    return send_ready();
}

int SerialPort::write(const uint8_t* bytes, std::size_t count) {
    if (fd_ < 0 || write_failed_) return -1;
    // Waiting on the plotter: the operator may give up with Esc.
    auto wait = [this] { return !stopped() && pump(kWaitSliceMs); };
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = std::min(count - done, SerialLink::kMaxChunk);
        while (link_.send_chunk({bytes + done, n}) != 0) {
            if (!wait()) return -1;
        }
        if (on_chunk_) on_chunk_(n);
        done += n;
    }
    // The bytes must be on their way before the caller goes on: nothing pumps
    // the link while the program waits for a key.
    while (link_.busy()) {
        if (!wait()) return -1;
    }
    return 0;
}

int SerialPort::read_byte(int seconds) {
    if (fd_ < 0) return -1;
    pump(0);
    int b = link_.get_byte();
    if (b >= 0) return b;
    for (int waits = 0; waits < seconds; ++waits) {
        b = read_byte_within(second_);
        if (b >= 0 || write_failed_) return b;
    }
    return -1;
}

int SerialPort::read_byte_within(std::chrono::milliseconds wait) {
    if (fd_ < 0) return -1;
    const auto deadline = Clock::now() + wait;
    for (;;) {
        pump(0);
        const int b = link_.get_byte();
        if (b >= 0) return b;
        const int left = ms_until(deadline);
        if (left == 0 || write_failed_) return -1;
        if (stopped()) return -1;
        const int slice = std::min(left, kWaitSliceMs);
        if (!pump(slice) && !write_failed_) ::poll(nullptr, 0, slice);
    }
}

void SerialPort::close() {
    if (fd_ < 0) return;
    while (link_.send_chunk({}) != 0) {
        if (!pump(100)) break;
    }
    // A socket is closed once the plotter's TCP has taken the last bytes:
    // closed earlier, the connection could be dropped with them while the
    // plotter holds them back. It waits as an XOFF does, Esc ends the wait.
    int queued = 0;
    while (is_socket_ && !write_failed_ && ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) {
        if (stopped() || !pump(kWaitSliceMs)) break;
    }
    release(write_failed_ ? TCSANOW : TCSADRAIN);
}

void SerialPort::release(int when) {
    if (fd_ < 0) return;
    if (is_tty_) lines_->set_settings(fd_, when, saved_);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace tb
