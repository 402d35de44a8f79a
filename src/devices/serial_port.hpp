// A serial line on a tty: raw 9600 baud 8N1 with the kernel's own flow
// control off, XON/XOFF handled by SerialLink in this process.
//
// The link is pumped (poll on the descriptor) while a chunk is offered, while
// a byte is awaited and while closing; the kernel's output queue is kept
// short so that an XOFF from the plotter stops output within a few bytes.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <termios.h>

#include "devices/serial_link.hpp"

namespace tb {

class SerialPort {
public:
    // SECOND is the length of one wait of read_byte (a test makes it short);
    // ON_CHUNK, when set, is told the size of every chunk the link accepts.
    SerialPort(std::string device, std::chrono::milliseconds second,
               std::function<void(std::size_t)> on_chunk = {});
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens and sets up the line; false (with error() set) when it cannot.
    bool open();
    bool is_open() const { return fd_ >= 0; }

    // Sends COUNT bytes in chunks of at most 256 and returns once the last
    // chunk has left this process: 0, or -1 when the line cannot be written.
    int write(const uint8_t* bytes, std::size_t count);

    // The next received byte; while none is there, waits up to SECONDS
    // one-second waits, then -1.
    int read_byte(int seconds);

    // Lets the transmitter finish, gives the line its settings back, closes.
    void close();

    const std::string& device() const { return device_; }
    const std::string& error() const { return error_; }
    const SerialLink& link() const { return link_; }

private:
    // Kernel output queue kept at most this long (about a UART's FIFO).
    static constexpr int kMaxQueued = 32;

    // One round of I/O: takes in what arrived, sends what the link releases.
    // Waits up to TIMEOUT_MS for something to happen. False when the line
    // cannot be written.
    bool pump(int timeout_ms);
    int queue_room() const;
    void fail(const char* what, int err);
    void release(int when);

    std::string device_;
    std::chrono::milliseconds second_;
    std::function<void(std::size_t)> on_chunk_;
    SerialLink link_;
    int fd_ = -1;
    bool is_tty_ = false;
    bool input_dead_ = false;
    bool write_failed_ = false;
    termios saved_{};
    std::string error_;
};

}  // namespace tb
