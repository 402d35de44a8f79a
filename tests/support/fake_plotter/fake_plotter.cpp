#include "fake_plotter.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tb::test {

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint8_t kEsc = 0x1b;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;

}  // namespace

FakePlotter::FakePlotter(FakePlotterOptions options) : options_(std::move(options)) {
    buffer_.assign(options_.buffer_size, '\0');

    if (options_.socket) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 4) != 0 || getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("fake plotter: cannot listen on loopback");
        setting_ = "socket://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    } else {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            throw std::runtime_error("fake plotter: no pseudo-terminal");
        device_ = setting_ = ptsname(master_);
        // Held open so that the line does not hang up between the host's opens.
        keep_slave_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        line_ = master_;
    }
    last_drain_ = last_input_ = Clock::now();
    reader_ = std::thread([this] { read_line(); });
    clock_ = std::thread([this] { keep_time(); });
}

FakePlotter::~FakePlotter() {
    stop();

    if (keep_slave_ >= 0) ::close(keep_slave_);
    if (listen_ >= 0) ::close(listen_);
}

void FakePlotter::stop() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (clock_.joinable()) clock_.join();
    std::lock_guard lock(mutex_);
    if (line_ >= 0) ::close(line_);
    line_ = master_ = -1;
}

std::string FakePlotter::accepted() {
    std::lock_guard lock(mutex_);
    return accepted_;
}

FakePlotterCounts FakePlotter::counts() {
    std::lock_guard lock(mutex_);
    return counts_;
}

