/*
 * Copies records one by one from a decoder to a DAD writer until a final page end, the end of the
 * data or a fault, and sorts the way it stopped into an Outcome. The caller opens the decoder
 * first, since the code of the text comes from its header. The version for tb-plot does that
 * itself and turns the result into true or false with a reason.
 */
#include "aps/convert.hpp"

#include <array>
#include <cerrno>

#include "dad/opcodes.hpp"
#include "dad/reader.hpp"

namespace tb::aps {

namespace {

// Falls back to EIO when errno is 0, because callers take a nonzero write_error as the sign of a
// write failure. The outcome keeps its default, failed.
ConvertResult& write_failed(ConvertResult& result, const dad::RecordWriter& out) {
    result.write_error = errno ? errno : EIO;
    result.message = out.error();
    return result;
}

}  // namespace

ConvertResult decode_to_dad(Decoder& decoder, dad::RecordWriter& out, bool insert_spool_header) {
    ConvertResult result;
    dad::Record record;
    for (;;) {
        DecodeStatus s = decoder.read_record(record);
        if (s == DecodeStatus::end) {
            if (decoder.ended_by_padding()) {
                result.outcome = Outcome::unterminated;
            } else {
                result.outcome = Outcome::premature_end;
                result.message = "the text ends before the final page end record";
            }
            return result;
        }
        if (s == DecodeStatus::error) {
            // Other decoding faults keep the default outcome, failed.
            if (decoder.error().fault == DecodeFault::truncated) result.outcome = Outcome::premature_end;
            result.message = decoder.error().message;
            return result;
        }
        // An inserted header is not counted: five records without one give six in the file and
        // records == 5.
        if (result.records == 0 && insert_spool_header &&
            !(record.opcode == dad::kSpoolHeader && record.raw_count == dad::spool::kCount)) {
            static constexpr std::array<int32_t, dad::spool::kCount> kEmpty{};
            if (!out.write(dad::kSpoolHeader, kEmpty)) return write_failed(result, out);
        }
        if (!out.write(record)) return write_failed(result, out);
        ++result.records;
        if (dad::is_final_page_end(record)) {
            result.outcome = Outcome::complete;
            return result;
        }
    }
}

bool convert_for_plot(std::FILE* aps, std::FILE* dad, std::string& why) {
    FileInput in(aps);
    Decoder decoder(in);
    if (!decoder.open()) {
        why = "The APS file cannot be converted: " + decoder.error().message + ".\n";
        return false;
    }
    dad::RecordWriter writer(dad);
    ConvertResult r = decode_to_dad(decoder, writer, false);
    if (r.outcome == Outcome::failed || r.outcome == Outcome::premature_end) {
        why = "The APS file cannot be converted: " + r.message + ".\n";
        // Set again because building the message may have changed errno.
        if (r.write_error) errno = r.write_error;
        return false;
    }
    return true;
}

}  // namespace tb::aps
