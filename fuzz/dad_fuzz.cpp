// Any bytes as a DAD stream: read record by record (evaluated and as stored)
// until the end or an error, copy the stored records through the writer and
// the text form, and search with find. Nothing may crash, and the copies must
// reproduce the bytes that were read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dad/reader.hpp"
#include "dad/text_form.hpp"
#include "dad/writer.hpp"

namespace {

using namespace tb::dad;

// Evaluates every mode from a few registers and knows four texts, like a
// small library.
class Context : public RecordContext {
public:
    bool evaluate(int32_t m, int32_t v, int32_t& result, std::string& error) override {
        if (m < 0 || m > 11) {
            error = "bad mode";
            return false;
        }
        result = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(m) * 17u);
        return true;
    }
    bool text_entry(int32_t index, std::string_view& text, std::string& error) override {
        static const std::string_view texts[] = {std::string_view("A\0", 2), "", std::string_view("xyz\0", 4),
                                                 std::string_view("\0\0\0", 3)};
        if (index < 0 || index >= 4) {
            error = "no entry";
            return false;
        }
        text = texts[index];
        return true;
    }
};

// A broken invariant aborts, naming its line, so that the fuzzer keeps the input.
#define FUZZ_CHECK(ok)                                                  \
    do {                                                                \
        if (!(ok)) {                                                    \
            std::fprintf(stderr, "dad_fuzz: check failed at line %d\n", __LINE__); \
            std::abort();                                               \
        }                                                               \
    } while (0)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource src(std::span<const unsigned char>(data, size));
    Context context;
    Record record;

    // As stored: every record read must survive the writer and the text form unchanged.
    RecordReader raw(src);
    std::string copy, text;
    RecordWriter writer(copy);
    while (raw.read_raw(record) == ReadStatus::record) {
        FUZZ_CHECK(writer.write(record));
        text += format_record(record);
        text += '\n';
    }
    FUZZ_CHECK(copy.size() <= size && (copy.empty() || std::memcmp(copy.data(), data, copy.size()) == 0));
    std::string assembled;
    AssembleError err;
    FUZZ_CHECK(assemble(text, assembled, err) && assembled == copy);

    // Evaluated, with and without a context, the clip state changing on the way.
    for (RecordContext* ctx : {static_cast<RecordContext*>(&context), static_cast<RecordContext*>(nullptr)}) {
        FUZZ_CHECK(src.seek(0));
        RecordReader reader(src, ctx);
        int n = 0;
        uint64_t last = 0;
        while (reader.read(record) == ReadStatus::record) {
            FUZZ_CHECK(n == 0 || record.offset > last);
            FUZZ_CHECK(record.text_length >= 0 && record.text_length <= kMaxTextBytes);
            FUZZ_CHECK(record.count >= 0 && record.count <= kMaxItems);
            last = record.offset;
            reader.set_clip_hidden(++n % 3 == 0);
        }
    }

    // find from the start for a few opcodes, then on from each hit.
    RecordReader finder(src, &context);
    for (int16_t op : {kPlotSize, kPageStart, kText, kPageEnd}) {
        FUZZ_CHECK(src.seek(0));
        for (int hits = 0; hits < 64; ++hits) {
            if (finder.find(op, record) != FindStatus::found) break;
            FUZZ_CHECK(src.tell() == record.offset && record.opcode == op);
            if (finder.read(record) != ReadStatus::record) break;
        }
    }
    return 0;
}
