#include "dad/byte_source.hpp"

#include "common/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tb::dad {

bool MemorySource::seek(uint64_t offset) {
    if (offset > len_) return false;
    pos_ = static_cast<size_t>(offset);
    return true;
}

FileSource::FileSource() : buffer_(kBufferSize) { window_ = buffer_.data(); }

FileSource::FileSource(int fd) : FileSource() { attach(fd, false); }

FileSource::~FileSource() { close(); }

void FileSource::attach(int fd, bool owned) {
    fd_ = fd;
    owned_ = owned;
    pos_ = len_ = 0;
    io_error_.clear();
    // A descriptor that cannot be positioned, such as a pipe, gives -1, and offsets then count
    // from 0.
    off_t at = fd >= 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
    window_start_ = at > 0 ? static_cast<uint64_t>(at) : 0;
}

bool FileSource::open(const std::string& path) {
    close();
    // A directory or FIFO is refused as a file that cannot be opened, not
    // read as a damaged one or waited on.
    std::string why;
    const int fd = open_regular_file(path, &why);
    if (fd < 0) {
        io_error_ = path + ": " + why;
        return false;
    }
    attach(fd, true);
    return true;
}

void FileSource::close() {
    if (fd_ >= 0 && owned_) ::close(fd_);
    fd_ = -1;
    owned_ = false;
    pos_ = len_ = 0;
    window_start_ = 0;
}

bool FileSource::seek(uint64_t offset) {
    // The window's end is included: with a start of 1000 and 500 bytes, offset 1500 needs no
    // system call and the next ensure reads on.
    if (offset >= window_start_ && offset <= window_start_ + len_) {
        pos_ = static_cast<size_t>(offset - window_start_);
        return true;
    }
    // lseek itself accepts offsets past the end, so the size is checked first.
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || offset > static_cast<uint64_t>(st.st_size)) return false;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    window_start_ = offset;
    pos_ = len_ = 0;
    return true;
}

size_t FileSource::refill(size_t n) {
    // Keep the unread bytes, moved to the front, and read behind them.
    size_t have = len_ - pos_;
    // With pos_ 60000 and len_ 65536, 5536 bytes move to the front and window_start_ grows by
    // 60000, leaving tell() unchanged.
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, have);
        window_start_ += pos_;
        pos_ = 0;
        len_ = have;
    }
    while (fd_ >= 0 && len_ < n && len_ < buffer_.size()) {
        ssize_t got = ::read(fd_, buffer_.data() + len_, buffer_.size() - len_);
        if (got < 0) {
            if (errno == EINTR) continue;
            io_error_ = std::strerror(errno);
            break;
        }
        if (got == 0) break;
        len_ += static_cast<size_t>(got);
    }
    return len_;
}

}  // namespace tb::dad
