// Any bytes as a link file: its option block is read, taken into the options
// and blanked in a copy, as tb-vaze does in link mode. Nothing may crash; the
// file keeps its length, every byte after the block stays as it was, and each
// line of the block becomes "COM", blanks and its own line end, of its former
// length. A block is a run of whole lines from the start ending in an END line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/link_block.hpp"
#include "frontend/plot_file.hpp"
#include "winkit/line_scan.hpp"

#define FUZZ_CHECK(ok)                                                                    \
    do {                                                                                  \
        if (!(ok)) {                                                                      \
            std::fprintf(stderr, "link_block_fuzz: check failed at line %d\n", __LINE__); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

namespace {

using namespace tb::frontend;

std::string read_back(std::FILE* f) {
    std::string bytes;
    std::rewind(f);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    return bytes;
}

// LINE as its blanked form must be: "COM" (cut to the line's length), blanks,
// then the same line end.
void check_blanked(std::string_view before, std::string_view after) {
    FUZZ_CHECK(after.size() == before.size());
    std::size_t body = before.size();
    if (body > 0 && before[body - 1] == '\n') --body;
    if (body > 0 && before[body - 1] == '\r') --body;
    FUZZ_CHECK(after.substr(body) == before.substr(body));
    for (std::size_t i = 0; i < body; ++i) FUZZ_CHECK(after[i] == (i < 3 ? "COM"[i] : ' '));
}

bool same_device(const Options& a, const Options& b) {
    return a.plotter_number == b.plotter_number && a.device_type == b.device_type && a.port == b.port &&
           a.roll == b.roll && a.paper_index == b.paper_index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string original(reinterpret_cast<const char*>(data), size);
    std::FILE* f = std::tmpfile();
    FUZZ_CHECK(f);
    FUZZ_CHECK(std::fwrite(original.data(), 1, original.size(), f) == original.size());
    FUZZ_CHECK(std::fflush(f) == 0);

    const OptionBlock block = read_option_block(f);
    FUZZ_CHECK(std::ftell(f) == block.end_offset);
    struct Line {
        long offset;
        std::string text;
    };
    std::vector<Line> lines;
    long at = 0;
    FUZZ_CHECK(for_each_block_line(f, block, [&](std::string_view text) {
        lines.push_back({at, std::string(text)});
        at += static_cast<long>(text.size());
    }));
    FUZZ_CHECK(static_cast<long>(lines.size()) == block.lines);
    if (lines.empty()) {
        FUZZ_CHECK(block.end_offset == 0);
    } else {
        for (const Line& line : lines) {
            FUZZ_CHECK(!line.text.empty() && line.text.back() == '\n');
            FUZZ_CHECK(!tb::begins_with_nocase(line.text, "GLO"));
            FUZZ_CHECK(original.compare(static_cast<std::size_t>(line.offset), line.text.size(), line.text) == 0);
        }
        FUZZ_CHECK(lines.back().text.rfind("END", 0) == 0);
        FUZZ_CHECK(block.end_offset == at);
    }

    Options options;
    for (const Line& line : lines) {
        DeviceRequest device;
        apply_option_line(line.text, options, &device);
        if (device.kind == DeviceRequest::Device) {
            const Options kept = options;
            if (!apply_device_request(device, options)) FUZZ_CHECK(same_device(options, kept));
            else if (device.uses_port) FUZZ_CHECK(options.port >= 0 && options.port <= 5);
        }
        FUZZ_CHECK(options.month_names.size() == kMonthNamesLength);
    }

    FUZZ_CHECK(std::fseek(f, block.end_offset, SEEK_SET) == 0);
    if (find_host_sheet(f)) FUZZ_CHECK(std::ftell(f) == block.end_offset);
    std::clearerr(f);

    std::FILE* blanked = std::tmpfile();
    FUZZ_CHECK(blanked);
    FUZZ_CHECK(copy_blanked(f, block, blanked));
    FUZZ_CHECK(std::fflush(blanked) == 0);
    const std::string after = read_back(blanked);
    std::fclose(blanked);
    std::fclose(f);
    FUZZ_CHECK(after.size() == original.size());
    const std::size_t end = static_cast<std::size_t>(block.end_offset);
    FUZZ_CHECK(after.compare(end, std::string::npos, original, end, std::string::npos) == 0);
    for (const Line& line : lines) {
        const std::size_t from = static_cast<std::size_t>(line.offset);
        check_blanked(line.text, std::string_view(after).substr(from, line.text.size()));
        FUZZ_CHECK(comment_line(line.text) == after.substr(from, line.text.size()));
    }
    return 0;
}
