/*
 * Encodes records and sends them to a string, a file or both. The public write functions shape
 * their arguments into a stored count, items and text; emit passes these to encode_record, which
 * refuses a record whose parts disagree before any byte is added. A refusal or failed write
 * returns false and leaves its reason in error_.
 */
#include "dad/writer.hpp"

#include <cerrno>
#include <cstring>

#include "common/le.hpp"

namespace tb::dad {

bool encode_record(std::string& out, int16_t opcode, int16_t count, std::span<const int32_t> items,
                   std::string_view text, std::string* error) {
    // The error pointer may be null when the caller wants only the result.
    auto refuse = [&](std::string why) {
        if (error) *error = "opcode " + std::to_string(opcode) + ": " + std::move(why);
        return false;
    };
    int n = count < 0 ? -static_cast<int>(count) : count;
    if (n > kMaxItems)
        return refuse("count " + std::to_string(count) + " exceeds " + std::to_string(kMaxItems) + " items");
    if (items.size() != static_cast<size_t>(n))
        return refuse("count " + std::to_string(count) + " but " + std::to_string(items.size()) + " items");
    // Reads the length out of the items, so the check that as many items exist as the count says
    // must come first.
    int32_t want = stored_text_length(opcode, count, items.data());
    if (want > kMaxTextBytes)
        return refuse("text length " + std::to_string(want) + " exceeds " + std::to_string(kMaxTextBytes) + " bytes");
    if (text.size() != static_cast<size_t>(want))
        return refuse("the record stores " + std::to_string(want) + " text bytes but " +
                      std::to_string(text.size()) + " are given");
    // Remembered as an offset because resize may move the buffer; the address is formed only
    // afterwards.
    const std::size_t before = out.size();
    out.resize(before + encoded_size(items.size(), text.size()));
    encode_valid_record(reinterpret_cast<unsigned char*>(out.data() + before), opcode, count, items, text);
    return true;
}

bool RecordWriter::emit(int16_t opcode, int16_t count, std::span<const int32_t> items, std::string_view text) {
    // Without an output string the scratch buffer is cleared for each record and holds just that
    // one. With one, the record goes behind what is already there, and n counts only the new
    // bytes.
    std::string& buf = out_ ? *out_ : scratch_;
    size_t before = buf.size();
    if (!out_) buf.clear();
    if (!encode_record(buf, opcode, count, items, text, &error_)) return false;
    size_t n = buf.size() - (out_ ? before : 0);
    if (file_ && std::fwrite(buf.data(), 1, n, file_) != n) {
        error_ = std::string("write failed: ") + std::strerror(errno);
        return false;
    }
    written_ += n;
    return true;
}

bool RecordWriter::write(const Record& r) {
    int n = r.raw_count < 0 ? -static_cast<int>(r.raw_count) : r.raw_count;
    // Catches a record from RecordReader::read whose pairs were evaluated: raw_count -4 then comes
    // with count 2, and the modes are gone.
    if (r.count != n) {
        error_ = "opcode " + std::to_string(r.opcode) + ": record holds evaluated arguments, not the stored items";
        return false;
    }
    return emit(r.opcode, r.raw_count, std::span(r.args.data(), static_cast<size_t>(n)), r.text_bytes());
}

bool RecordWriter::write(int16_t opcode, std::span<const int32_t> items, std::string_view text) {
    // Checked before the cast to int16_t below, which would turn 65537 items into a count of 1.
    if (items.size() > static_cast<size_t>(kMaxItems)) {
        error_ = "opcode " + std::to_string(opcode) + ": " + std::to_string(items.size()) + " items exceed " +
                 std::to_string(kMaxItems);
        return false;
    }
    return emit(opcode, static_cast<int16_t>(items.size()), items, text);
}

bool RecordWriter::write_computed(int16_t opcode, std::span<const int32_t> pairs, std::string_view text) {
    if (pairs.size() > static_cast<size_t>(kMaxItems)) {
        error_ = "opcode " + std::to_string(opcode) + ": " + std::to_string(pairs.size()) + " items exceed " +
                 std::to_string(kMaxItems);
        return false;
    }
    // The negative count marks (mode, value) pairs and counts single items, so two pairs give -4.
    return emit(opcode, static_cast<int16_t>(-static_cast<int>(pairs.size())), pairs, text);
}

bool RecordWriter::write_text(int32_t x, int32_t y, std::string_view text) {
    // The terminating NUL counts toward the limit, which leaves 2001 bytes for the text itself.
    if (text.size() + 1 > static_cast<size_t>(kMaxTextBytes)) {
        error_ = "text of " + std::to_string(text.size()) + " bytes exceeds " + std::to_string(kMaxTextBytes - 1);
        return false;
    }
    text_scratch_.assign(text);
    text_scratch_.push_back('\0');
    // The length includes the NUL: "AB" is stored with length 3. An empty text gets length 1,
    // never 0, which the reader would take as text table entry 0.
    const int32_t items[] = {x, y, static_cast<int32_t>(text_scratch_.size())};
    return emit(kText, 3, items, text_scratch_);
}

}  // namespace tb::dad
