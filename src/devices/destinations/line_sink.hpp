// A plotter on a serial line or on a raw TCP socket: both paced by the same
// SerialPort (XON/XOFF in this program, or the line's own flow control), and
// both read back for the plotter's answers.
#pragma once
#include <chrono>
#include <string>

#include "devices/destinations/byte_sink.hpp"
#include "devices/destinations/line_settings.hpp"
#include "devices/serial_port.hpp"

namespace tb {

class TtyLines;

class LineSink : public ByteSink {
public:
    // A tty at SETTINGS (through LINES).
    LineSink(const std::string& device, const LineSettings& settings, TtyLines& lines, const SinkHooks& hooks,
             std::chrono::milliseconds second);
    // A socket to HOST:PORT, connected at open within CONNECT_TIMEOUT.
    LineSink(std::string host, int port, const SinkHooks& hooks, std::chrono::milliseconds second,
             std::chrono::milliseconds connect_timeout);

    bool open() override;
    bool is_open() const override { return port_.is_open(); }
    int write(const uint8_t* bytes, std::size_t count) override;
    int read_byte(std::chrono::milliseconds wait) override;
    int flush() override { return port_.is_open() ? 0 : -1; }
    int close() override;
    void abandon() override { port_.abandon(); }
    bool answers() const override { return true; }

    const SerialPort& port() const { return port_; }

private:
    SerialPort port_;
    SinkHooks hooks_;
    std::string host_;  // empty: a tty
    int tcp_port_ = 0;
    std::chrono::milliseconds connect_timeout_{0};
};

}  // namespace tb
