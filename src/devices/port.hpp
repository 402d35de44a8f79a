// The port layer of the plotter drivers: parallel ports, serial ports and an
// output file behind one set of operations.
//
// lpt1..lpt3 are the device files named by TB_LPT1..TB_LPT3 (default
// /dev/lp0../dev/lp2), com1/com2 the ttys named by TB_COM1/TB_COM2 (default
// /dev/ttyS0, /dev/ttyS1), port 5 a file in the current directory.
//
// A printer or serial device that cannot be opened is not reported by
// open_port (a driver's open failure speaks of its output file); instead
// every write_port to it fails, so the driver shows its output error box at
// its first output. A device that cannot be written fails the same way:
// output is never dropped silently.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tb {

class SerialPort;

struct PortOptions {
    // One wait of read_port_byte (a test makes it short).
    std::chrono::milliseconds second{1000};
    // Told the size of every chunk the serial driver accepts.
    std::function<void(std::size_t)> on_serial_chunk;
};

// The device a port index stands for (from the environment), or "" for
// port 5 and invalid ports.
std::string port_device_path(int port);

class OutputPort {
public:
    explicit OutputPort(int port, PortOptions options = {});
    ~OutputPort();
    OutputPort(const OutputPort&) = delete;
    OutputPort& operator=(const OutputPort&) = delete;

    // 0 or -1. FILE_NAME is the driver's output file, used only for port 5
    // (created or truncated). -1 also for a port index outside 0..5.
    int open_port(const std::string& file_name);
    // 0, or -1 when not all bytes could be written.
    int write_port(const void* bytes, std::size_t count);
    // A byte 0..255 from a serial port, or -1 after SECONDS one-second waits
    // without one; other ports give -1 at once.
    int read_port_byte(int seconds);
    // Serial: lets the transmitter finish first. Safe to call when closed.
    void close_port();

    int port() const { return port_; }
    // The device or file last opened, and why it failed (for diagnostics).
    const std::string& target() const { return target_; }
    const std::string& error() const { return error_; }

private:
    int port_;
    PortOptions options_;
    int fd_ = -1;  // printer device or output file
    bool opened_ = false;
    std::unique_ptr<SerialPort> serial_;
    std::string target_;
    std::string error_;
};

}  // namespace tb
