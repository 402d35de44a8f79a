// The APS encoder: DAD records as lines of 72 characters in the code that
// bin2aps writes, each line ended by CR LF.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "dad/byte_source.hpp"
#include "dad/record.hpp"

namespace tb::aps {

class Encoder {
public:
    // Appends the text to the caller's string.
    explicit Encoder(std::string& out);
    // Writes the text through an open stdio stream that the caller closes.
    explicit Encoder(std::FILE* out);
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder();

    // True when every value of the record fits four digits: opcode and
    // count always do, text bytes too; items need a magnitude below 2^24.
    static bool fits(int32_t value) { return value >= -kLimit && value <= kLimit; }

    // Writes one record as RecordReader::read_raw gives it: opcode, stored
    // count, the |count| items, then one value per stored text byte (as a
    // signed 8-bit number). A record with an item that does not fit is
    // refused before anything of it is written: false, with a message that
    // names the record's byte offset and the value in why.
    bool put_record(const dad::Record& record, std::string& why);

    // One value; the caller has checked fits(value).
    void put_value(int32_t value);

    // Fills the last line with "z" (nothing when it is empty), ends it and
    // flushes. False with why when writing to the stream failed; the
    // encoder takes no more values afterwards.
    bool finish(std::string& why);

    // Characters produced so far, line ends included.
    uint64_t chars_written() const { return flushed_ + static_cast<uint64_t>(p_ - buf_.get()); }

private:
    static constexpr int32_t kLimit = (1 << 24) - 1;
    static constexpr size_t kBufferSize = 256 * 1024;
    static constexpr size_t kRecordRoom = 24 * 1024;  // the largest record's text, with line ends

    void start();
    void emit(int32_t value);  // with room already made
    void put(const char* s, int n);
    void make_room();
    bool flush();

    std::string* out_ = nullptr;
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buf_;
    char* p_ = nullptr;
    int column_ = 0;  // characters on the current line
    uint64_t flushed_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};

struct EncodeResult {
    bool ok = false;
    uint64_t records = 0;  // records written
    std::string message;   // why it stopped when !ok, naming the byte offset
};

// Reads DAD records as stored from in and writes them to e, up to and
// including the final page end (29 with argument 1) or to the end of the
// data. A record that the reader refuses (cut short, over its limits) or
// that holds a value outside the code stops the conversion. The caller
// finishes the encoder.
EncodeResult encode_dad(dad::ByteSource& in, Encoder& e);

}  // namespace tb::aps
