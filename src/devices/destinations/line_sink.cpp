/*
 * Drives one port object over either a tty or a TCP socket, chosen by the constructor. Only open()
 * differs between the two; after it, reads, writes and the close go through port_ alike. Failures
 * are copied from the port's reason into error_.
 */
#include "devices/destinations/line_sink.hpp"

#include "platform/tcp_connect.hpp"

namespace tb {

LineSink::LineSink(const std::string& device, const LineSettings& settings, TtyLines& lines,
                   const SinkHooks& hooks, std::chrono::milliseconds second)
    : port_(device, second, hooks.on_sent), hooks_(hooks) {
    port_.configure(settings, lines);
    port_.set_hooks(hooks);
}

LineSink::LineSink(std::string host, int port, const SinkHooks& hooks, std::chrono::milliseconds second,
                   std::chrono::milliseconds connect_timeout)
    : port_(host, second, hooks.on_sent),
      hooks_(hooks),
      host_(std::move(host)),
      tcp_port_(port),
      connect_timeout_(connect_timeout) {
    port_.set_hooks(hooks);
}

bool LineSink::open() {
    // An empty host_ marks a sink built for a serial device.
    if (host_.empty()) {
        if (!port_.open()) error_ = port_.reason();
        return port_.is_open();
    }
    // The stop hook goes along so that the operator can break off a slow connection.
    TcpConnection c = tcp_connect(host_, tcp_port_, connect_timeout_, hooks_.stop_requested);
    if (c.fd < 0) {
        error_ = c.error;
        return false;
    }
    port_.adopt_socket(c.fd, host_ + ":" + std::to_string(tcp_port_));
    return true;
}

int LineSink::write(const uint8_t* bytes, std::size_t count) {
    if (!port_.is_open()) return -1;
    if (port_.write(bytes, count) != 0) {
        error_ = port_.reason();
        return -1;
    }
    return 0;
}

int LineSink::read_byte(std::chrono::milliseconds wait) {
    const int b = port_.read_byte_within(wait);
    // A -1 with no port error is only a wait that ran out, so error_ is left alone.
    if (b < 0 && !port_.error().empty()) error_ = port_.reason();
    return b;
}

int LineSink::close() {
    port_.close();
    // The outcome is judged by the reason the port holds after closing, not by a return value.
    if (!port_.reason().empty()) {
        error_ = port_.reason();
        return -1;
    }
    return 0;
}

}  // namespace tb
