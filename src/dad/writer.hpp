// The record writer: encodes records in the stored layout into a string or a
// stdio file, refusing any record that a reader could not take back.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "common/le.hpp"
#include "dad/record.hpp"

namespace tb::dad {

// The stored size of a record of N items and TEXT_BYTES text bytes.
constexpr std::size_t encoded_size(std::size_t items, std::size_t text_bytes) { return 4 + 4 * items + text_bytes; }

// Encodes a record known to be valid at AT (encoded_size() bytes of room)
// and returns the end of what it wrote. No checks: encode_record() checks.
inline unsigned char* encode_valid_record(unsigned char* at, int16_t opcode, int16_t count,
                                          std::span<const int32_t> items, std::string_view text = {}) {
    put_le16(at, opcode);
    put_le16(at + 2, count);
    at += 4;
    for (int32_t v : items) {
        put_le32(at, v);
        at += 4;
    }
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Appends one record: opcode, count, |count| items, then the text bytes,
// which must be exactly stored_text_length() bytes (the L bytes of a text
// record with L > 0, including its NUL; the bytes of a text argument).
// Returns false, leaving out unchanged and a reason in *error if given, when
// |count| exceeds kMaxItems, items.size() differs from |count|, or the text
// does not match the stored length or exceeds kMaxTextBytes.
bool encode_record(std::string& out, int16_t opcode, int16_t count, std::span<const int32_t> items,
                   std::string_view text, std::string* error = nullptr);

class RecordWriter {
public:
    // Appends to the caller's string.
    explicit RecordWriter(std::string& out) : out_(&out) {}
    // Writes through an open stdio stream that the caller closes.
    explicit RecordWriter(std::FILE* file) : file_(file) {}

    // A record as RecordReader::read_raw delivers it (raw_count, the stored
    // items, the stored text). A record whose computed arguments were
    // evaluated is refused: its stored items are gone.
    bool write(const Record& record);

    // A record with count = items.size() (arguments used as they stand).
    bool write(int16_t opcode, std::span<const int32_t> items, std::string_view text = {});
    bool write(int16_t opcode, std::initializer_list<int32_t> items, std::string_view text = {}) {
        return write(opcode, std::span<const int32_t>(items.begin(), items.size()), text);
    }

    // A record of computed arguments: count = -pairs.size(), items given as
    // mode, value, mode, value, ...
    bool write_computed(int16_t opcode, std::span<const int32_t> pairs, std::string_view text = {});

    // A text record (2) at (x, y): L = text.size() + 1, the text and a NUL.
    bool write_text(int32_t x, int32_t y, std::string_view text);

    // Bytes written so far by this writer.
    uint64_t bytes_written() const { return written_; }
    // Why the last write failed.
    const std::string& error() const { return error_; }

private:
    bool emit(int16_t opcode, int16_t count, std::span<const int32_t> items, std::string_view text);

    std::string* out_ = nullptr;
    std::FILE* file_ = nullptr;
    std::string scratch_;       // the encoded record on its way to file_
    std::string text_scratch_;  // write_text's bytes with their NUL
    std::string error_;
    uint64_t written_ = 0;
};

}  // namespace tb::dad
