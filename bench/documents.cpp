// The document plotter against the HP-GL plotter on file and against
// plotutils' `plot -T svg` and `plot -T png`: one chart of line segments
// (short polylines, bars, long lines) over an A1 sheet, plotted by
// dist/tb-plot as a PDF, an SVG, a PNG at 150 dpi and as HP-GL, and the
// same picture given to plot(1) as a GNU metafile. The programs run in
// interleaved rounds and the medians are reported with their ratios. Then
// PDF and SVG of many pages, to show that peak memory stays flat as the
// page count grows. Each plot runs in a process of its own, so that its
// peak RSS is its own.
//
//   bench_documents [MILLIONS_OF_SEGMENTS ...]   (default 1 4)
//   ROUNDS=N (default 3)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "chart_mix.hpp"
#include "dad/writer.hpp"

namespace {

constexpr int32_t kWidth = bench::kChartWidth, kHeight = bench::kChartHeight;  // A1 landscape

// The chart as a DAD file of PAGES pages and, when META is open, as a GNU
// metafile of the same lines (y turned up, as the metafile has it). Bars are
// outlines, so that every driver draws the same lines.
class DocumentChart final : public bench::ChartSink {
public:
    DocumentChart(std::FILE* dad, std::FILE* meta) : w_(dad), meta_(meta) {
        std::vector<int32_t> header(23, 0);
        header[0] = 1;  // plotter 1 of TB-PLOT.CFG
        header[4] = 1;  // one copy, fitted, centred
        header[7] = 5;
        w_.write(1000, header);
        if (meta_) std::fprintf(meta_, "#PLOT 2\no\ns 0 0 %d %d\n", kWidth, kHeight);
    }
    void finish() {
        if (page_open_) w_.write(29, {1});
        if (meta_) std::fputs("x\n", meta_);
    }
    void page(int page) override {
        if (page_open_) w_.write(29, {0});
        w_.write(17, {page});
        w_.write(21, {kWidth, kHeight});
        page_open_ = true;
    }
    void pen(int32_t p) override { w_.write(11, {p}); }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { polyline({x1, y1, x2, y2}); }
    void bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        polyline({x1, y1, x2, y1, x2, y2, x1, y2, x1, y1});
    }
    void polyline(const std::vector<int32_t>& p) override {
        w_.write(1, p);
        if (!meta_) return;
        for (std::size_t i = 0; i < p.size(); i += 2)
            std::fprintf(meta_, "%c %d %d\n", i == 0 ? '$' : ')', p[i], kHeight - p[i + 1]);
        std::fputs("E\n", meta_);
    }

private:
    tb::dad::RecordWriter w_;
    std::FILE* meta_;
    bool page_open_ = false;
};

uint64_t write_chart(const std::string& dad, const char* meta, uint64_t segments, int pages) {
    std::FILE* f = std::fopen(dad.c_str(), "wb");
    std::FILE* m = meta ? std::fopen(meta, "w") : nullptr;
    if (!f || (meta && !m)) {
        std::perror("bench_documents");
        std::exit(2);
    }
    uint64_t written = 0;
    {
        DocumentChart chart(f, m);
        written = bench::make_chart(chart, segments, pages);
        chart.finish();
    }
    std::fclose(f);
    if (m) std::fclose(m);
    return written;
}

