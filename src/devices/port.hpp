// The port layer of the plotter drivers: parallel ports, serial ports and an
// output file behind one set of operations.
//
// lpt1..lpt3 are what TB_LPT1..TB_LPT3 name (default the device files
// /dev/lp0../dev/lp2), com1/com2 what TB_COM1/TB_COM2 name (default the ttys
// /dev/ttyS0, /dev/ttyS1), port 5 a file in the current directory. A setting
// may also name a serial line with its settings, a network socket or a
// print server's queue (see destinations/destination.hpp); the port writes
// to it through its ByteSink. A plot to a queue that is not kept (Esc, a
// failure) is withdrawn: its job is cancelled and nothing prints.
//
// The output file is written as a replacement (see ReplacementFile): it
// takes the place of the previous file only at close_port, so a plot that
// is abandoned or fails leaves that file as it was. Files and printer
// devices are written in blocks of kBlockSize; the serial line in chunks of
// 256 bytes as the link takes them.
//
// A destination that cannot be reached is not reported by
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
#include <vector>

#include "devices/destinations/paced_sink.hpp"
#include "devices/plot_outputs.hpp"

namespace tb {

class ReplacementFile;
class ByteSink;

struct PortOptions {
    // One wait of read_port_byte (a test makes it short).
    std::chrono::milliseconds second{1000};
    // A serial line's pace in bytes a second; 0: from its settings (a test
    // runs a pty faster than any baud rate).
    double line_bytes_per_second = 0;
    // Told the size of every chunk the serial driver accepts.
    std::function<void(std::size_t)> on_serial_chunk;
    // Where the port records what it wrote; none outside the engine.
    PlotOutputs* outputs = nullptr;
    // Asked while the port waits on the plotter: true (Esc pressed) gives up.
    std::function<bool()> stop_requested;
    // The MIME type of the document a driver writes (a print server's queue
    // is told it); empty: a plotter language, sent raw.
    std::string document_format;
};

// What a port index stands for (its setting, from the environment), or ""
// for port 5 and invalid ports.
std::string port_device_path(int port);
// The setting's name: "TB_LPT1".."TB_LPT3", "TB_COM1", "TB_COM2", else "".
const char* port_setting_name(int port);

class OutputPort {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    explicit OutputPort(int port, PortOptions options = {});
    ~OutputPort();  // abandons what is still open
    OutputPort(const OutputPort&) = delete;
    OutputPort& operator=(const OutputPort&) = delete;

    // 0 or -1. FILE_NAME is the driver's output file, used only for port 5
    // (it replaces the file of that name at close_port). -1 also for a port
    // index outside 0..5.
    int open_port(const std::string& file_name);
    // 0, or -1 when the bytes (or an earlier block) could not be written.
    int write_port(const void* bytes, std::size_t count);
    // A byte 0..255 from a destination that answers, or -1 after SECONDS
    // one-second waits without one; other ports give -1 at once. Pending
    // output is sent first.
    int read_port_byte(int seconds);
    // The destination answers queries (a serial line or a socket).
    bool answers() const;
    // How output is paced from now on (the driver has set the plotter up
    // for it). Only a destination that answers is paced by answers.
    void set_handshake(const HandshakeSettings& handshake);
    // Sends what is buffered now (before the program waits for the operator).
    // 0, or -1 as write_port.
    int flush_port();
    // The normal end: sends what is buffered, lets the serial transmitter
    // finish, and puts the output file (and those of next_file) in place,
    // unless the plot's outputs say they are not to be kept. 0, or -1 when
    // the last bytes could not be written or the file not put in place (then
    // nothing replaced). Safe to call when closed.
    int close_port();
    // The end after a failure: output files are dropped, devices closed.
    void abandon_port();
    // Port 5: the current file is finished (put in place with the others at
    // close_port) and FILE_NAME opened as the next. Other ports go on as
    // they are. 0 or -1 as open_port.
    int next_file(const std::string& file_name);

    int port() const { return port_; }
    // The device or file last opened, and why it failed (for diagnostics).
    const std::string& target() const { return target_; }
    // How messages name the destination: "TB_COM1 socket://..." for a setting's form, else the path.
    const std::string& label() const { return label_; }
    const std::string& error() const { return error_; }
    // The device named by the port could not be opened (its writes fail).
    bool device_missing() const { return device_missing_; }
    // error() names the setting and its text ("TB_COM1 serial:...: why").
    bool names_destination() const { return names_destination_; }
    PlotOutputs* outputs() const { return options_.outputs; }

private:
    struct Finished {
        std::unique_ptr<ReplacementFile> file;
        WrittenOutput what;
    };
    int open_destination();
    int flush_block();
    int write_fd(const uint8_t* p, std::size_t n);
    void sink_failed();
    void count_sent(std::size_t n);
    WrittenOutput current_output() const;
    bool keeping() const;

    int port_;
    PortOptions options_;
    std::unique_ptr<ByteSink> sink_;  // ports 0..4
    std::unique_ptr<ReplacementFile> file_;
    std::vector<Finished> finished_;  // earlier files of next_file
    bool opened_ = false;
    bool failed_ = false;
    bool device_missing_ = false;
    bool names_destination_ = false;
    std::vector<uint8_t> block_;
    uint64_t bytes_ = 0;
    int pages_at_open_ = 0;
    std::string target_;
    std::string label_;  // how messages name the destination
    std::string queue_;  // a print server's queue, and the job it took
    int job_ = 0;
    std::string error_;
};

}  // namespace tb
