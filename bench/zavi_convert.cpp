// The ZAVI converter on a generated chart: a host file of one million record
// lines (straight lines, text blocks, shaded bars, symbols, arcs and pen
// changes on one A1 page) converted with the file-level call tb-vaze makes.
// Against it, in the same run: the parse floor, the same file read line by
// line and its numbers read with the converter's own field scanner; the
// tight floor, fgets and a minimal decimal reader over the same fields; and
// the DAD file's bytes written alone. Each timing is the best of a few runs.
// The peak memory of a conversion is shown for the file and for one a
// quarter its size, so that growth with the file size is visible.
//
//   bench_zavi_convert [MILLIONS_OF_RECORD_LINES] [RUNS]   (default 1 and 5)
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "chart_mix.hpp"
#include "common/replacement_file.hpp"
#include "common/write_all.hpp"
#include "zavi/convert_file.hpp"
#include "zavi/field_scan.hpp"

namespace {

namespace fs = std::filesystem;
using tb::zavi::FieldScan;

struct Rng : bench::ChartRng {
    Rng() { s = 0x2545F4914F6CDD1Dull; }
    // A coordinate in mm with two decimals, as host plots carry them.
    double mm(double lo, double hi) { return lo + (hi - lo) * (next() % 100000) / 100000.0; }
};

std::FILE* open_or_exit(const std::string& path, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) {
        std::perror(path.c_str());
        std::exit(2);
    }
    return f;
}

constexpr double kSheetWidth = 841, kSheetHeight = 594;  // A1, mm

struct HostFile {
    uint64_t records = 0;     // record lines, GLO to EN
    uint64_t text_lines = 0;  // text lines of the PO records
    uint64_t lines() const { return records + text_lines; }
};

const char* const kWords[] = {"Design", "review", "Build", "Test", "phase", "Site", "works", "Permit",
                              "Order", "steel", "Roof", "Handover", "Survey", "Pour", "slab", "Fit-out"};

