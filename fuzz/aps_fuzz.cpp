// Any text as an APS file: it decodes into records or stops with a clear
// error, and what decodes comes back the same through the encoder, also
// after the encoder's lines lost their trailing blanks and CRs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "aps/convert.hpp"
#include "aps/decoder.hpp"
#include "aps/encoder.hpp"
#include "dad/byte_source.hpp"
#include "dad/reader.hpp"
#include "dad/writer.hpp"

namespace {

using namespace tb::aps;

// A broken invariant aborts, naming its line, so that the fuzzer keeps the input.
#define FUZZ_CHECK(ok)                                                          \
    do {                                                                        \
        if (!(ok)) {                                                            \
            std::fprintf(stderr, "aps_fuzz: check failed at line %d\n", __LINE__); \
            std::abort();                                                       \
        }                                                                       \
    } while (0)

struct Decoded {
    bool opened = false;
    ConvertResult result;
    std::string dad;
};

Decoded decode(std::string_view text) {
    Decoded d;
    MemoryInput in(text);
    Decoder decoder(in);
    d.opened = decoder.open();
    if (!d.opened) {
        FUZZ_CHECK(!decoder.error().message.empty());
        return d;
    }
    tb::dad::RecordWriter writer(d.dad);
    d.result = decode_to_dad(decoder, writer, false);
    FUZZ_CHECK((d.result.outcome == Outcome::complete || d.result.outcome == Outcome::unterminated) ==
               d.result.message.empty());
    return d;
}

std::string strip_lines(const std::string& aps) {
    std::string out;
    size_t start = 0;
    while (start < aps.size()) {
        size_t nl = aps.find('\n', start);
        std::string line = aps.substr(start, nl - start);
        line.erase(line.find_last_not_of("\r ") + 1);
        out += line + "\n";
        start = nl + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Decoded first = decode(text);
    if (!first.opened) return 0;

    // The DAD bytes read back record by record, as many as were decoded.
    tb::dad::MemorySource src(first.dad);
    tb::dad::RecordReader reader(src);
    tb::dad::Record record;
    uint64_t n = 0;
    while (reader.read_raw(record) == tb::dad::ReadStatus::record) ++n;
    FUZZ_CHECK(n == first.result.records && src.tell() == first.dad.size());

    // Encode what decoded; unless a value is outside the code, it decodes
    // to the same bytes, with blanks and CRs stripped or not.
    FUZZ_CHECK(src.seek(0));
    std::string aps, why;
    Encoder encoder(aps);
    EncodeResult enc = encode_dad(src, encoder);
    if (!enc.ok) {
        FUZZ_CHECK(enc.message.find("2^24") != std::string::npos);
        return 0;
    }
    FUZZ_CHECK(encoder.finish(why) && enc.records == first.result.records);
    for (const std::string& again : {aps, strip_lines(aps)}) {
        Decoded second = decode(again);
        FUZZ_CHECK(second.opened && second.dad == first.dad);
        bool complete = first.result.outcome == Outcome::complete;
        FUZZ_CHECK((second.result.outcome == Outcome::complete) == complete);
        FUZZ_CHECK(complete || second.result.outcome == Outcome::unterminated ||
                   (second.result.outcome == Outcome::premature_end && aps.find('z') == std::string::npos));
    }
    return 0;
}
