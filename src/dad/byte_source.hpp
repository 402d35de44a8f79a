// Where the record reader takes its bytes from: a buffered file or a block of
// memory (the library's subroutine memory). The reader works on a window of
// contiguous bytes and calls the virtual refill only when the window runs out,
// never per byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tb::dad {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Byte offset of the next byte to be read.
    uint64_t tell() const { return window_start_ + pos_; }

    // Moves to a byte offset (at most the end of the data). False when the
    // offset lies beyond the end or the file cannot be positioned; the
    // position is then unchanged.
    virtual bool seek(uint64_t offset) = 0;

    // Makes n contiguous bytes available at data(). False when fewer remain
    // (end of data, or a read error: see io_error()); available() tells how many.
    bool ensure(size_t n) { return len_ - pos_ >= n || refill(n) >= n; }
    size_t available() const { return len_ - pos_; }
    const unsigned char* data() const { return window_ + pos_; }
    void skip(size_t n) { pos_ += n; }  // n <= available()

    // Set when the last refill failed for a reason other than the end of data.
    const std::string& io_error() const { return io_error_; }

protected:
    // Brings at least n bytes into the window if the data has them and
    // returns the number now available.
    virtual size_t refill(size_t n) = 0;

    const unsigned char* window_ = nullptr;
    size_t pos_ = 0;               // read position within the window
    size_t len_ = 0;               // valid bytes in the window
    uint64_t window_start_ = 0;    // offset of window_[0] in the data
    std::string io_error_;
};

// Reads from memory the caller keeps alive and unchanged while reading.
class MemorySource final : public ByteSource {
public:
    MemorySource() = default;
    explicit MemorySource(std::span<const unsigned char> bytes) { reset(bytes); }
    explicit MemorySource(std::string_view bytes)
        : MemorySource(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {}

    // Reads the given bytes from their start.
    void reset(std::span<const unsigned char> bytes) {
        window_ = bytes.data();
        len_ = bytes.size();
        pos_ = 0;
    }
    size_t size() const { return len_; }

    bool seek(uint64_t offset) override;

private:
    size_t refill(size_t) override { return len_ - pos_; }
};

// Reads a file through its own buffer with POSIX read and lseek.
class FileSource final : public ByteSource {
public:
    static constexpr size_t kBufferSize = 64 * 1024;  // far above the largest record

    FileSource();
    // Reads an open descriptor from its current offset; the caller keeps it
    // open and closes it.
    explicit FileSource(int fd);
    ~FileSource() override;

    // Opens a file for reading (closing any file this source opened before).
    // False with io_error() set when it cannot be opened.
    bool open(const std::string& path);
    void close();
    bool is_open() const { return fd_ >= 0; }

    bool seek(uint64_t offset) override;

private:
    size_t refill(size_t n) override;
    void attach(int fd, bool owned);

    int fd_ = -1;
    bool owned_ = false;
    std::vector<unsigned char> buffer_;
};

}  // namespace tb::dad