// Writes a chart of RECORDS record lines: a sheet line, page 1, a character
// size, then a mix of LI, PO (one to three text lines), SH, SY, CU and PE, and
// the end record.
HostFile write_host(const std::string& path, uint64_t records) {
    std::FILE* f = open_or_exit(path, "wb");
    HostFile h;
    Rng rng;
    std::string buf;
    char line[300];
    auto put = [&](int n) {
        buf.append(line, static_cast<std::size_t>(n));
        if (buf.size() > (1u << 20)) {
            std::fwrite(buf.data(), 1, buf.size(), f);
            buf.clear();
        }
    };
    put(std::snprintf(line, sizeof line, "GLO 0 %.0f %.0f\n", kSheetWidth, kSheetHeight));
    put(std::snprintf(line, sizeof line, "PA  1\n"));
    put(std::snprintf(line, sizeof line, "CH  2.5 0 0 0\n"));
    h.records = 3;
    while (h.records + 1 < records) {
        const uint32_t kind = rng.next() % 100;
        ++h.records;
        if (kind < 38) {  // grid and link lines: mostly axis-parallel, some styled
            const double x = rng.mm(10, 830), y = rng.mm(10, 580);
            const bool across = rng.next() % 2 == 0;
            const double len = rng.mm(5, 200);
            const int type = rng.next() % 4 == 0 ? rng.in(1, 6) : 0;
            const double width = rng.next() % 5 == 0 ? 0.35 : 0;
            put(std::snprintf(line, sizeof line, "LI  %.2f %.2f %.2f %.2f %d %.2f\n", x, y,
                              across ? std::min(x + len, kSheetWidth - 5) : x,
                              across ? y : std::min(y + len, kSheetHeight - 5), type, width));
        } else if (kind < 53) {  // a label of one to three lines, some turned
            const int n = rng.in(1, 3);
            const double angle = rng.next() % 10 == 0 ? 90 : 0;
            put(std::snprintf(line, sizeof line, "PO  %.2f %.2f %d %.0f 0\n", rng.mm(10, 800), rng.mm(10, 580), n,
                              angle));
            for (int i = 0; i < n; ++i) {
                int len = std::snprintf(line, sizeof line, "%s %s %04d", kWords[rng.next() % 16],
                                        kWords[rng.next() % 16], rng.in(0, 9999));
                if (rng.next() % 4 == 0)
                    len += std::snprintf(line + len, sizeof line - static_cast<std::size_t>(len), " %s %s",
                                         kWords[rng.next() % 16], kWords[rng.next() % 16]);
                line[len++] = '\n';
                put(len);
                ++h.text_lines;
            }
        } else if (kind < 68) {  // a bar: predefined shadings and patterns with a type
            const double x = rng.mm(10, 700), y = rng.mm(10, 570);
            const int shading = rng.next() % 3 == 0 ? rng.in(10, 18) : rng.in(0, 3);
            put(std::snprintf(line, sizeof line, "SH  %.2f %.2f %.2f %.2f %d %d\n", x, y, x + rng.mm(2, 140),
                              y + rng.mm(2, 8), shading, rng.in(1, 4)));
        } else if (kind < 78) {  // a milestone symbol
            put(std::snprintf(line, sizeof line, "SY  %.2f %.2f %d\n", rng.mm(10, 830), rng.mm(10, 580),
                              rng.in(1, 40)));
        } else if (kind < 86) {  // an arc by centre, now and then a full circle
            const double xc = rng.mm(20, 820), yc = rng.mm(20, 570), r = rng.mm(1, 20);
            const double a = rng.mm(0, 6.28), b = rng.next() % 8 == 0 ? a : rng.mm(0, 6.28);
            put(std::snprintf(line, sizeof line, "CU  %.2f %.2f %.2f %.2f %.2f %.2f %d\n", xc, yc,
                              xc + r * std::cos(a), yc + r * std::sin(a), xc + r * std::cos(b),
                              yc + r * std::sin(b), rng.next() % 2 ? 1 : -1));
        } else {  // a pen change, pens 0 and 16 among them
            put(std::snprintf(line, sizeof line, "PE  %d\n", rng.in(0, 16)));
        }
    }
    put(std::snprintf(line, sizeof line, "EN\n"));
    ++h.records;
    std::fwrite(buf.data(), 1, buf.size(), f);
    if (std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
    return h;
}

// The parse floor: reads the file as the converter does (lines of at most
// 255 characters, the code on two characters without regard to case, the
// padded records padded) and reads every field of each record with the
// converter's field scanner, text lines cut at their line end. Nothing is
// converted or written; the sum of the values keeps the work from being
// dropped.
struct FloorRun {
    uint64_t lines = 0;
    double sum = 0;
};

FloorRun parse_floor(const std::string& path) {
    std::FILE* f = open_or_exit(path, "rb");
    FloorRun r;
    char buf[256];
    auto read_line = [&](std::string_view& line) {
        if (!std::fgets(buf, sizeof buf, f)) return false;
        line = std::string_view(buf, std::strlen(buf));
        ++r.lines;
        return true;
    };
    auto code_is = [](std::string_view line, char a, char b) {
        return line.size() >= 2 && (line[0] & ~0x20) == a && (line[1] & ~0x20) == b;
    };
    std::string_view line;
    while (read_line(line)) {
        if (code_is(line, 'L', 'I')) {
            const std::string padded = tb::zavi::padded_line(line);
            FieldScan s = tb::zavi::record_fields(padded);
            r.sum += s.real() + s.real() + s.real() + s.real() + s.integer() + s.real();
        } else if (code_is(line, 'P', 'O')) {
            const std::string padded = tb::zavi::padded_line(line);
            FieldScan s = tb::zavi::record_fields(padded);
            r.sum += s.real() + s.real();
            const int32_t n = s.integer();
            r.sum += s.real() + s.real();
            std::string_view text;
            for (int32_t i = 0; i < n && read_line(text); ++i)
                r.sum += static_cast<double>(tb::zavi::without_line_end(text).size());
        } else if (code_is(line, 'P', 'E')) {
            FieldScan s = tb::zavi::record_fields(line);
            r.sum += s.integer();
        } else if (code_is(line, 'S', 'H')) {
            const std::string padded = tb::zavi::padded_line(line);
            FieldScan s = tb::zavi::record_fields(padded);
            r.sum += s.real() + s.real() + s.real() + s.real() + s.integer() + s.integer();
        } else if (code_is(line, 'S', 'Y')) {
            FieldScan s = tb::zavi::record_fields(line);
            r.sum += s.real() + s.real() + s.integer();
        } else if (code_is(line, 'C', 'U')) {
            FieldScan s = tb::zavi::record_fields(line);
            r.sum += s.real() + s.real() + s.real() + s.real() + s.real() + s.real() + s.integer();
        } else if (code_is(line, 'C', 'H')) {
            const std::string padded = tb::zavi::padded_line(line);
            FieldScan s = tb::zavi::record_fields(padded);
            r.sum += s.real() + s.real() + s.real() + s.real();
        } else if (code_is(line, 'G', 'L')) {
            FieldScan s = tb::zavi::record_fields(line);
            r.sum += s.real() + s.real() + s.real();
        } else if (code_is(line, 'P', 'A')) {
            FieldScan s = tb::zavi::record_fields(line);
            r.sum += s.integer();
        } else if (code_is(line, 'E', 'N')) {
            break;
        }
    }
    std::fclose(f);
    return r;
}

// The tight floor: the same lines read with fgets and the same fields of
// each record read with a minimal decimal reader (blanks, a sign, digits, a
// point and digits), nothing else: no padding, no checks, no conversion.
double tight_decimal(const char*& p) {
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    double v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    if (*p == '.') {
        ++p;
        double scale = 0.1;
        while (*p >= '0' && *p <= '9') {
            v += (*p++ - '0') * scale;
            scale *= 0.1;
        }
    }
    return negative ? -v : v;
}

FloorRun tight_floor(const std::string& path) {
    std::FILE* f = open_or_exit(path, "rb");
    FloorRun r;
    char buf[256];
    auto fields = [&](int n) {
        const char* p = buf + 2;
        for (int i = 0; i < n; ++i) r.sum += tight_decimal(p);
    };
    while (std::fgets(buf, sizeof buf, f)) {
        ++r.lines;
        const char a = static_cast<char>(buf[0] & ~0x20), b = static_cast<char>(buf[1] & ~0x20);
        if (a == 'L' && b == 'I') {
            fields(6);
        } else if (a == 'P' && b == 'O') {
            const char* p = buf + 2;
            r.sum += tight_decimal(p) + tight_decimal(p);
            const auto n = static_cast<int>(tight_decimal(p));
            r.sum += tight_decimal(p) + tight_decimal(p);
            for (int i = 0; i < n && std::fgets(buf, sizeof buf, f); ++i) {
                ++r.lines;
                r.sum += static_cast<double>(std::strlen(buf));
            }
        } else if (a == 'S' && b == 'H') {
            fields(6);
        } else if (a == 'C' && b == 'U') {
            fields(7);
        } else if (a == 'S' && b == 'Y' ) {
            fields(3);
        } else if ((a == 'P' && b == 'E') || (a == 'P' && b == 'A')) {
            fields(1);
        } else if ((a == 'C' && b == 'H')) {
            fields(4);
        } else if (a == 'G' && b == 'L') {
            fields(3);
        } else if (a == 'E' && b == 'N') {
            break;
        }
    }
    std::fclose(f);
    return r;
}

// Peak memory. Where the kernel allows it the peak (VmHWM) is reset before
// each conversion, so each figure is that conversion's own; otherwise the
// process's lifetime peak (ru_maxrss), which only shows growth when the
// smaller file is converted first.
long status_kb(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

bool reset_peak() {
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok && status_kb("VmHWM") >= 0;
}

long peak_kb(bool resettable) {
    if (resettable) return status_kb("VmHWM");
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct ConvertRun {
    double seconds = 0;
    long base_kb = 0;  // resident before the conversion
    long peak_kb = 0;  // peak during it
    uint64_t dad_bytes = 0;
};

ConvertRun convert(const std::string& host_path, bool resettable) {
    ConvertRun r;
    const bool reset = resettable && reset_peak();
    r.base_kb = reset ? status_kb("VmRSS") : peak_kb(false);
    tb::zavi::ConversionJob job;
    job.host = std::fopen(host_path.c_str(), "r");
    if (!job.host) {
        std::perror(host_path.c_str());
        std::exit(2);
    }
    job.plot_file_name = host_path;
    job.sheet_width = kSheetWidth;
    job.sheet_height = kSheetHeight;
    const auto t0 = std::chrono::steady_clock::now();
    tb::zavi::ConversionOutcome outcome = tb::zavi::convert_zavi_job(job);
    if (outcome.converted) ::close(outcome.dad_fd);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peak_kb = peak_kb(reset);
    if (!outcome.converted) {
        std::fprintf(stderr, "conversion of %s failed:\n", host_path.c_str());
        for (const std::string& m : outcome.messages) std::fprintf(stderr, "  %s\n", m.c_str());
        std::exit(1);
    }
    r.dad_bytes = fs::file_size(job.plot_file_name);
    fs::remove(job.plot_file_name);
    return r;
}

double floor_seconds(const std::string& path, uint64_t expected_lines, FloorRun (*floor)(const std::string&)) {
    const auto t0 = std::chrono::steady_clock::now();
    const FloorRun r = floor(path);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r.lines != expected_lines || std::isnan(r.sum)) {
        std::fprintf(stderr, "parse floor read %llu lines of %llu\n", static_cast<unsigned long long>(r.lines),
                     static_cast<unsigned long long>(expected_lines));
        std::exit(1);
    }
    return s;
}

// What the DAD file alone costs: as many bytes written as the conversion
// writes, in the same 64 KiB pieces, through the same replacement file
// (created beside the target, committed with its sync and rename).
double output_seconds(const std::string& dir, uint64_t bytes) {
    const std::string path = dir + "/output.dad";
    const std::string chunk(64 * 1024, 'x');
    const auto t0 = std::chrono::steady_clock::now();
    tb::ReplacementFile out;
    if (!out.create(path)) {
        std::perror(path.c_str());
        std::exit(2);
    }
    for (uint64_t done = 0; done < bytes; done += chunk.size())
        if (!tb::write_all(out.fd(), chunk.data(), std::min<uint64_t>(chunk.size(), bytes - done))) {
            std::perror(path.c_str());
            std::exit(2);
        }
    const int fd = out.commit();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (fd >= 0) ::close(fd);
    fs::remove(path);
    return s;
}

struct Figures {
    HostFile host;
    uint64_t host_bytes = 0;
    double floor_best = 1e30, tight_best = 1e30, convert_best = 1e30, output_best = 1e30;
    long peak_kb = 0, growth_kb = 0;
    uint64_t dad_bytes = 0;
};

Figures measure(const std::string& dir, const char* name, uint64_t records, int runs, bool resettable) {
    Figures fg;
    const std::string path = dir + "/" + name + ".tbx";
    fg.host = write_host(path, records);
    fg.host_bytes = fs::file_size(path);
    floor_seconds(path, fg.host.lines(), parse_floor);  // warm-up, not counted
    for (int i = 0; i < runs; ++i) {
        fg.tight_best = std::min(fg.tight_best, floor_seconds(path, fg.host.lines(), tight_floor));
        fg.floor_best = std::min(fg.floor_best, floor_seconds(path, fg.host.lines(), parse_floor));
        const ConvertRun c = convert(path, resettable);
        fg.convert_best = std::min(fg.convert_best, c.seconds);
        fg.peak_kb = std::max(fg.peak_kb, c.peak_kb);
        fg.growth_kb = std::max(fg.growth_kb, c.peak_kb - c.base_kb);
        fg.dad_bytes = c.dad_bytes;
        fg.output_best = std::min(fg.output_best, output_seconds(dir, c.dad_bytes));
    }
    fs::remove(path);
    return fg;
}

void row(const char* what, const Figures& fg, double seconds) {
    std::printf("  %-22s %10llu %9.3f %10.2f %10.2f\n", what, static_cast<unsigned long long>(fg.host.lines()),
                seconds, fg.host.lines() / seconds / 1e6, fg.host.records / seconds / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const double millions = argc > 1 ? std::atof(argv[1]) : 1.0;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const auto records = static_cast<uint64_t>(millions * 1e6);

    std::string dir = (fs::temp_directory_path() / "bench_zavi_XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const bool resettable = reset_peak();

    // The quarter file first: without a resettable peak the lifetime peak
    // still shows the larger file's growth.
    const Figures quarter = measure(dir, "quarter", records / 4, runs, resettable);
    const Figures full = measure(dir, "chart", records, runs, resettable);
    fs::remove_all(dir);

    std::printf("zavi_convert: chart host file, best of %d runs\n", runs);
    for (const Figures* fg : {&full, &quarter})
        std::printf("  %llu record lines + %llu text lines, host file %.1f MB, DAD file %.1f MB\n",
                    static_cast<unsigned long long>(fg->host.records),
                    static_cast<unsigned long long>(fg->host.text_lines), fg->host_bytes / 1e6, fg->dad_bytes / 1e6);
    std::printf("  %-22s %10s %9s %10s %10s\n", "", "lines", "best s", "M lines/s", "M recs/s");
    row("tight floor", full, full.tight_best);
    row("parse floor", full, full.floor_best);
    row("conversion", full, full.convert_best);
    row("DAD file written alone", full, full.output_best);
    row("tight floor, quarter", quarter, quarter.tight_best);
    row("parse floor, quarter", quarter, quarter.floor_best);
    row("conversion, quarter", quarter, quarter.convert_best);
    std::printf("  conversion / parse floor: %.2f\n", full.convert_best / full.floor_best);
    const double ratio = full.convert_best / full.tight_best;
    std::printf("  conversion / tight floor: %.2f (target at most 2.00)%s\n", ratio, ratio <= 2.0 ? "" : "  MISSED");
    std::printf("  (conversion - DAD file written alone) / tight floor: %.2f\n",
                (full.convert_best - full.output_best) / full.tight_best);
    std::printf("  peak memory of a conversion (%s):\n", resettable ? "VmHWM, reset before each" : "ru_maxrss");
    std::printf("    %-20s peak %8ld kB, growth %8ld kB\n", "full file", full.peak_kb, full.growth_kb);
    std::printf("    %-20s peak %8ld kB, growth %8ld kB\n", "quarter file", quarter.peak_kb, quarter.growth_kb);
    // Below a megabyte the growth is the allocator's noise, not the file's.
    if (full.growth_kb < 1024 && quarter.growth_kb < 1024) {
        std::printf("    growth under 1 MB for both: independent of the file size\n");
    } else {
        const double per = quarter.growth_kb > 0 ? static_cast<double>(full.growth_kb) / quarter.growth_kb : 0;
        std::printf("    growth full / quarter: %.2f (1.00: independent of the file size, 4.00: proportional)\n", per);
    }
    return 0;
}