void write_text(const char* path, const std::string& text) {
    std::FILE* f = std::fopen(path, "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

struct Run {
    double seconds = 0;
    long rss_kb = 0;
    bool ok = false;
};

// Runs ARGS with standard input from /dev/null and standard output to OUT.
Run run(const std::vector<std::string>& args, const char* out = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(in == 0 ? o : ::open("/dev/null", O_WRONLY), 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage u{};
    ::wait4(pid, &status, 0, &u);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.rss_kb = u.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double megabytes(const char* path) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<double>(n) / 1e6;
}

void report(const char* what, uint64_t segments, const Run& r, const char* file) {
    std::printf("  %-30s %7.3f s  %6.2f M segments/s  peak RSS %7ld kB  %-10s %7.1f MB%s\n", what, r.seconds,
                static_cast<double>(segments) / r.seconds / 1e6, r.rss_kb, file, megabytes(file),
                r.ok ? "" : "  (FAILED)");
}

Run plot_on(int device_type, const char* doc_config) {
    write_text("tb-plot.cfg", "1\n" + std::to_string(device_type) + " 5 0\n");
    if (doc_config) write_text("tb-doc.cfg", doc_config);
    return run({"tb-plot", "chart.dad"});
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Contender {
    const char* what;
    const char* file;
    std::function<Run()> go;
    std::vector<double> seconds;
    long rss_kb = 0;
    bool ok = true;
    double time() const { return median(seconds); }
};

constexpr const char* kPdf = "FORMAT PDF\nPAPER A1\nEND\n";
constexpr const char* kSvg = "FORMAT SVG\nPAPER A1\nEND\n";
constexpr const char* kPng = "FORMAT PNG\nPAPER A1\nRESOLUTION 150\nEND\n";

void side_by_side(uint64_t segments_wanted, int rounds) {
    const uint64_t segments = write_chart("chart.dad", "chart.meta", segments_wanted, 1);
    std::printf("documents: %llu segments on one A1 page, DAD file %.1f MB, medians of %d interleaved rounds\n",
                static_cast<unsigned long long>(segments), megabytes("chart.dad"), rounds);
    // A1 at 150 dpi, as the document plotter makes it.
    const std::string png_size = "4967x3508";
    std::vector<Contender> all = {
        {"tb-plot, HP-GL on file", "hpgl01.out", [] { return plot_on(2, nullptr); }},
        {"tb-plot, document PDF", "plot.pdf", [] { return plot_on(6, kPdf); }},
        {"tb-plot, document SVG", "plot01.svg", [] { return plot_on(6, kSvg); }},
        {"tb-plot, document PNG 150 dpi", "plot01.png", [] { return plot_on(6, kPng); }},
        {"plot -T svg (plotutils)", "plotutils.svg",
         [] { return run({"plot", "-T", "svg", "chart.meta"}, "plotutils.svg"); }},
        {"plot -T png (plotutils)", "plotutils.png",
         [&] { return run({"plot", "-T", "png", "--bitmap-size", png_size, "chart.meta"}, "plotutils.png"); }},
    };
    for (int r = 0; r < rounds; ++r)
        for (Contender& c : all) {
            const Run x = c.go();
            c.seconds.push_back(x.seconds);
            c.rss_kb = std::max(c.rss_kb, x.rss_kb);
            c.ok = c.ok && x.ok;
        }
    for (const Contender& c : all) {
        Run r;
        r.seconds = c.time();
        r.rss_kb = c.rss_kb;
        r.ok = c.ok;
        report(c.what, segments, r, c.file);
    }
    const double hpgl = all[0].time(), pdf = all[1].time(), svg = all[2].time(), png = all[3].time();
    std::printf("  ours / theirs: PDF / HP-GL %.2f (target <= 3), SVG / HP-GL %.2f (target <= 1.5),\n"
                "                 SVG / plot -T svg %.2f (target < 1), PNG / plot -T png %.2f (target <= 1)\n",
                pdf / hpgl, svg / hpgl, svg / all[4].time(), png / all[5].time());
}

void pages_memory(uint64_t per_page, const char* what, const char* config, const char* file) {
    std::printf("documents: %s peak memory by page count, %llu segments a page\n", what,
                static_cast<unsigned long long>(per_page));
    for (int pages : {1, 10, 40}) {
        const uint64_t n = write_chart("chart.dad", nullptr, per_page * static_cast<uint64_t>(pages), pages);
        char label[64];
        std::snprintf(label, sizeof label, "%s of %d page%s", what, pages, pages == 1 ? "" : "s");
        report(label, n, plot_on(6, config), file);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> millions;
    for (int i = 1; i < argc; ++i) millions.push_back(std::atof(argv[i]));
    if (millions.empty()) millions = {1, 4};
    const char* rounds_env = std::getenv("ROUNDS");
    const int rounds = rounds_env ? std::max(1, std::atoi(rounds_env)) : 3;
    const std::string path = std::string(TB_DIST_DIR) + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ::setenv("PATH", path.c_str(), 1);
    write_text("tb-hpgl.cfg", "PENS 8\nP1-P2 0 0 33640 23760\nPAGE AUTOFEED\nEND\n");

    for (const double m : millions) side_by_side(static_cast<uint64_t>(m * 1e6), rounds);
    pages_memory(100000, "PDF", kPdf, "plot.pdf");
    pages_memory(100000, "SVG", kSvg, "plot01.svg");
    for (const char* f : {"chart.dad", "chart.meta", "hpgl01.out", "plot.pdf", "plotutils.svg", "plotutils.png"})
        std::remove(f);
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("plot", 0) == 0) std::filesystem::remove(entry.path());
    return 0;
}
