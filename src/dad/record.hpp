// One DAD record as the reader delivers it and the writer takes it.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "dad/opcodes.hpp"

namespace tb::dad {

// Caller-owned and reused from record to record; reading one never allocates.
struct Record {
    int16_t opcode = 0;     // after the clip-hidden replacement (RecordReader::read)
    int16_t count = 0;      // arguments in args: evaluated (read) or |raw_count| items (read_raw)
    int16_t raw_count = 0;  // the count field as stored; negative: (mode, value) pairs
    int32_t text_length = 0;  // bytes in text; text[text_length] is always NUL
    uint64_t offset = 0;    // byte offset of the record in its source
    std::array<int32_t, kMaxItems> args{};
    std::array<char, kMaxTextBytes + 1> text{};

    std::span<const int32_t> arguments() const { return {args.data(), static_cast<size_t>(count)}; }
    std::string_view text_bytes() const { return {text.data(), static_cast<size_t>(text_length)}; }
};

// Argument i of a record as the interpreter reads it: 0 when the record has
// fewer arguments.
inline int32_t arg(const Record& r, int i) { return i >= 0 && i < r.count ? r.args[static_cast<size_t>(i)] : 0; }

// Number of text bytes stored after the items of a record, from its stored
// count and items alone: for a text record (opcode 2) its length L when L > 0,
// for a text argument (opcode 36) its byte count when > 0, 0 otherwise.
// A computed length (pair mode other than 0) stores no bytes. The result may
// exceed kMaxTextBytes; readers and writers refuse such a record.
int32_t stored_text_length(int16_t opcode, int16_t raw_count, const int32_t* items);

// Bytes the record occupies in a file: 4 + 4 x |raw_count| + stored text.
inline int64_t stored_size(int16_t raw_count, int32_t text_bytes) {
    int n = raw_count < 0 ? -static_cast<int>(raw_count) : raw_count;
    return 4 + 4 * static_cast<int64_t>(n) + text_bytes;
}

}  // namespace tb::dad
