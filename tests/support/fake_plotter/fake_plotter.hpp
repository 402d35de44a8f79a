// A fake pen plotter for the tests and the line-rate benchmark: a 1 KiB
// input buffer drained at a set rate, on a pseudo-terminal or on a loopback
// TCP socket.
//
// On the pty every byte is taken as it arrives, as a UART does: a byte that
// finds the buffer full is lost and counted. (Bytes still waiting in the pty
// count as on the wire for its XOFF: a pty holds thousands where a line
// holds a few.) On the socket bytes are read
// only as the buffer has room (TCP holds the rest, as a network plotter's
// window does). It sends XOFF when its free space falls below a threshold and
// XON when it has room again; it answers ESC.B (free space), ESC.O, ESC.E at
// once, ENQ with ACK once a block fits (after ESC.H set its ENQ/ACK
// handshake), and the HP-GL output instructions OA, OH, OI, OO, OP when it
// reaches them in its buffer. Every answer ends with CR. Its socket keeps
// Nagle's delay, as a plotter's own TCP may: a byte it sends waits for the
// ACK of the one before.
//
// It records the bytes it accepted (the handshake's own bytes, ESC.B, ESC.O,
// ESC.E and ENQ, are not part of the plot and are not recorded).
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tb::test {

struct FakePlotterOptions {
    bool socket = false;                  // a loopback TCP socket, else a pty
    std::size_t buffer_size = 1024;
    double drain_bytes_per_second = 1e6;  // the plotter's pace
    bool ignore_xoff = false;             // its XOFF/XON never reach the host
    std::chrono::milliseconds answer_delay{0};
    bool garbage_answers = false;
    bool silent = false;                  // answers nothing at all
    std::optional<uint64_t> hang_up_after;  // closes the line after N bytes
    std::size_t xoff_below = 256;         // free space that sends XOFF
    std::size_t xon_from = 512;           // free space that sends XON
    std::map<std::string, std::string> answers = {
        {"OA", "0,0,1"}, {"OH", "0,0,10300,7650"}, {"OI", "7475A"},
        {"OO", "0,1,0,0,1,0,0,0"}, {"OP", "250,596,10250,7796"},
    };
};

struct FakePlotterCounts {
    uint64_t received = 0;  // every byte that came (handshake bytes too)
    uint64_t accepted = 0;
    uint64_t lost = 0;
    uint64_t buffer_queries = 0;  // ESC.B answered
    uint64_t enquiries = 0;       // ENQ answered
    uint64_t xoffs = 0;
    bool hung_up = false;
    // When the buffer was last drained to its end.
    std::chrono::steady_clock::time_point emptied_at{};
};

class FakePlotter {
public:
    explicit FakePlotter(FakePlotterOptions options = {});
    ~FakePlotter();
    FakePlotter(const FakePlotter&) = delete;
    FakePlotter& operator=(const FakePlotter&) = delete;

    // The port setting that reaches it: "/dev/pts/N" or "socket://127.0.0.1:P".
    const std::string& setting() const { return setting_; }
    // The pty's device (empty on a socket).
    const std::string& device() const { return device_; }

    std::string accepted();
    FakePlotterCounts counts();
    // Waits until the buffer is empty and nothing arrived for a moment, or
    // TIMEOUT passed; true when drained.
    bool wait_drained(std::chrono::milliseconds timeout);
    void stop();

private:
    struct Pending {
        std::chrono::steady_clock::time_point at;
        std::string bytes;
    };
    void read_line();
    void keep_time();
    bool accept_line();
    void take(const uint8_t* bytes, std::size_t n);
    void take_byte(uint8_t b);
    void store(uint8_t b);
    void store_run(const uint8_t* bytes, std::size_t n);
    void device_control(uint8_t letter);
    void drain(std::chrono::steady_clock::time_point now);
    void execute(uint8_t b);
    void answer(const std::string& text, bool is_ack = false);
    void pace();
    void flush_answers(std::chrono::steady_clock::time_point now);
    void hang_up();
    std::size_t free_space() const { return options_.buffer_size - level_; }

    FakePlotterOptions options_;
    std::string setting_, device_;
    int master_ = -1, keep_slave_ = -1, listen_ = -1, line_ = -1;
    std::thread reader_, clock_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;

    // Owned by the thread, read under the mutex.
    std::string accepted_;
    FakePlotterCounts counts_;
    std::size_t level_ = 0;
    std::string buffer_;     // ring of level_ bytes from head_
    std::size_t head_ = 0;
    double drain_credit_ = 0;
    std::chrono::steady_clock::time_point last_drain_, last_input_;
    std::string escape_;     // an ESC . sequence in arrival
    std::string executed_;   // the last bytes drained, for the output instructions
    bool xoff_sent_ = false;
    bool enq_waiting_ = false;
    uint8_t enq_char_ = 0;
    std::string ack_ = "\x06";
    std::size_t enq_block_ = 80;
    std::string esc_h_;      // parameters of an ESC.H in arrival
    bool in_esc_h_ = false;
    std::string out_now_;    // flow-control bytes, sent before answers
    std::deque<Pending> answers_;
};

}  // namespace tb::test
