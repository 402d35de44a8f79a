/*
 * Turns records into numbers and the numbers into lines of 72 characters, gathered in a buffer
 * that goes to a string or a stdio stream. encode_dad feeds put_record, which makes room once per
 * record and then calls emit for each value; put handles the line ends. The constructor writes the
 * header, and finish() must come last, because it fills the last line and empties the buffer. A
 * failed write is remembered in failed_ and reported by finish(), not by put_record.
 */
#include "aps/encoder.hpp"

#include <bit>
#include <cerrno>
#include <cstring>

#include "aps/code.hpp"
#include "dad/reader.hpp"

namespace tb::aps {

namespace {

constexpr char kDigit0 = static_cast<char>(kWrittenCode.base);
constexpr char kPositiveChar = static_cast<char>(kWrittenCode.base + kWrittenCode.positive);
constexpr char kNegativeChar = static_cast<char>(kWrittenCode.base + kWrittenCode.negative);
constexpr char kPadChar = static_cast<char>(kWrittenCode.base + kPadValue);

}  // namespace

Encoder::Encoder(std::string& out) : out_(&out) { start(); }

Encoder::Encoder(std::FILE* out) : file_(out) { start(); }

// The header: the characters of the values 0, 6, 64 and 65.
void Encoder::start() {
    buf_.reset(new char[kBufferSize]);
    p_ = buf_.get();
    const char header[] = {kDigit0, static_cast<char>(kDigit0 + kWrittenCode.bits), kPositiveChar, kNegativeChar};
    put(header, 4);
}

Encoder::~Encoder() = default;

// Puts up to 72 characters on the lines, ending each full line.
void Encoder::put(const char* s, int n) {
    int room = kLineLength - column_;
    if (n < room) {
        std::memcpy(p_, s, static_cast<size_t>(n));
        p_ += n;
        column_ += n;
        return;
    }
    std::memcpy(p_, s, static_cast<size_t>(room));
    p_ += room;
    *p_++ = kLineEnd[0];
    *p_++ = kLineEnd[1];
    n -= room;
    std::memcpy(p_, s + room, static_cast<size_t>(n));
    p_ += n;
    column_ = n;
}

void Encoder::put_value(int32_t value) {
    // A value needs at most 5 characters and a line end, or the 8 bytes that emit stores at once.
    if (kBufferSize - static_cast<size_t>(p_ - buf_.get()) < 16) flush();
    emit(value);
}

// Needs a magnitude below 2^24, as only four digits of 6 bits are formed.
void Encoder::emit(int32_t value) {
    const uint32_t m = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // The digits and the terminator gathered in one word, first character
    // in the low byte, and stored at once where the line has room for them.
    const int n = 2 + (m >= (1u << 6)) + (m >= (1u << 12)) + (m >= (1u << 18));
    const auto digit = [](uint32_t d) { return static_cast<uint64_t>(static_cast<unsigned char>(kDigit0 + (d & 63))); };
    const uint64_t all = digit(m >> 18) | digit(m >> 12) << 8 | digit(m >> 6) << 16 | digit(m) << 24 |
                         static_cast<uint64_t>(static_cast<unsigned char>(value < 0 ? kNegativeChar : kPositiveChar))
                             << 32;
    // For 70, the digits are 0, 0, 1 and 6; shifting by 8 * (5 - 3) = 16 bits drops the two zeros.
    const uint64_t word = all >> (8 * (5 - n));  // the leading zero digits dropped
    // A value that would just fill the line goes through put, which writes the line end. Here all
    // 8 bytes are stored but p_ moves by n, so the next write covers the surplus.
    if (column_ + n < kLineLength) {
        // The buffer always has room past the line for the whole word.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p_, &word, sizeof word);
        } else {
            for (int i = 0; i < n; ++i) p_[i] = static_cast<char>(word >> (8 * i));
        }
        p_ += n;
        column_ += n;
        return;
    }
    char d[8];
    for (int i = 0; i < n; ++i) d[i] = static_cast<char>(word >> (8 * i));
    put(d, n);
}

void Encoder::make_room() {
    // 400 items, 2002 text bytes, opcode and count make 2404 values of at most 5 characters, under
    // 12400 with line ends, so kRecordRoom lets emit run unchecked.
    if (kBufferSize - static_cast<size_t>(p_ - buf_.get()) < kRecordRoom) flush();
}

bool Encoder::flush() {
    size_t n = static_cast<size_t>(p_ - buf_.get());
    // After a failure the buffer is discarded, so that encoding can go on without running past its
    // end.
    if (n == 0 || failed_) {
        p_ = buf_.get();
        return !failed_;
    }
    if (file_) {
        if (std::fwrite(buf_.get(), 1, n, file_) != n) failed_ = true;
    } else {
        out_->append(buf_.get(), n);
    }
    flushed_ += n;
    p_ = buf_.get();
    return !failed_;
}

bool Encoder::put_record(const dad::Record& r, std::string& why) {
    // All items are checked before the first is written, so a refused record leaves no fragment in
    // the text.
    for (int i = 0; i < r.count; ++i) {
        if (!fits(r.args[i])) {
            why = "record at byte " + std::to_string(r.offset) + " (opcode " + std::to_string(r.opcode) + ", item " +
                  std::to_string(i + 1) + ") holds the value " + std::to_string(r.args[i]) +
                  ", whose magnitude of 2^24 or more does not fit the APS code";
            return false;
        }
    }
    make_room();
    emit(r.opcode);
    emit(r.raw_count);
    for (int i = 0; i < r.count; ++i) emit(r.args[i]);
    // The signed form keeps bytes from 128 up short: 0xE9 is written as -23, one digit instead of
    // two.
    for (int i = 0; i < r.text_length; ++i) emit(static_cast<signed char>(r.text[static_cast<size_t>(i)]));
    return true;
}

bool Encoder::finish(std::string& why) {
    // A repeated call must not pad again; it only retries the flush.
    if (!finished_) {
        finished_ = true;
        if (column_ > 0) {
            if (kBufferSize - static_cast<size_t>(p_ - buf_.get()) < kLineLength + 2) flush();
            char pad[kLineLength];
            std::memset(pad, kPadChar, sizeof pad);
            // Exactly fills the line, so put also ends it: at column 50, 22 padding characters
            // follow.
            put(pad, kLineLength - column_);
        }
    }
    // The stream is flushed too, so that a write error held back by stdio shows up here.
    if (!flush() || (file_ && std::fflush(file_) != 0)) {
        failed_ = true;
        why = std::string("write failed: ") + std::strerror(errno);
        return false;
    }
    return true;
}

EncodeResult encode_dad(dad::ByteSource& in, Encoder& e) {
    EncodeResult result;
    dad::RecordReader reader(in);
    dad::Record record;
    for (;;) {
        dad::ReadStatus s = reader.read_raw(record);
        if (s == dad::ReadStatus::end) break;
        if (s == dad::ReadStatus::error) {
            result.message = reader.error().message;
            return result;
        }
        if (!e.put_record(record, result.message)) return result;
        ++result.records;
        // Tested after writing, so the final page end is part of the text and whatever follows it
        // is left unread.
        if (dad::is_final_page_end(record)) break;
    }
    result.ok = true;
    return result;
}

}  // namespace tb::aps
