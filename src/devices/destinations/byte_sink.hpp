// Where a port's bytes go: a device file, a serial line, a network socket.
// Every kind of destination is one ByteSink; the port layer neither knows
// nor cares which one it writes to.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tb {

// What a sink may ask of the program while it works or waits.
struct SinkHooks {
    // Told the number of bytes each time some have left for the destination.
    std::function<void(std::size_t)> on_sent;
    // Asked during every wait on the destination: true stops the wait (the
    // operator pressed Esc), and the sink fails.
    std::function<bool()> stop_requested;
    // A line about the handshake for the trace (no line end).
    std::function<void(const std::string&)> trace;

    bool stopping() const { return stop_requested && stop_requested(); }
    void note(const std::string& line) const {
        if (trace) trace(line);
    }
};

class ByteSink {
public:
    virtual ~ByteSink() = default;

    // Reaches the destination; false (with error() set) when it cannot.
    virtual bool open() = 0;
    virtual bool is_open() const = 0;
    // 0 once all COUNT bytes are on their way, -1 when they cannot be sent.
    virtual int write(const uint8_t* bytes, std::size_t count) = 0;
    // The next byte the destination sent, 0..255; -1 when none came within
    // WAIT or the destination cannot answer (see error()).
    virtual int read_byte(std::chrono::milliseconds wait) = 0;
    // Sends what the sink holds back; 0 or -1.
    virtual int flush() = 0;
    // The normal end: the last bytes leave, the destination is given back.
    // 0, or -1 when the last bytes could not be sent.
    virtual int close() = 0;
    // The end after a failure: given back at once, nothing waited for.
    virtual void abandon() = 0;
    // The destination can answer queries (a plotter on a line or a socket).
    virtual bool answers() const = 0;
    // Takes writes in large blocks (a device file) rather than as they come.
    virtual bool wants_blocks() const { return false; }
    // What was sent can still be withdrawn by abandon() (a print job that the
    // server holds until it is complete): a plot that is not kept is.
    virtual bool withdrawable() const { return false; }

    // Why the sink failed: the reason alone (the port names the destination).
    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

}  // namespace tb
