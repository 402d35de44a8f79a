// The document plotter against the HP-GL plotter on file and against
// plotutils' `plot -T svg`: one chart of a million line segments (short
// polylines, bars, long lines) over an A1 sheet, plotted by dist/tb-plot as
// a PDF, as an SVG and as HP-GL, and the same picture given to plot(1) as
// a GNU metafile. Then the PDF of charts of many pages, to show that peak
// memory stays flat as the page count grows. Each plot runs in a process of
// its own, so that its peak RSS is its own.
//
//   bench_documents [MILLIONS_OF_SEGMENTS]   (default 1)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

}  // namespace

int main(int argc, char** argv) {
    const double millions = argc > 1 ? std::atof(argv[1]) : 1.0;
    const auto segments_wanted = static_cast<uint64_t>(millions * 1e6);
    const std::string path = std::string(TB_DIST_DIR) + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ::setenv("PATH", path.c_str(), 1);
    write_text("tb-hpgl.cfg", "PENS 8\nP1-P2 0 0 33640 23760\nPAGE AUTOFEED\nEND\n");
    constexpr const char* kPdf = "FORMAT PDF\nPAPER A1\nEND\n";
    constexpr const char* kSvg = "FORMAT SVG\nPAPER A1\nEND\n";

    const uint64_t segments = write_chart("chart.dad", "chart.meta", segments_wanted, 1);
    std::printf("documents: %llu segments on one A1 page, DAD file %.1f MB\n",
                static_cast<unsigned long long>(segments), megabytes("chart.dad"));
    const Run hpgl = plot_on(2, nullptr);
    report("tb-plot, HP-GL on file", segments, hpgl, "hpgl01.out");
    const Run pdf = plot_on(6, kPdf);
    report("tb-plot, document PDF", segments, pdf, "plot.pdf");
    const Run svg = plot_on(6, kSvg);
    report("tb-plot, document SVG", segments, svg, "plot01.svg");
    const Run meta = run({"plot", "-T", "svg", "chart.meta"}, "plotutils.svg");
    report("plot -T svg (plotutils)", segments, meta, "plotutils.svg");
    std::printf("  PDF / HP-GL time %.2f (target at most 3), SVG / plot -T svg time %.2f\n",
                pdf.seconds / hpgl.seconds, svg.seconds / meta.seconds);

    std::printf("documents: peak memory by page count, %llu segments a page\n",
                static_cast<unsigned long long>(segments_wanted / 10));
    for (int pages : {1, 10, 40}) {
        const uint64_t n = write_chart("chart.dad", nullptr, segments_wanted / 10 * static_cast<uint64_t>(pages), pages);
        char what[64];
        std::snprintf(what, sizeof what, "PDF of %d page%s", pages, pages == 1 ? "" : "s");
        report(what, n, plot_on(6, kPdf), "plot.pdf");
    }
    for (const char* f : {"chart.dad", "chart.meta", "hpgl01.out", "plot.pdf", "plot01.svg", "plotutils.svg"})
        std::remove(f);
    return 0;
}
