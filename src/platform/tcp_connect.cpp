#include "platform/tcp_connect.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tb {

namespace {

using Clock = std::chrono::steady_clock;

// A quiet peer that stops answering is given up after about ten seconds:
// probes after 5 s of quiet, every 2 s, three of them. No user timeout: a
// plotter may hold its window shut for minutes (off line for a new sheet),
// and that must not end the connection.
void keep_alive(int fd) {
    const int on = 1, idle = 5, interval = 2, count = 3;
    (void)setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    (void)setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    (void)setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    (void)setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    (void)setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// One address: 0 connected, else the errno (ETIMEDOUT past DEADLINE,
// ECANCELED when stopped).
int connect_one(int fd, const addrinfo& a, Clock::time_point deadline, const std::function<bool()>& stop) {
    if (::connect(fd, a.ai_addr, a.ai_addrlen) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    for (;;) {
        if (stop && stop()) return ECANCELED;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return ETIMEDOUT;
        pollfd p{fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
        if (r < 0 && errno != EINTR) return errno;
        if (r <= 0) continue;
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
        return err;
    }
}

}  // namespace

void acknowledge_now(int fd) {
    // Quick-ACK mode does not last: it is asked for again after every read.
    const int on = 1;
    (void)setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

TcpConnection tcp_connect(const std::string& host, int port, std::chrono::milliseconds timeout,
                          const std::function<bool()>& stop) {
    TcpConnection out;
    const auto deadline = Clock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int gai = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (gai != 0) {
        out.error = std::string("cannot resolve ") + host + ": " +
                    (gai == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(gai));
        return out;
    }
    int last = ECONNREFUSED;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            last = errno;
            continue;
        }
        keep_alive(fd);
        last = connect_one(fd, *a, deadline, stop);
        if (last == 0) {
            out.fd = fd;
            break;
        }
        ::close(fd);
        if (last == ETIMEDOUT || last == ECANCELED) break;
    }
    freeaddrinfo(found);
    if (out.fd < 0) {
        if (last == ETIMEDOUT)
            out.error = "no connection within " + std::to_string(timeout.count() / 1000) + " s";
        else if (last == ECANCELED)
            out.error = "stopped with Esc while connecting";
        else
            out.error = std::strerror(last);
    }
    return out;
}

bool tcp_peer_gone(int fd, std::chrono::milliseconds limit) {
    tcp_info info{};
    socklen_t len = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return false;
    const bool unanswered = (info.tcpi_unacked > 0 && info.tcpi_retransmits > 0) || info.tcpi_probes >= 2;
    return unanswered && info.tcpi_last_ack_recv >= limit.count();
}

}  // namespace tb
