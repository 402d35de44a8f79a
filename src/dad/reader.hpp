// The record reader: one record at a time from a byte source, with computed
// arguments evaluated and text-table texts looked up through a context that
// the library machine provides.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "dad/byte_source.hpp"
#include "dad/record.hpp"

namespace tb::dad {

// What the library machine contributes to reading a record.
class RecordContext {
public:
    virtual ~RecordContext() = default;
    // Evaluates one (mode, value) pair of a computed argument into result.
    // Returns false with a message in error when it cannot be evaluated.
    virtual bool evaluate(int32_t mode, int32_t value, int32_t& result, std::string& error) = 0;
    // The text of text table entry `index` (a text record with length L <= 0
    // draws entry -L). The view must stay valid until the reader returns and
    // hold at most kMaxTextBytes bytes. False with a message when there is no
    // such entry.
    virtual bool text_entry(int32_t index, std::string_view& text, std::string& error) = 0;
};

enum class ReadStatus : uint8_t {
    record,  // a record was read into the caller's Record
    end,     // no more data, exactly at a record boundary
    error,   // see RecordReader::error(); the position is undefined afterwards
};

enum class FindStatus : uint8_t {
    found,      // the record was read and the source is back at its start
    not_found,  // the final page end (or the end of data) came first
    error,
};

struct ReadError {
    uint64_t offset = 0;  // where the failing record starts
    std::string message;  // names the offset too, ready for the user
};

class RecordReader {
public:
    explicit RecordReader(ByteSource& source, RecordContext* context = nullptr)
        : source_(&source), context_(context) {}

    // The library machine switches between the plot file and its memory.
    void set_source(ByteSource& source) { source_ = &source; }
    ByteSource& source() const { return *source_; }

    // Without a context, computed arguments of modes 0, 3 and 6 give their
    // value (no subroutine runs, so both origins are 0); every other mode is
    // an error, and so is a text record that needs the text table.
    void set_context(RecordContext* context) { context_ = context; }

    // While clipping hides everything, primitives (opcode <= 10) come back as
    // kSpoolHeader so that the interpreter skips them.
    void set_clip_hidden(bool hidden) { clip_hidden_ = hidden; }
    bool clip_hidden() const { return clip_hidden_; }

    // Reads one record for the interpreter: arguments evaluated (count is
    // the evaluated count), the text of opcode 2 read or looked up, the text
    // of opcode 36 read, the clip-hidden replacement applied.
    ReadStatus read(Record& record);

    // Reads one record as stored: count = |raw_count| items in args, the
    // stored text bytes, nothing evaluated or replaced. For tools, converters
    // and the library loader.
    ReadStatus read_raw(Record& record);

    // Reads forward to the next record with this opcode, reads it as read()
    // does (without the clip-hidden replacement) and leaves the source at its
    // start, so that the next read returns it again. not_found when a final
    // page end (29 with argument 1) or the end of data comes first; the source
    // is then just after that page end (or at the end).
    FindStatus find(int16_t opcode, Record& record);

    const ReadError& error() const { return error_; }

private:
    ReadStatus read_stored(Record& record);
    ReadStatus evaluate(Record& record);
    ReadStatus resolve_text(Record& record, int32_t stored, bool hidden);
    ReadStatus read_record(Record& record, bool clip);
    ReadStatus fail(const Record& record, std::string what);
    ReadStatus truncated(const Record& record, const char* part, size_t needed);

    ByteSource* source_;
    RecordContext* context_;
    bool clip_hidden_ = false;
    ReadError error_;
};

// True for a page end record with argument 1, as read by either read function.
bool is_final_page_end(const Record& record);

}  // namespace tb::dad
