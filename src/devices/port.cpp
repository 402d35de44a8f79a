/*
 * Carries a driver's output to a device, a print queue or a replacement file. open_port sets up
 * either a sink or a file; write_port gathers bytes into blocks, unless the sink wants them at
 * once, and flush_block passes them to write_fd. A failed write sets failed_, which refuses
 * further output until the next open_port. close_port settles what was written and records it in
 * the shared PlotOutputs, while abandon_port drops it without a record.
 */
#include "devices/port.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "common/plotter_codes.hpp"
#include "common/replacement_file.hpp"
#include "common/write_all.hpp"
#include "devices/destinations/cups_sink.hpp"
#include "devices/destinations/destination.hpp"

namespace tb {

namespace {

std::string env_or(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // A variable set to an empty text counts as unset.
    return v && *v ? std::string(v) : std::string(fallback);
}

std::string failure(const std::string& target, int err) { return target + ": " + std::strerror(err); }

}  // namespace

const char* port_setting_name(int port) {
    static constexpr const char* kNames[] = {"TB_LPT1", "TB_LPT2", "TB_LPT3", "TB_COM1", "TB_COM2"};
    return port >= 0 && port < 5 ? kNames[port] : "";
}

std::string port_device_path(int port) {
    static constexpr const char* kDefaults[] = {"/dev/lp0", "/dev/lp1", "/dev/lp2", "/dev/ttyS0", "/dev/ttyS1"};
    if (port < 0 || port >= 5) return {};
    return env_or(port_setting_name(port), kDefaults[port]);
}

OutputPort::OutputPort(int port, PortOptions options) : port_(port), options_(std::move(options)) {}

// Defined here, where ByteSink and ReplacementFile are complete types, as the unique_ptr members
// need to delete them. An output file not closed by close_port is dropped.
OutputPort::~OutputPort() { abandon_port(); }

bool OutputPort::keeping() const { return !options_.outputs || options_.outputs->keep; }

// Reached from a sink's on_sent hook or from the file write in write_fd, so bytes_ holds what was
// accepted, not what is still in block_.
void OutputPort::count_sent(std::size_t n) {
    bytes_ += n;
    if (PlotOutputs* out = options_.outputs) {
        out->bytes_sent += n;
        if (out->on_block) out->on_block();
    }
}

WrittenOutput OutputPort::current_output() const {
    WrittenOutput w;
    w.path = queue_.empty() ? target_ : queue_;
    w.job = job_;
    w.bytes = bytes_;
    // pages_ended runs over the whole plot: opened at 2 and now at 5, this output has 3 pages.
    w.pages = options_.outputs ? options_.outputs->pages_ended - pages_at_open_ : 0;
    w.device = !file_;
    return w;
}

// Ports 0..4: the destination the setting names. One that cannot be reached
// (or a setting that is refused) makes every write fail, so the driver shows
// its output error box at its first output.
int OutputPort::open_destination() {
    target_ = port_device_path(port_);
    ParsedDestination parsed = parse_destination(target_, is_serial_port(port_));
    parsed.destination.line.bytes_per_second = options_.line_bytes_per_second;
    names_destination_ = parsed.destination.named;
    label_ = names_destination_ ? std::string(port_setting_name(port_)) + " " + target_ : target_;
    if (options_.outputs) options_.outputs->sending_to_device = true;
    // Set before anything can fail: a port with no sink still counts as open, and write_port then
    // returns -1 for want of one.
    opened_ = true;
    if (!parsed.error.empty()) {
        error_ = label_ + ": " + parsed.error;
        device_missing_ = true;
        return 0;
    }
    SinkHooks hooks;
    const DestinationKind kind = parsed.destination.kind;
    const bool line = kind == DestinationKind::Serial || kind == DestinationKind::Socket;
    // The hooks keep a pointer to this port, which works because the port owns the sink and cannot
    // be copied.
    hooks.on_sent = [this, line](std::size_t n) {
        if (line && options_.on_serial_chunk) options_.on_serial_chunk(n);
        count_sent(n);
    };
    hooks.stop_requested = options_.stop_requested;
    hooks.trace = [this](const std::string& text) {
        if (options_.outputs && options_.outputs->trace) options_.outputs->trace(text);
    };
    Destination destination = parsed.destination;
    if (kind == DestinationKind::Cups) {
        queue_ = destination.cups.queue;
        destination.job_title = options_.outputs && !options_.outputs->job_title.empty()
                                    ? options_.outputs->job_title
                                    : std::string("tb-plot");
        if (!options_.document_format.empty()) destination.document_format = options_.document_format;
    }
    sink_ = make_sink(destination, hooks, options_.second);
    if (!sink_->open()) {
        error_ = label_ + ": " + sink_->error();
        device_missing_ = true;
        sink_.reset();
    }
    return 0;
}

void OutputPort::sink_failed() {
    error_ = label_ + ": " + sink_->error();
    failed_ = true;
}

bool OutputPort::answers() const { return sink_ && sink_->answers(); }

void OutputPort::set_handshake(const HandshakeSettings& handshake) {
    // The cast gives null when there is no sink or it is not a paced one, and the call then does
    // nothing.
    if (auto* paced = dynamic_cast<PacedSink*>(sink_.get())) paced->set_handshake(handshake);
}

int OutputPort::open_port(const std::string& file_name) {
    // Whatever is still open, and any finished files waiting for close_port, are dropped here; a
    // caller that wants them must close first.
    abandon_port();
    error_.clear();
    failed_ = false;
    device_missing_ = false;
    bytes_ = 0;
    pages_at_open_ = options_.outputs ? options_.outputs->pages_ended : 0;
    names_destination_ = false;
    queue_.clear();
    job_ = 0;
    if (is_parallel_port(port_) || is_serial_port(port_)) return open_destination();
    if (port_ == static_cast<int>(Port::File)) {
        target_ = file_name;
        file_ = std::make_unique<ReplacementFile>();
        if (!file_->create(file_name, kept_file_mode(file_name))) {
            // errno is read before the reset, whose clean-up could change it.
            error_ = failure(file_name, errno);
            file_.reset();
            return -1;
        }
        opened_ = true;
        return 0;
    }
    target_.clear();
    error_ = "no output port";
    return -1;
}

int OutputPort::next_file(const std::string& file_name) {
    if (!file_) return 0;
    if (flush_block() != 0) return -1;
    // Taken before file_ is moved away, since current_output tells a file from a device by that
    // pointer.
    WrittenOutput what = current_output();
    finished_.push_back({std::move(file_), std::move(what)});
    opened_ = false;
    std::vector<Finished> earlier = std::move(finished_);
    const int r = open_port(file_name);  // abandons nothing: the earlier files were moved aside
    // Put back even when the new file did not open, so that close_port still settles the earlier
    // ones.
    finished_ = std::move(earlier);
    return r;
}

int OutputPort::write_fd(const uint8_t* p, std::size_t n) {
    if (sink_) {
        // The sink's bytes are counted by its on_sent hook, so nothing is counted here.
        if (sink_->write(p, n) == 0) return 0;
        sink_failed();
        return -1;
    }
    const int err = write_all_counted(file_->fd(), p, n, [this](std::size_t w) { count_sent(w); });
    if (err == 0) return 0;
    error_ = failure(target_, err);
    failed_ = true;
    return -1;
}

int OutputPort::flush_block() {
    if (block_.empty()) return failed_ ? -1 : 0;
    const int r = failed_ ? -1 : write_fd(block_.data(), block_.size());
    if (r == 0 && file_) file_->written(block_.size());
    // Cleared after a failure too, so the same bytes are not sent twice.
    block_.clear();
    return r;
}

int OutputPort::write_port(const void* bytes, std::size_t count) {
    if (!opened_ || failed_) return -1;
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (!file_ && !sink_) return -1;
    // A line takes its bytes as they come: the plotter paces them.
    if (sink_ && !sink_->wants_blocks()) return write_fd(p, count);
    if (block_.capacity() < kBlockSize) block_.reserve(kBlockSize);
    while (count > 0) {
        // With 65000 bytes held and 1000 coming, 536 fill the block of 65536, which is sent, and
        // 464 start the next.
        const std::size_t n = std::min(count, kBlockSize - block_.size());
        block_.insert(block_.end(), p, p + n);
        p += n;
        count -= n;
        if (block_.size() == kBlockSize && flush_block() != 0) return -1;
    }
    // The first bytes go out at once: a device that is not there, or a full
    // disk, is reported at the first output, not a block later.
    if (bytes_ == 0) return flush_block();
    return 0;
}

int OutputPort::flush_port() {
    if (!opened_) return -1;
    return flush_block();
}

int OutputPort::read_port_byte(int seconds) {
    if (!sink_ || !sink_->answers() || failed_) return -1;
    // A query still in the block would never reach the plotter, and the wait for its answer would
    // be in vain.
    if (flush_block() != 0) return -1;
    // The wait is the number of seconds times options_.second, 5000 ms for 5 at the default; a
    // negative number waits as 0.
    const int b = sink_->read_byte(options_.second * std::max(seconds, 0));
    // A line that failed while waiting (hung up, Esc) fails its writes too.
    if (b < 0 && !sink_->error().empty()) sink_failed();
    return b;
}

int OutputPort::close_port() {
    // A second call ends here. After a failed next_file the port is not open, but its finished
    // files still have to be settled.
    if (!opened_ && finished_.empty()) return 0;
    // This must come before the sink is closed or a file put in place, since the last bytes are
    // still in the block.
    int r = flush_block();
    // A plot that is not kept is withdrawn where that is still possible.
    const bool withdrawn = sink_ && sink_->withdrawable() && !keeping();
    if (sink_) {
        // A sink that cannot be withdrawn is closed in the normal way even if the plot is not
        // kept.
        if (withdrawn || r != 0) {
            sink_->abandon();
        } else if (sink_->close() != 0) {
            sink_failed();
            r = -1;
        }
        // The job number is fetched while the sink still exists; current_output puts it in the
        // record below.
        if (const auto* cups = dynamic_cast<const CupsSink*>(sink_.get())) job_ = cups->job_id();
        sink_.reset();
    }
    if (file_) {
        WrittenOutput what = current_output();
        // The current file joins those of next_file as the last, so the loop below treats them
        // alike, in the order they were opened.
        finished_.push_back({std::move(file_), std::move(what)});
    } else if (opened_ && options_.outputs) {
        WrittenOutput what = current_output();
        what.kept = !withdrawn;
        options_.outputs->written.push_back(std::move(what));
    }
    opened_ = false;

    const bool keep = keeping();
    std::vector<Finished> files = std::move(finished_);
    finished_.clear();
    for (Finished& f : files) {
        // One file that cannot be put in place keeps the rest from it too.
        f.what.kept = keep && r == 0;
        if (!f.what.kept) {
            f.file->abandon();
        } else {
            const int fd = f.file->commit();
            if (fd < 0 || ::close(fd) != 0) {
                error_ = failure(f.what.path, errno);
                f.what.kept = false;
                r = -1;
            }
        }
        if (options_.outputs) options_.outputs->written.push_back(f.what);
    }
    return r;
}

void OutputPort::abandon_port() {
    // Buffered bytes are discarded, not sent. Every pointer and list is emptied as well, so a
    // repeated call, such as the destructor's after close_port, finds nothing to do.
    block_.clear();
    if (sink_) sink_->abandon();
    sink_.reset();
    if (file_) file_->abandon();
    file_.reset();
    for (Finished& f : finished_) f.file->abandon();
    finished_.clear();
    opened_ = false;
}

}  // namespace tb
