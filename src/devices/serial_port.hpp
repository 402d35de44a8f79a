// A serial line on a tty, or a plotter's raw TCP socket driven the same way:
// raw, at the line's settings (9600 8N1 unless told otherwise); with XON/XOFF
// flow control the kernel's own stays off and SerialLink handles it in this
// process, with RTS/CTS the kernel paces, with DTR/DSR output waits while
// the plotter's DSR is low.
//
// The link is pumped (poll on the descriptor) while a chunk is offered, while
// a byte is awaited and while closing; the kernel's output queue is kept
// short so that an XOFF from the plotter stops output within a few bytes.
// Not every tty tells how much it holds (a USB adapter may not, a pty never
// does), so output to a tty also keeps to the line's pace: the queue cannot
// grow beyond a few bytes even where TIOCOUTQ says nothing.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <termios.h>

#include "devices/destinations/byte_sink.hpp"
#include "devices/destinations/line_settings.hpp"
#include "devices/serial_link.hpp"

namespace tb {

class TtyLines;

class SerialPort {
public:
    // SECOND is the length of one wait of read_byte (a test makes it short);
    // ON_CHUNK, when set, is told the size of every chunk the link accepts.
    SerialPort(std::string device, std::chrono::milliseconds second,
               std::function<void(std::size_t)> on_chunk = {});
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Before open: the line's settings and the calls that make them (the
    // system's unless a test gives its own), and the program's hooks.
    void configure(const LineSettings& settings, TtyLines& lines);
    void set_hooks(SinkHooks hooks) { hooks_ = std::move(hooks); }

    // Opens and sets up the line; false (with error() set) when it cannot.
    bool open();
    // Takes a connected stream socket in place of a tty (named NAME in
    // messages); the port owns it from now on.
    void adopt_socket(int fd, std::string name);
    bool is_open() const { return fd_ >= 0; }

    // Sends COUNT bytes in chunks of at most 256 and returns once the last
    // chunk has left this process: 0, or -1 when the line cannot be written.
    int write(const uint8_t* bytes, std::size_t count);

    // The next received byte; while none is there, waits up to SECONDS
    // one-second waits, then -1.
    int read_byte(int seconds);
    // The same within WAIT in all.
    int read_byte_within(std::chrono::milliseconds wait);

    // Lets the transmitter finish, gives the line its settings back, closes.
    void close();
    // Gives the line back at once, without waiting for the transmitter.
    void abandon() { release(TCSANOW); }

    const std::string& device() const { return device_; }
    const std::string& error() const { return error_; }
    // The reason alone, without the device's name.
    const std::string& reason() const { return reason_; }
    const SerialLink& link() const { return link_; }

private:
    // Kernel output queue kept at most this long (about a UART's FIFO).
    static constexpr int kMaxQueued = 32;

    // One round of I/O: takes in what arrived, sends what the link releases.
    // Waits up to TIMEOUT_MS for something to happen. False when the line
    // cannot be written (or the operator stopped the wait).
    bool pump(int timeout_ms);
    void take_input(short revents);
    bool send_ready();
    bool peer_gone();
    bool output_allowed();
    int queue_room() const;
    int paced_room();
    int send_room();
    bool stopped();
    int ms_until_paced() const;
    bool set_up_tty();
    void fail(const char* what, int err);
    void fail_with(const std::string& why);
    void release(int when);

    std::string device_;
    std::chrono::milliseconds second_;
    std::function<void(std::size_t)> on_chunk_;
    LineSettings settings_;
    TtyLines* lines_;
    SinkHooks hooks_;
    SerialLink link_;
    int fd_ = -1;
    bool is_tty_ = false;
    bool is_socket_ = false;
    bool input_dead_ = false;
    bool write_failed_ = false;
    bool was_held_ = false;
    bool dsr_low_ = false;
    double pace_credit_ = kMaxQueued;  // bytes the line's pace allows now
    std::chrono::steady_clock::time_point paced_at_{};
    std::chrono::steady_clock::time_point peer_checked_at_{};
    termios saved_{};
    std::string error_;
    std::string reason_;
};

}  // namespace tb
