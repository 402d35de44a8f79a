// tb-plot's engine on a chart of line segments over an A1 sheet: many short
// polylines, bars and some long lines, plotted onto an HP-GL plotter writing
// hpgl01.out and onto a device that draws nothing. Reports segments per
// second and the peak memory of the process, for a plot of one million
// segments and for one three times as large.
//
//   bench_engine_lines [MILLIONS_OF_SEGMENTS]   (default 1)
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart_mix.hpp"
#include "dad/writer.hpp"
#include "devices/driver_factory.hpp"
#include "engine/engine.hpp"
#include "engine/engine_render.hpp"
#include "engine/null_driver.hpp"
#include "engine/startup.hpp"
#include "platform/console.hpp"

namespace {

using tb::engine::Engine;

// Writes the chart; returns the number of line segments it holds.
uint64_t write_chart(const std::string& path, uint64_t segments) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(2);
    }
    bench::DadChart chart(f, 1);
    const uint64_t written = bench::make_chart(chart, segments);
    chart.finish();
    std::fclose(f);
    return written;
}

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void write_text(const char* path, const char* text) {
    std::FILE* f = std::fopen(path, "w");
    std::fputs(text, f);
    std::fclose(f);
}

struct Run {
    double seconds = 0;
    long rss_kb = 0;
    int status = 0;
};

// Plots the file with tb-plot's start-up, the keyboard read from IN_FD.
Run plot(const std::string& file, bool null_device, int in_fd) {
    int out_fd = ::open("/dev/null", O_WRONLY);
    tb::Console console(in_fd, out_fd);
    Engine e(console);
    e.render = tb::engine::make_engine_render(e);  // fonts and symbols from PATH, as tb-plot loads them
    if (null_device)
        e.make_driver = [](int, tb::DeviceContext ctx) { return std::make_unique<tb::engine::NullDriver>(ctx); };
    else
        e.make_driver = [](int type, tb::DeviceContext ctx) { return tb::make_driver(type, ctx); };
    tb::engine::Startup s;
    auto t0 = std::chrono::steady_clock::now();
    Run r;
    r.status = tb::engine::run_tb_plot(e, s, {"tb-plot", file});
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.rss_kb = peak_rss_kb();
    ::close(out_fd);
    return r;
}

void report(const char* what, uint64_t segments, const Run& r) {
    std::printf("  %-44s %6.3f s  %6.2f M segments/s  peak RSS %ld kB%s\n", what, r.seconds,
                segments / r.seconds / 1e6, r.rss_kb, r.status == 0 ? "" : "  (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
    double millions = argc > 1 ? std::atof(argv[1]) : 1.0;
    // The fonts and symbols of this build, wherever the bench is started.
    const std::string path = std::string(TB_DIST_DIR) + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ::setenv("PATH", path.c_str(), 1);
    write_text("tb-plot.cfg", "1\n2 5 0\n");
    write_text("tb-hpgl.cfg", "PENS 8\nP1-P2 0 0 33640 23760\nPAGE AUTOFEED\nEND\n");
    {
        std::FILE* f = std::fopen("tb-plot.lib", "wb");
        tb::dad::RecordWriter w(f);
        w.write(31, {100, 40, 1, 1, 1, 1});
        w.write(29, {1});
        std::fclose(f);
    }
    std::printf("engine_lines: chart over an A1 sheet; before any plot peak RSS %ld kB\n", peak_rss_kb());
    for (double scale : {1.0, 3.0}) {
        auto wanted = static_cast<uint64_t>(millions * scale * 1e6);
        uint64_t segments = write_chart("chart.dad", wanted);
        std::printf("%llu segments, DAD file %.1f MB\n", static_cast<unsigned long long>(segments),
                    std::filesystem::file_size("chart.dad") / 1e6);
        int none = ::open("/dev/null", O_RDONLY);
        report("null device", segments, plot("chart.dad", true, none));
        ::close(none);
        // A keyboard that never has a key: a pipe, and a terminal (a
        // pseudo-terminal) as when tb-plot runs in one. The interpreter looks
        // at it every 1024 records or 20 ms.
        int fds[2];
        if (::pipe(fds) == 0) {
            report("null device, keyboard on a pipe", segments, plot("chart.dad", true, fds[0]));
            ::close(fds[0]);
            ::close(fds[1]);
        }
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
            const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
            if (terminal >= 0) {
                report("null device, keyboard on a terminal", segments, plot("chart.dad", true, terminal));
                ::close(terminal);
            }
        }
        if (master >= 0) ::close(master);
        none = ::open("/dev/null", O_RDONLY);
        Run hpgl = plot("chart.dad", false, none);
        ::close(none);
        report("HP-GL plotter on file", segments, hpgl);
        std::printf("  %-44s %.1f MB\n", "hpgl01.out", std::filesystem::file_size("hpgl01.out") / 1e6);
    }
    std::remove("chart.dad");
    std::remove("hpgl01.out");
    return 0;
}