bool FakePlotter::wait_drained(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        {
            std::lock_guard lock(mutex_);
            if (level_ == 0 && Clock::now() - last_input_ > std::chrono::milliseconds(100)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool FakePlotter::accept_line() {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) return false;
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    std::lock_guard lock(mutex_);
    line_ = fd;
    return true;
}

// The line's receiver: on the pty every byte is taken as it comes (lost when
// the buffer is full); on the socket only as much as the buffer has room for.
void FakePlotter::read_line() {
    uint8_t buf[4096];
    auto idle_since = Clock::now();
    while (!stop_) {
        int fd;
        std::size_t room;
        {
            std::lock_guard lock(mutex_);
            fd = counts_.hung_up ? -1 : line_;
            // An escape in arrival is stored once it is known to be no query.
            room = free_space() - std::min(free_space(), escape_.size());
        }
        if (fd < 0) {
            if (!options_.socket || counts_.hung_up || !accept_line())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        std::size_t want = sizeof buf;
        if (options_.socket) {
            // What does not fit stays with TCP, which holds the host back.
            want = std::min(room, sizeof buf);
            if (want == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                continue;
            }
        }
        // While bytes come the receiver spins: a thread woken from poll may
        // start too late for a host that writes at memory speed.
        const ssize_t n = options_.socket ? ::recv(fd, buf, want, MSG_DONTWAIT) : ::read(fd, buf, want);
        if (n > 0) {
            take(buf, static_cast<std::size_t>(n));
            idle_since = Clock::now();
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            if (Clock::now() - idle_since > std::chrono::milliseconds(20)) {
                pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, 5);
            }
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (options_.socket) {  // the host closed its connection: wait for the next
            std::lock_guard lock(mutex_);
            ::close(line_);
            line_ = -1;
        } else {
            // A pty whose slave is closed reads EIO until it is opened again.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

// The plotter's own pace: drains its buffer, executes what it drains, lets
// the host go on (XON, ACK) and sends answers when they are due.
void FakePlotter::keep_time() {
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        drain(now);
        pace();
        flush_answers(now);
    }
}

void FakePlotter::take(const uint8_t* bytes, std::size_t n) {
    std::lock_guard lock(mutex_);
    last_input_ = Clock::now();
    std::size_t i = 0;
    while (i < n && !counts_.hung_up) {
        // Plain data is taken a run at a time: the receiver must keep up with
        // a host that writes as fast as a pty lets it.
        if (escape_.empty() && !in_esc_h_ && !options_.hang_up_after) {
            std::size_t end = i;
            while (end < n && bytes[end] != kEsc && (enq_char_ == 0 || bytes[end] != enq_char_)) ++end;
            if (end > i) {
                store_run(bytes + i, end - i);
                i = end;
                continue;
            }
        }
        take_byte(bytes[i++]);
    }
    pace();
    flush_answers(Clock::now());
}

void FakePlotter::store_run(const uint8_t* bytes, std::size_t n) {
    counts_.received += n;

    const std::size_t k = std::min(n, free_space());
    for (std::size_t j = 0; j < k; ++j) buffer_[(head_ + level_ + j) % options_.buffer_size] = static_cast<char>(bytes[j]);
    level_ += k;
    accepted_.append(reinterpret_cast<const char*>(bytes), k);
    counts_.accepted += k;
    counts_.lost += n - k;
}

void FakePlotter::take_byte(uint8_t b) {
    ++counts_.received;
    if (options_.hang_up_after && counts_.received > *options_.hang_up_after) {
        hang_up();
        return;
    }
    if (escape_.size() == 1) {
        if (b == '.') {
            escape_.push_back('.');
            return;
        }
        escape_.clear();
        store(kEsc);
    } else if (escape_.size() == 2) {
        escape_.clear();
        if (b == 'B' || b == 'O' || b == 'E') {
            device_control(b);
            return;
        }
        store(kEsc);
        store('.');
        store(b);
        if (b == 'H') {
            in_esc_h_ = true;
            esc_h_.clear();
        }
        return;
    }
    if (b == kEsc) {
        escape_.assign(1, static_cast<char>(kEsc));
        return;
    }
    if (enq_char_ != 0 && b == enq_char_) {
        enq_waiting_ = true;
        return;
    }
    store(b);
    if (in_esc_h_) {
        if (b != ':') {
            esc_h_.push_back(static_cast<char>(b));
            return;
        }
        // ESC.H block;enq;ack: -- the plotter's ENQ/ACK handshake.
        in_esc_h_ = false;
        std::size_t a = esc_h_.find(';');
        enq_block_ = std::strtoul(esc_h_.substr(0, a).c_str(), nullptr, 10);
        if (enq_block_ == 0) enq_block_ = 80;
        if (a != std::string::npos) {
            std::size_t c = esc_h_.find(';', a + 1);
            enq_char_ = static_cast<uint8_t>(std::strtoul(esc_h_.substr(a + 1, c - a - 1).c_str(), nullptr, 10));
            if (c != std::string::npos)
                ack_.assign(1, static_cast<char>(std::strtoul(esc_h_.substr(c + 1).c_str(), nullptr, 10)));
        }
    }
}

void FakePlotter::store(uint8_t b) {
    if (level_ == options_.buffer_size) {
        ++counts_.lost;
        return;
    }
    buffer_[(head_ + level_) % options_.buffer_size] = static_cast<char>(b);
    ++level_;
    accepted_.push_back(static_cast<char>(b));
    ++counts_.accepted;
}

void FakePlotter::device_control(uint8_t letter) {
    if (letter == 'B') {
        ++counts_.buffer_queries;
        answer(std::to_string(free_space()));
    } else if (letter == 'O') {
        answer(level_ == 0 ? "8" : "0");
    } else {
        answer("0");
    }
}

void FakePlotter::drain(Clock::time_point now) {
    const double dt = std::chrono::duration<double>(now - last_drain_).count();
    last_drain_ = now;
    const double rate = options_.drain_bytes_per_second;
    // An idle plotter saves up no time: at most 20 ms worth.
    drain_credit_ = std::min(drain_credit_ + rate * dt, rate * 0.02 + 1);
    while (level_ > 0 && drain_credit_ >= 1) {
        const uint8_t b = static_cast<uint8_t>(buffer_[head_]);
        head_ = (head_ + 1) % options_.buffer_size;
        --level_;
        drain_credit_ -= 1;
        execute(b);
        if (level_ == 0) counts_.emptied_at = now;
    }
}

void FakePlotter::execute(uint8_t b) {
    if (b == ';' && executed_.size() == 2 && executed_[0] == 'O') {
        const auto it = options_.answers.find(executed_);
        if (it != options_.answers.end()) answer(it->second);
    }
    executed_.push_back(static_cast<char>(b));
    if (executed_.size() > 2) executed_.erase(0, executed_.size() - 2);
}

void FakePlotter::answer(const std::string& text, bool is_ack) {
    if (options_.silent) return;
    std::string bytes = options_.garbage_answers ? (is_ack ? std::string("?") : std::string("#?@")) : text;
    if (!is_ack) bytes.push_back('\r');
    answers_.push_back({Clock::now() + options_.answer_delay, bytes});
}

void FakePlotter::pace() {
    if (!options_.ignore_xoff) {
        // Bytes still in the pty are on the wire: a real line holds a few
        // of them, a pty thousands, so the XOFF is sent for them too.
        int on_the_wire = 0;
        if (options_.socket || line_ < 0 || ioctl(line_, FIONREAD, &on_the_wire) != 0) on_the_wire = 0;
        const std::size_t wire = static_cast<std::size_t>(on_the_wire);
        const std::size_t free = free_space() > wire ? free_space() - wire : 0;
        if (!xoff_sent_ && free < options_.xoff_below) {
            out_now_.push_back(static_cast<char>(kXoff));
            xoff_sent_ = true;
            ++counts_.xoffs;
        } else if (xoff_sent_ && free >= options_.xon_from) {
            out_now_.push_back(static_cast<char>(kXon));
            xoff_sent_ = false;
        }
    }
    if (enq_waiting_ && free_space() >= enq_block_) {
        enq_waiting_ = false;
        ++counts_.enquiries;
        answer(ack_, true);
    }
}

void FakePlotter::flush_answers(Clock::time_point now) {
    std::string out = std::move(out_now_);
    out_now_.clear();
    while (!answers_.empty() && answers_.front().at <= now) {
        out += answers_.front().bytes;
        answers_.pop_front();
    }
    if (out.empty() || line_ < 0 || counts_.hung_up) return;
    const ssize_t w = options_.socket ? ::send(line_, out.data(), out.size(), MSG_NOSIGNAL)
                                      : ::write(line_, out.data(), out.size());
    (void)w;  // a host that went away hears nothing
}

void FakePlotter::hang_up() {
    counts_.hung_up = true;
    if (line_ >= 0) ::close(line_);
    if (!options_.socket && keep_slave_ >= 0) {
        ::close(keep_slave_);
        keep_slave_ = -1;
    }
    line_ = master_ = -1;
}

}  // namespace tb::test
