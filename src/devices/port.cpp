/*
 * Gathers bytes for a printer or a file into blocks, hands serial bytes straight on, and settles
 * output files only at the end. open_port chooses the target and resets the counters; write_port
 * fills block_, which flush_block sends through write_fd. A failed write sets failed_, and further
 * writes and flushes then return -1 until the next open_port. next_file parks a finished file in
 * finished_; close_port commits or abandons the parked files, and abandon_port drops them.
 */
#include "devices/port.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/plotter_codes.hpp"
#include "common/replacement_file.hpp"
#include "devices/serial_port.hpp"

namespace tb {

namespace {

std::string env_or(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset, so the default device is used.
    return v && *v ? std::string(v) : std::string(fallback);
}

std::string failure(const std::string& target, int err) { return target + ": " + std::strerror(err); }

}  // namespace

std::string port_device_path(int port) {
    switch (port) {
    case 0: return env_or("TB_LPT1", "/dev/lp0");
    case 1: return env_or("TB_LPT2", "/dev/lp1");
    case 2: return env_or("TB_LPT3", "/dev/lp2");
    case 3: return env_or("TB_COM1", "/dev/ttyS0");
    case 4: return env_or("TB_COM2", "/dev/ttyS1");
    default: return {};
    }
}

OutputPort::OutputPort(int port, PortOptions options) : port_(port), options_(std::move(options)) {}

OutputPort::~OutputPort() { abandon_port(); }

bool OutputPort::keeping() const { return !options_.outputs || options_.outputs->keep; }

// Reached from write_fd for files and printers and from the chunk callback for serial lines, so
// bytes_ holds what was accepted, not what is still buffered.
void OutputPort::count_sent(std::size_t n) {
    bytes_ += n;
    if (PlotOutputs* out = options_.outputs) {
        out->bytes_sent += n;
        if (out->on_block) out->on_block();
    }
}

WrittenOutput OutputPort::current_output() const {
    WrittenOutput w;
    w.path = target_;
    w.bytes = bytes_;
    // pages_ended runs on for the whole plot, so the count at opening is taken off: opened at 3
    // and now at 5 gives 2 pages.
    w.pages = options_.outputs ? options_.outputs->pages_ended - pages_at_open_ : 0;
    w.device = !file_;
    return w;
}

int OutputPort::open_port(const std::string& file_name) {
    // Opening again drops an output that is still open; it is not put in place.
    abandon_port();
    error_.clear();
    failed_ = false;
    device_missing_ = false;
    bytes_ = 0;
    pages_at_open_ = options_.outputs ? options_.outputs->pages_ended : 0;
    if (is_parallel_port(port_)) {
        target_ = port_device_path(port_);
        // No O_CREAT: a missing printer device must not become a plain file.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_APPEND | O_CLOEXEC);
        if (fd_ < 0) error_ = failure(target_, errno);
        device_missing_ = fd_ < 0;
        if (options_.outputs) options_.outputs->sending_to_device = true;
        opened_ = true;
        return 0;
    }
    if (is_serial_port(port_)) {
        target_ = port_device_path(port_);
        // Capturing this is sound because the port cannot be copied or moved and owns the
        // SerialPort that holds the callback.
        auto on_chunk = [this](std::size_t n) {
            if (options_.on_serial_chunk) options_.on_serial_chunk(n);
            count_sent(n);
        };
        serial_ = std::make_unique<SerialPort>(target_, options_.second, on_chunk);
        if (!serial_->open()) error_ = serial_->error();
        device_missing_ = !serial_->is_open();
        if (options_.outputs) options_.outputs->sending_to_device = true;
        opened_ = true;
        return 0;
    }
    if (port_ == static_cast<int>(Port::File)) {
        target_ = file_name;
        file_ = std::make_unique<ReplacementFile>();
        if (!file_->create(file_name, kept_file_mode(file_name))) {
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
    // Taken after the flush, so the byte count is complete, and before file_ is moved away, since
    // current_output calls an output without file_ a device.
    WrittenOutput what = current_output();
    finished_.push_back({std::move(file_), std::move(what)});
    opened_ = false;
    std::vector<Finished> earlier = std::move(finished_);
    const int r = open_port(file_name);  // abandons nothing: the earlier files were moved aside
    // Restored even when the open failed, so close_port can still settle the earlier files.
    finished_ = std::move(earlier);
    return r;
}

int OutputPort::write_fd(const uint8_t* p, std::size_t n) {
    const int fd = file_ ? file_->fd() : fd_;
    // A write may take only part of the bytes: if 4096 of 65536 are accepted, the loop goes on
    // with the other 61440. A result of 0 is treated as an I/O error, which keeps the loop from
    // spinning.
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (w <= 0) {
            error_ = failure(target_, w < 0 ? errno : EIO);
            failed_ = true;
            return -1;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        count_sent(static_cast<std::size_t>(w));
    }
    return 0;
}

int OutputPort::flush_block() {
    // An empty block still reports an earlier failure, so close_port cannot commit a file with a
    // block lost.
    if (block_.empty()) return failed_ ? -1 : 0;
    const int r = failed_ ? -1 : write_fd(block_.data(), block_.size());
    if (r == 0 && file_) file_->written(block_.size());
    block_.clear();
    return r;
}

int OutputPort::write_port(const void* bytes, std::size_t count) {
    if (!opened_ || failed_) return -1;
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (serial_) {
        if (!serial_->is_open()) return -1;
        if (serial_->write(p, count) != 0) {
            error_ = serial_->error();
            failed_ = true;
            return -1;
        }
        return 0;
    }
    if (!file_ && fd_ < 0) return -1;
    if (block_.capacity() < kBlockSize) block_.reserve(kBlockSize);
    // A first call with 70000 bytes sends one full block of 65536 and leaves 4464 buffered, as
    // bytes_ is no longer 0 after the loop.
    while (count > 0) {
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
    // Nothing waits in block_ for a serial port, because write_port passes those bytes directly to
    // serial_.
    if (!serial_ || !serial_->is_open()) return -1;
    return serial_->read_byte(seconds);
}

int OutputPort::close_port() {
    // After a failed next_file the port is not open, yet finished_ may hold files that need
    // settling.
    if (!opened_ && finished_.empty()) return 0;
    int r = flush_block();
    // The descriptor is closed even when the flush failed; r is tested last so that the first
    // error text is kept.
    if (fd_ >= 0 && ::close(fd_) != 0 && r == 0) {
        error_ = failure(target_, errno);
        r = -1;
    }
    fd_ = -1;
    if (serial_) {
        serial_->close();
        serial_.reset();
    }
    if (file_) {
        WrittenOutput what = current_output();
        finished_.push_back({std::move(file_), std::move(what)});
    }
    else if (opened_ && options_.outputs) options_.outputs->written.push_back(current_output());
    opened_ = false;

    // Files dropped because keep is false do not count as an error: r stays 0 and they are
    // recorded with kept false.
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
            // The close is checked too, since a file system may report a delayed write error only
            // there.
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
    // Buffered bytes are discarded, not sent, and nothing is added to the written list. error_ and
    // target_ stay readable, and a second call finds nothing left to do.
    block_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (serial_) {
        serial_->close();
        serial_.reset();
    }
    if (file_) file_->abandon();
    file_.reset();
    for (Finished& f : finished_) f.file->abandon();
    finished_.clear();
    opened_ = false;
}

}  // namespace tb
