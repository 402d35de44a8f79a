// A DISPLAY that names an X server which is not there: a TCP port on the
// loopback address that refuses connections, or one that takes them and then
// never says a word (a server that hangs).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace tb::test {

class DeadDisplay {
public:
    enum Kind { refusing, silent };

    explicit DeadDisplay(Kind kind) {
        // Display N is port 6000 + N; the first free one from 150 on.
        for (int n = 150; n < 400 && fd_ < 0; ++n) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(6000 + n));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && (kind == refusing || ::listen(fd, 8) == 0)) {
                fd_ = fd;
                display_ = "127.0.0.1:" + std::to_string(n);
            } else {
                ::close(fd);
            }
        }
    }
    ~DeadDisplay() {
        if (fd_ >= 0) ::close(fd_);
    }
    DeadDisplay(const DeadDisplay&) = delete;
    DeadDisplay& operator=(const DeadDisplay&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string& display() const { return display_; }

private:
    int fd_ = -1;
    std::string display_;
};

}  // namespace tb::test
