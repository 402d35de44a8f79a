// Arbitrary bytes as the text form of DAD records (dadtool asm). A source
// that assembles must read back, and its records written as text again must
// assemble to the same bytes (when the reader takes them all); a source that
// does not assemble names a line of it and leaves the output untouched.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dad/byte_source.hpp"
#include "dad/reader.hpp"
#include "dad/text_form.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const std::string prefix = "kept";
    std::string out = prefix;
    tb::dad::AssembleError error;
    if (!tb::dad::assemble(source, out, error)) {
        if (out != prefix || error.line < 1 || error.message.empty()) std::abort();
        int lines = 1;
        for (char c : source) lines += c == '\n';
        if (error.line > lines) std::abort();
        return 0;
    }
    const std::string bytes = out.substr(prefix.size());
    tb::dad::MemorySource src(bytes);
    tb::dad::RecordReader reader(src);
    tb::dad::Record record;
    std::string text;
    tb::dad::ReadStatus s;
    while ((s = reader.read_raw(record)) == tb::dad::ReadStatus::record) text += tb::dad::format_record(record) + "\n";
    // The text form also writes records the reader refuses (an oversized
    // count, say): only what reads back is compared.
    if (s != tb::dad::ReadStatus::end) return 0;
    std::string again;
    if (!tb::dad::assemble(text, again, error) || again != bytes) std::abort();
    return 0;
}
