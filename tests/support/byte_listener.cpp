// byte_listener PORT_FILE OUT_FILE: a stand-in for a network printer.
//
// Listens on a free TCP port of 127.0.0.1, writes the port number to
// PORT_FILE once it accepts connections (the file appears complete, by a
// rename), and appends every byte of every connection, one after another, to
// OUT_FILE. A connection ends when the peer closes its side; the listener
// then closes it too, as a printer that has printed the job. It stops on
// SIGTERM (or SIGINT) and exits 0, or 1 when it could not start.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t stop_requested = 0;

void on_stop(int) { stop_requested = 1; }

int fail(const char* what) {
    std::fprintf(stderr, "byte_listener: %s: %s\n", what, std::strerror(errno));
    return 1;
}

bool write_port_file(const std::string& path, unsigned port) {
    const std::string part = path + ".part";
    std::FILE* f = std::fopen(part.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "%u\n", port);
    return std::fclose(f) == 0 && std::rename(part.c_str(), path.c_str()) == 0;
}

// Waits for FD to become readable; false when a stop was asked for.
bool wait_readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stop_requested) {
        const int r = ::poll(&p, 1, 200);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: byte_listener PORT_FILE OUT_FILE\n");
        return 2;
    }
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::FILE* out = std::fopen(argv[2], "ab");
    if (!out) return fail(argv[2]);
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0) return fail("socket");
    const int one = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail("bind");
    if (::listen(server, 8) != 0) return fail("listen");
    if (::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return fail("getsockname");
    if (!write_port_file(argv[1], ntohs(addr.sin_port))) return fail(argv[1]);

    char buf[65536];
    while (wait_readable(server)) {
        const int conn = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) continue;
        while (wait_readable(conn)) {
            const ssize_t n = ::read(conn, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            if (std::fwrite(buf, 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n) ||
                std::fflush(out) != 0)
                return fail(argv[2]);
        }
        ::close(conn);
    }
    ::close(server);
    return std::fclose(out) == 0 ? 0 : fail(argv[2]);
}
