/*
 * Turns a byte source into DAD records, one at a time, in two layers. The lower layer copies
 * header, items and stored text as they stand, and the raw read stops there. The interpreter's
 * read goes on to evaluate computed arguments in place, look up text table entries and hide
 * clipped primitives, in that order, since each step relies on what the one before left in the
 * caller's record. Searching skips over records with the lower layer alone and goes through the
 * upper one only for the match. Failures leave their offset and message in error_.
 */
#include "dad/reader.hpp"

#include <bit>
#include <cstring>

#include "common/arith.hpp"
#include "common/le.hpp"

namespace tb::dad {

namespace {

// Items are stored as little-endian 32-bit integers, so on a little-endian host the block can be
// copied whole; other hosts decode it item by item.
void copy_items(int32_t* out, const unsigned char* in, int n) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, in, static_cast<size_t>(n) * 4);
    } else {
        for (int i = 0; i < n; ++i) out[i] = get_le32(in + 4 * i);
    }
}

// Callers check n against kMaxTextBytes first. The buffer has one byte more than that, so the
// closing NUL fits even after the longest text.
void set_text(Record& r, const void* bytes, size_t n) {
    if (n > 0) std::memcpy(r.text.data(), bytes, n);  // an empty text may have no bytes at all
    r.text_length = static_cast<int32_t>(n);
    r.text[n] = '\0';
}

}  // namespace

bool is_final_page_end(const Record& r) {
    // A computed record looks different before and after evaluation. A page end stored with
    // raw_count -2 and items 0, 1 has count 2 when read raw, but count 1 and args[0] = 1 once
    // evaluated. Comparing count with -raw_count tells the two apart.
    if (r.opcode != kPageEnd) return false;
    // A raw pair with a mode other than 0 does not count as final, because its value is unknown
    // until it is evaluated.
    if (r.raw_count < 0 && r.count == -static_cast<int>(r.raw_count))  // as stored
        return r.count >= 2 && r.args[0] == mode::kValue && r.args[1] == kFinalPage;
    return r.count >= 1 && r.args[0] == kFinalPage;
}

// Returns the error status itself, so that a caller can record the message and leave in one
// statement.
ReadStatus RecordReader::fail(const Record& r, std::string what) {
    error_.offset = r.offset;
    error_.message = "record at byte " + std::to_string(r.offset) + ": " + what;
    return ReadStatus::error;
}

ReadStatus RecordReader::truncated(const Record& r, const char* part, size_t needed) {
    // The source can run short because of a failed read as well as a short file, so an I/O error
    // is reported in preference to a truncation.
    if (!source_->io_error().empty()) return fail(r, "read error: " + source_->io_error());
    return fail(r, std::string("truncated ") + part + " (" + std::to_string(needed) + " bytes needed, " +
                       std::to_string(source_->available()) + " left)");
}

// Header, items and stored text bytes, exactly as they stand.
ReadStatus RecordReader::read_stored(Record& r) {
    ByteSource& in = *source_;
    r.offset = in.tell();
    if (!in.ensure(4)) {
        // Only a source with nothing left and no I/O error is a clean end. One to three stray
        // bytes are a truncated header.
        if (in.available() == 0 && in.io_error().empty()) return ReadStatus::end;
        return truncated(r, "record header", 4);
    }
    r.opcode = get_le16(in.data());
    r.raw_count = get_le16(in.data() + 2);
    // Widened to int before negating, because -32768 has no positive counterpart in 16 bits.
    int n = r.raw_count < 0 ? -static_cast<int>(r.raw_count) : r.raw_count;
    // This must come before the copy below: args has room for kMaxItems items and no more.
    if (n > kMaxItems)
        return fail(r, "opcode " + std::to_string(r.opcode) + " has " + std::to_string(n) +
                           " items, more than " + std::to_string(kMaxItems));
    in.skip(4);
    size_t item_bytes = static_cast<size_t>(n) * 4;
    if (!in.ensure(item_bytes)) return truncated(r, "arguments", item_bytes);
    copy_items(r.args.data(), in.data(), n);
    in.skip(item_bytes);
    r.count = static_cast<int16_t>(n);

    // The length has to be taken from the stored items here, since evaluation later overwrites the
    // modes that tell a plain length from a computed one.
    int32_t text = stored_text_length(r.opcode, r.raw_count, r.args.data());
    if (text > kMaxTextBytes)
        return fail(r, "opcode " + std::to_string(r.opcode) + " has " + std::to_string(text) +
                           " text bytes, more than " + std::to_string(kMaxTextBytes));
    if (!in.ensure(static_cast<size_t>(text))) return truncated(r, "text", static_cast<size_t>(text));
    set_text(r, in.data(), static_cast<size_t>(text));
    in.skip(static_cast<size_t>(text));
    return ReadStatus::record;
}

ReadStatus RecordReader::read_raw(Record& record) { return read_stored(record); }

