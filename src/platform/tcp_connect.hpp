// A TCP connection to a network device (a plotter's raw port), made with a
// time limit and set up so that a peer that vanishes is noticed in seconds.
#pragma once
#include <chrono>
#include <functional>
#include <string>

namespace tb {

struct TcpConnection {
    int fd = -1;        // a non-blocking connected socket, or -1
    std::string error;  // why not: the system's reason, or a timeout
};

// Acknowledges what has arrived on the connection at once, not after the
// delayed-ACK timer. A peer whose TCP sends a small segment only once the
// last is acknowledged (Nagle) otherwise holds back its next byte until then.
void acknowledge_now(int fd);

// Connects to HOST:PORT, trying each of its addresses, within TIMEOUT in all.
// STOP, when set, is asked a few times a second and ends the attempt.
// The socket has TCP keepalive on and Nagle's delay off.
TcpConnection tcp_connect(const std::string& host, int port, std::chrono::milliseconds timeout,
                          const std::function<bool()>& stop = {});

// True when the peer of the connection FD has acknowledged nothing for LIMIT
// or longer while bytes wait for it: sent and sent again, or held by its shut
// window with two window probes in a row unanswered. Keepalive cannot see
// that while data waits (the kernel retransmits for many minutes). A live
// peer acknowledges each retransmission and each probe at once, so one that
// holds its window shut for minutes (off line for a sheet) is not taken as
// gone.
bool tcp_peer_gone(int fd, std::chrono::milliseconds limit);

}  // namespace tb
