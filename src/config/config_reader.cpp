#include "config/config_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tb {

namespace {

// The line buffer holds 255 characters and the terminating NUL.
constexpr std::size_t kLineBuffer = 255;
// A name that starts near the end of the buffer is kept far enough past it
// to tell whether it fits.
constexpr std::size_t kKeptPerLine = kLineBuffer + kMaxConfigNameLength + 1;

struct MemorySource {
    std::string_view text;
    std::size_t pos = 0;
    int get() { return pos < text.size() ? static_cast<unsigned char>(text[pos++]) : EOF; }
};

struct FileSource {
    std::FILE* file;
    int get() { return std::fgetc(file); }
};

// One line without its '\n'; false at the end of the input. Bytes past
// kKeptPerLine are skipped so that a huge line costs no memory.
template <class Source>
bool read_line(Source& src, std::string& line) {
    line.clear();
    int c = src.get();
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        if (line.size() < kKeptPerLine) line.push_back(static_cast<char>(c));
        c = src.get();
    }
    return true;
}

bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// Scans one line the way sscanf does with "%d" and "%s" directives. Fields
// must start inside the line buffer; a name may run past it, so that its
// true length is known.
class FieldScanner {
public:
    explicit FieldScanner(std::string_view line) {
        full_ = line.substr(0, line.find('\0'));
        buffer_ = full_.substr(0, kLineBuffer);
    }

    std::optional<int64_t> number() {
        skip_blanks();
        std::size_t p = pos_;
        bool negative = false;
        if (p < buffer_.size() && (buffer_[p] == '+' || buffer_[p] == '-')) negative = buffer_[p++] == '-';
        if (p >= buffer_.size() || !is_digit(buffer_[p])) return std::nullopt;
        int64_t v = 0;
        constexpr int64_t kSaturate = int64_t{1} << 40;
        for (; p < buffer_.size() && is_digit(buffer_[p]); ++p) v = std::min(v * 10 + (buffer_[p] - '0'), kSaturate);
        pos_ = p;
        return negative ? -v : v;
    }

    std::optional<std::string_view> token() {
        skip_blanks();
        if (pos_ >= buffer_.size()) return std::nullopt;
        std::size_t end = pos_;
        while (end < full_.size() && !is_c_space(full_[end])) ++end;
        std::string_view t = full_.substr(pos_, end - pos_);
        pos_ = end;
        return t;
    }

private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    void skip_blanks() {
        while (pos_ < buffer_.size() && is_c_space(buffer_[pos_])) ++pos_;
    }

    std::string_view full_;
    std::string_view buffer_;
    std::size_t pos_ = 0;
};

std::optional<int16_t> parse_count(std::string_view line) {
    FieldScanner scan(line);
    if (auto v = scan.number()) return clamp16(*v);
    return std::nullopt;
}

// The fields of one entry line: how many converted (0..4) and their values.
struct EntryFields {
    int converted = 0;
    int16_t value[3] = {0, 0, 0};
    std::string_view name;
};

EntryFields scan_entry(std::string_view line) {
    EntryFields f;
    FieldScanner scan(line);
    for (; f.converted < 3; ++f.converted) {
        auto v = scan.number();
        if (!v) return f;
        f.value[f.converted] = clamp16(*v);
    }
    if (auto t = scan.token()) {
        f.name = *t;
        f.converted = 4;
    }
    return f;
}

void apply_numbers(const EntryFields& f, PlotterEntry& e) {
    if (f.converted > 0) e.device_type = f.value[0];
    if (f.converted > 1) e.port = f.value[1];
    if (f.converted > 2) e.paper_code = f.value[2];
}

bool name_too_long(const EntryFields& f) { return f.converted == 4 && f.name.size() > kMaxConfigNameLength; }

std::string long_name_error(int line_number) {
    return "TB-PLOT.CFG line " + std::to_string(line_number) +
           ": device configuration file name longer than 63 characters.\n";
}

const char kNoCountError[] = "TB-PLOT.CFG does not begin with the number of plotters.\n";

// The count as the readers use it, with the notice for a count above 16.
int usable_count(int16_t count, std::vector<std::string>& notices) {
    if (count < 0) return 0;
    if (count > kMaxPlotters) {
        notices.push_back("TB-PLOT.CFG lists " + std::to_string(count) + " plotters; only the first 16 are used.\n");
        return kMaxPlotters;
    }
    return count;
}

template <class Source>
LoadResult read_table(Source& src, PlotterTable& table) {
    LoadResult r;
    std::string line;
    std::optional<int16_t> count;
    if (read_line(src, line)) count = parse_count(line);
    if (!count) {
        r.status = LoadStatus::Invalid;
        r.error = kNoCountError;
        return r;
    }
    int wanted = usable_count(*count, r.notices);
    PlotterTable t = table;
    int present = 0;
    for (; present < wanted && read_line(src, line); ++present) {
        EntryFields f = scan_entry(line);
        if (name_too_long(f)) {
            r.status = LoadStatus::Invalid;
            r.error = long_name_error(present + 2);
            return r;
        }
        PlotterEntry& e = t.entries[static_cast<std::size_t>(present)];
        apply_numbers(f, e);
        e.config_name = f.converted == 4 ? std::string(f.name) : std::string(kNoConfigName);
    }
    t.count = static_cast<int16_t>(present);
    table = std::move(t);
    return r;
}

template <class Source>
EntryLoad read_entry(Source& src, int n, PlotterEntry& entry) {
    EntryLoad r;
    std::string line;
    std::optional<int16_t> count;
    if (read_line(src, line)) count = parse_count(line);
    if (!count) {
        r.status = EntryStatus::Invalid;
        r.error = kNoCountError;
        return r;
    }
    int usable = usable_count(*count, r.notices);
    if (n < 1 || n > usable) {
        n = 1;
        r.status = EntryStatus::OutOfRange;
    }
    if (usable < 1) {
        r.status = EntryStatus::NotFound;
        return r;
    }
    // Line 2 is kept: a file shorter than its count makes a missing plotter
    // out of range, and plotter 1 is used instead.
    std::string first;
    int read = 0;
    while (read < n && read_line(src, line)) {
        if (++read == 1) first = line;
    }
    if (read == 0) {
        r.status = EntryStatus::NotFound;
        return r;
    }
    if (read < n) {
        n = 1;
        line = first;
        r.status = EntryStatus::OutOfRange;
    }
    EntryFields f = scan_entry(line);
    if (name_too_long(f)) {
        r.status = EntryStatus::Invalid;
        r.error = long_name_error(n + 1);
        return r;
    }
    apply_numbers(f, entry);
    entry.config_name = f.converted == 4 ? std::string(f.name) : std::string();
    return r;
}

}  // namespace

LoadResult parse_plotter_table(std::string_view text, PlotterTable& table) {
    MemorySource src{text};
    return read_table(src, table);
}

LoadResult read_plotter_table(std::FILE* file, PlotterTable& table) {
    FileSource src{file};
    return read_table(src, table);
}

EntryLoad parse_plotter_entry(std::string_view text, int n, PlotterEntry& entry) {
    MemorySource src{text};
    return read_entry(src, n, entry);
}

EntryLoad read_plotter_entry(std::FILE* file, int n, PlotterEntry& entry) {
    FileSource src{file};
    return read_entry(src, n, entry);
}

}  // namespace tb