// Computed arguments: the pairs are evaluated in order into the first slots
// (slot i is written after pair i has been read, so nothing is overwritten
// early); an odd last item is ignored.
ReadStatus RecordReader::evaluate(Record& r) {
    // Example: raw_count -6 with items 0, 100, 0, 200, 0, 5 gives three pairs and ends as args
    // 100, 200, 5 with count 3.
    int pairs = r.count / 2;
    std::string why;
    for (int i = 0; i < pairs; ++i) {
        int32_t m = r.args[2 * i], v = r.args[2 * i + 1], result = 0;
        if (context_) {
            if (!context_->evaluate(m, v, result, why))
                return fail(r, "argument " + std::to_string(i + 1) + ": " + why);
        } else if (m == mode::kValue || m == mode::kValueX || m == mode::kValueY) {
            result = v;
        } else {
            return fail(r, "argument " + std::to_string(i + 1) + " has mode " + std::to_string(m) +
                               ", which needs the library");
        }
        r.args[i] = result;
    }
    r.count = static_cast<int16_t>(pairs);
    return ReadStatus::record;
}

// The text of a text record or text argument after evaluation. Stored bytes
// (already in r.text) are the text; a text record with L <= 0 draws text
// table entry -L. A positive length that was computed has no bytes behind
// it and is refused rather than taking the next record's bytes as text.
ReadStatus RecordReader::resolve_text(Record& r, int32_t stored, bool hidden) {
    if (r.opcode == kText) {
        // With fewer than three arguments there is no length to go by, and the text stays empty.
        if (r.count < 3 || stored > 0) return ReadStatus::record;
        int32_t len = r.args[2];
        // Tested before the hidden case, so such a record is an error even while clipping hides
        // it.
        if (len > 0) return fail(r, "text length " + std::to_string(len) + " is computed but no text is stored");
        if (hidden) return ReadStatus::record;  // dropped anyway: no lookup needed
        // A length of -5 selects entry 5, and a length of 0 selects entry 0.
        int32_t entry = neg32(len);
        std::string_view t;
        std::string why;
        if (!context_) return fail(r, "text table entry " + std::to_string(entry) + " needs the library");
        if (!context_->text_entry(entry, t, why)) return fail(r, why);
        // The entry comes from the context and not through read_stored, so its size has not yet
        // been held against the buffer.
        if (t.size() > static_cast<size_t>(kMaxTextBytes))
            return fail(r, "text table entry " + std::to_string(entry) + " is longer than " +
                               std::to_string(kMaxTextBytes) + " bytes");
        set_text(r, t.data(), t.size());
    } else if (r.opcode == kTextArgument) {
        // Unlike a text record, a text argument of length 0 is simply an empty text; it never
        // refers to the text table.
        if (r.count < 1 || stored > 0) return ReadStatus::record;
        int32_t len = r.args[0];
        if (len < 0) return fail(r, "text argument length " + std::to_string(len) + " is negative");
        if (len > 0) return fail(r, "text argument length " + std::to_string(len) + " is computed but no text is stored");
    }
    return ReadStatus::record;
}

ReadStatus RecordReader::read_record(Record& r, bool clip) {
    ReadStatus s = read_stored(r);
    if (s != ReadStatus::record) return s;
    // Arguments are evaluated even for a record that is about to be hidden, so a bad pair is
    // reported either way.
    if (r.raw_count < 0 && evaluate(r) != ReadStatus::record) return ReadStatus::error;
    bool hidden = clip && clip_hidden_ && r.opcode <= kLastPrimitive;
    if (r.opcode == kText || r.opcode == kTextArgument) {
        if (resolve_text(r, r.text_length, hidden) != ReadStatus::record) return ReadStatus::error;
    }
    // Replaced last, because the text handling above still needs the real opcode. Arguments and
    // text stay in the record.
    if (hidden) r.opcode = kSpoolHeader;
    return ReadStatus::record;
}

ReadStatus RecordReader::read(Record& record) { return read_record(record, true); }

FindStatus RecordReader::find(int16_t opcode, Record& record) {
    for (;;) {
        // Records passed over are not evaluated, so computed arguments in them cannot fail the
        // search or need a context.
        ReadStatus s = read_stored(record);
        if (s == ReadStatus::end) return FindStatus::not_found;
        if (s == ReadStatus::error) return FindStatus::error;
        if (record.opcode == opcode) {
            uint64_t start = record.offset;
            // The raw read has already consumed the record, so it is read a second time from its
            // start to get evaluated arguments and text.
            if (!source_->seek(start)) {
                fail(record, "cannot seek back to the record");
                return FindStatus::error;
            }
            if (read_record(record, false) != ReadStatus::record) return FindStatus::error;
            if (!source_->seek(start)) {
                fail(record, "cannot seek back to the record");
                return FindStatus::error;
            }
            return FindStatus::found;
        }
        // Tested after the opcode, so a search for kPageEnd itself can still find the final page
        // end.
        if (is_final_page_end(record)) return FindStatus::not_found;
    }
}

}  // namespace tb::dad
