/*
 * Keeps the rules for plotter entries and turns a table into the file text or the list on screen.
 * names_no_config and valid_config_name together decide what happens to a name: the first says it
 * is left out of the file, the second that it can be read back as one token. Loops over entries
 * are bounded by both the count and kMaxPlotters, since the count is a plain number that may
 * exceed the array.
 */
#include "config/plotter_table.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/plotter_codes.hpp"

namespace tb {

namespace {

constexpr const char* kListCountFormat = "\n  There are %d plotters on the system :\n\n";
constexpr std::string_view kListHeading =
    "  No.            Device Type              Port    Paper size    Config. file\n"
    "  ---            -----------              ----    ----------    ------------\n\n";
// Each "%.*s" takes a length and a pointer, so a string_view needs no terminating NUL. The
// cut-sheet form has two more blanks on each side of the paper name, so a name four characters
// shorter keeps the last column in line.
constexpr const char* kRollEntryFormat = "  %2d       %.*s       %.*s      %.*s     %.*s\n";
constexpr const char* kSheetEntryFormat = "  %2d       %.*s       %.*s        %.*s       %.*s\n";

int length(std::string_view s) { return static_cast<int>(s.size()); }

// FORMAT with ARGS as snprintf writes it, whatever its length.
template <class... A>
std::string format_text(const char* format, const A&... args) {
    // The first call only measures. The result excludes the NUL, so the buffer gets one byte more,
    // which the resize then drops.
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace

PlotterTable default_plotter_table() {
    PlotterTable t;
    t.count = 1;
    t.entries[0] = PlotterEntry{0, -1, 0, std::string(kNoConfigName)};
    return t;
}

// Only the first eight characters count, so "    NONE.cfg" also means no file, while "None"
// without the four blanks is too short and is an ordinary name.
bool names_no_config(std::string_view name) {
    if (name.empty()) return true;
    if (name.size() < kNoConfigName.size()) return false;
    for (std::size_t i = 0; i < kNoConfigName.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(name[i]);
        unsigned char b = static_cast<unsigned char>(kNoConfigName[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

bool valid_config_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxConfigNameLength) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Through unsigned char, bytes from 0x80 up pass as ordinary characters; as negative
        // values they would fall below the blank and be refused.
        unsigned char u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 0x7f;
    });
}

// OUT is filled in either case: with 3 plotters, N = 7 copies plotter 1 and returns false. With a
// count of 0, entries[0] is still there to copy, because the array has a fixed size.
bool select_plotter(const PlotterTable& table, int n, PlotterSelection& out) {
    bool in_range = n >= 1 && n <= table.count && n <= kMaxPlotters;
    if (!in_range) n = 1;
    const PlotterEntry& e = table.entries[static_cast<std::size_t>(n - 1)];
    PaperCode paper = split_paper_code(e.paper_code);
    out.plotter_number = static_cast<int16_t>(n);
    out.device_type = e.device_type;
    out.port = e.port;
    out.roll = paper.roll;
    out.paper_index = paper.index;
    return in_range;
}

std::string render_plotter_table(const PlotterTable& table) {
    // The number written must equal the number of lines that follow, so both use the clamped
    // count.
    int count = std::clamp<int>(table.count, 0, kMaxPlotters);
    std::string out = std::to_string(count) + "\n";
    // Three 16-bit numbers of at most six characters ("-32768") and two blanks make 20, plus the
    // NUL.
    char line[32];
    for (int i = 0; i < count; ++i) {
        const PlotterEntry& e = table.entries[static_cast<std::size_t>(i)];
        std::snprintf(line, sizeof line, "%d %d %d", e.device_type, e.port, e.paper_code);
        out += line;
        if (!names_no_config(e.config_name)) {
            out += ' ';
            out += e.config_name;
        }
        out += '\n';
    }
    return out;
}

std::vector<std::string> plotter_list_lines(const PlotterTable& table) {
    std::vector<std::string> lines;
    lines.push_back(format_text(kListCountFormat, static_cast<int>(table.count)));
    lines.emplace_back(kListHeading);
    for (int i = 0; i < table.count && i < kMaxPlotters; ++i) {
        const PlotterEntry& e = table.entries[static_cast<std::size_t>(i)];
        const std::string_view type = device_type_name(e.device_type);
        const std::string_view port = port_name(e.port);
        const std::string_view paper = paper_code_name(e.paper_code);
        // Paper codes above 99 are roll feed and take the roll form.
        lines.push_back(format_text(e.paper_code > 99 ? kRollEntryFormat : kSheetEntryFormat, i + 1, length(type),
                                    type.data(), length(port), port.data(), length(paper), paper.data(),
                                    length(e.config_name), e.config_name.data()));
    }
    return lines;
}

}  // namespace tb
