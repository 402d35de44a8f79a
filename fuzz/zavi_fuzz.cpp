// Any text as a host plot file, converted as a file is: an option block at
// its head read as comments, the sheet of its first GLO line, the output
// streamed out in chunks. Nothing may crash or hang; the output must be a
// sound DAD stream: the spool header placeholder first, the final page end
// last, polylines of at most 50 points, every page started before it ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dad/byte_source.hpp"
#include "dad/reader.hpp"
#include "zavi/converter.hpp"
#include "zavi/host_text.hpp"
#include "zavi/option_block.hpp"

#define FUZZ_CHECK(ok)                                                              \
    do {                                                                            \
        if (!(ok)) {                                                                \
            std::fprintf(stderr, "zavi_fuzz: check failed at line %d\n", __LINE__); \
            std::abort();                                                           \
        }                                                                           \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tb::zavi::ConvertSettings settings;
    settings.display = 1;
    settings.output_limit = 1 << 20;
    tb::zavi::HostText host(text);
    tb::zavi::hide_option_block(host);
    if (auto sheet = tb::zavi::sheet_lookahead(host)) settings.sheet = *sheet;
    tb::zavi::Conversion c;
    std::string dad;
    try {
        c = tb::zavi::convert_host(host, settings, [&](std::string_view bytes) { dad += bytes; },
                                   [](std::string_view) {});
    } catch (const tb::zavi::ConvertFailure& f) {
        FUZZ_CHECK(!f.messages.empty());
        return 0;
    }
    FUZZ_CHECK(c.dad.empty() && c.dad_size == dad.size());

    tb::dad::MemorySource src(dad);
    tb::dad::RecordReader reader(src);
    tb::dad::Record r;
    int n = 0, pages = 0;
    bool ended = false;
    while (reader.read_raw(r) == tb::dad::ReadStatus::record) {
        FUZZ_CHECK(!ended);
        FUZZ_CHECK(r.raw_count >= 0);
        if (n++ == 0) FUZZ_CHECK(r.opcode == tb::dad::kSpoolHeader && r.count == 23);
        if (r.opcode == tb::dad::kPolyline) FUZZ_CHECK(r.count >= 4 && r.count <= 100 && r.count % 2 == 0);
        if (r.opcode == tb::dad::kPageStart) FUZZ_CHECK(r.args[0] == ++pages);
        if (r.opcode == tb::dad::kPageEnd) {
            FUZZ_CHECK(r.args[0] == 1 || pages >= 1);
            ended = r.args[0] == 1;
        }
    }
    FUZZ_CHECK(ended && src.tell() == dad.size());
    FUZZ_CHECK(pages == c.pages);
    return 0;
}
