// The lines tb-plot writes on standard error about a plot's outcome, and the
// progress line on a terminal.
#include "engine/plot_report.hpp"

#include <gtest/gtest.h>

#include "engine/interpreter.hpp"

namespace tb::engine {
namespace {

using namespace std::chrono_literals;

TEST(PlotReport, SizesAreGroupedInThousands) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {154599, "154,599"}, {1234567890, "1,234,567,890"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(grouped(n), text);
}

TEST(PlotReport, OneLinePerFileOrDeviceAfterTheTable) {
    PlotOutputs out;
    out.written = {{"hpgl01.out", 154599, 1, false, true},
                   {"hpgl02.out", 1, 2, false, true},
                   {"/dev/ttyS0", 2048, 3, true, true},
                   {"raster.out", 88, 1, false, false},
                   {"plotters", 5242880, 2, true, true, 17},
                   {"plotters", 4096, 0, true, false, 18}};
    EXPECT_EQ(outcome_lines(out, "/etc/tb/tb-plot.cfg"),
              (std::vector<std::string>{"tb-plot: plotter table /etc/tb/tb-plot.cfg",
                                        "tb-plot: wrote hpgl01.out (1 page, 154,599 bytes)",
                                        "tb-plot: wrote hpgl02.out (2 pages, 1 byte)",
                                        "tb-plot: sent 2,048 bytes to /dev/ttyS0",
                                        "tb-plot: raster.out not written; the file there is as it was",
                                        "tb-plot: sent to plotters as job 17 (5,242,880 bytes)",
                                        "tb-plot: job 18 on plotters cancelled; nothing prints"}));
    EXPECT_TRUE(outcome_lines(PlotOutputs{}, "").empty());
}

TEST(PlotReport, APenPlottersPagesAfterItsFiles) {
    PlotOutputs out;
    out.written = {{"hpgl01.out", 3000, 2, false, true}};
    out.pen_plotter_pages = {{12.345, 5.6749, 1, 1, std::nullopt}, {0, 0.004, 12, 1234567, 3725.4}};
    EXPECT_EQ(outcome_lines(out, ""),
              (std::vector<std::string>{
                  "tb-plot: wrote hpgl01.out (2 pages, 3,000 bytes)",
                  "tb-plot: page 1: pen down 12.35 m, pen up 5.67 m, 1 pen change, 1 segment",
                  "tb-plot: page 2: pen down 0.00 m, pen up 0.00 m, 12 pen changes, 1,234,567 segments, "
                  "plot time about 1:02:05"}));
}

// What a terminal receives: the line is drawn for a device at once and
// for files only after 2 seconds, redrawn at most every 250 ms, removed at
// the end, and never drawn while a window owns the terminal.
// The share counts every pass over the file (copies, windows) and stays
// short of 100 % while the plot has not ended.
TEST(PlotReport, ShareOfThePlotDone) {
    struct Case {
        uint64_t read, size, passes;
        double share;
    } cases[] = {
        {0, 1000, 1, 0.0},       {500, 1000, 1, 0.5},   {1000, 1000, 1, 0.99},
        {1000, 1000, 4, 0.25},   {3000, 1000, 4, 0.75}, {500, 1000, 0, 0.5},
        {100, 0, 1, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(plot_share(c.read, c.size, c.passes), c.share) << c.read << " " << c.size << " " << c.passes;

    JobSettings job;
    EXPECT_EQ(plot_passes(job), 1u);  // copies 0 plots once
    job.copies = 3;
    EXPECT_EQ(plot_passes(job), 3u);
    job.window_mode = kAllWindows;
    job.windows_across = 2;
    job.windows_down = 5;
    EXPECT_EQ(plot_passes(job), 30u);
    job.window_mode = kOneWindow;
    EXPECT_EQ(plot_passes(job), 3u);
}

TEST(PlotReport, ProgressLineOnATerminal) {
    std::string screen;
    Diagnostics diag;
    diag.write = [&](std::string_view s) { screen += s; };
    diag.terminal = true;
    const auto t0 = ProgressLine::Clock::time_point{};
    PlotOutputs out;
    out.bytes_sent = 4800;

    ProgressLine file_plot(diag, t0);
    file_plot.update(out, 0.5, t0 + 1s);
    EXPECT_EQ(screen, "");
    file_plot.update(out, 0.5, t0 + 2s);
    EXPECT_EQ(screen, "\rtb-plot: 4,800 bytes written, 50% done, 2,400 bytes/s, 0:02 left\x1b[K");
    screen.clear();
    file_plot.update(out, 0.6, t0 + 2s + 100ms);
    EXPECT_EQ(screen, "");  // too soon to redraw
    file_plot.clear();
    EXPECT_EQ(screen, "\r\x1b[K");

    screen.clear();
    out.sending_to_device = true;
    ProgressLine device_plot(diag, t0);
    device_plot.update(out, 0.25, t0 + 1s);
    EXPECT_EQ(screen, "\rtb-plot: 4,800 bytes sent, 25% done, 4,800 bytes/s, 0:03 left\x1b[K");

    screen.clear();
    diag.held_back = true;
    ProgressLine held(diag, t0);
    held.update(out, 0.25, t0 + 5s);
    held.clear();
    diag.line("tb-plot: wrote x");
    EXPECT_EQ(screen, "");

    diag.terminal = false;  // a file or pipe: lines, but no progress
    ProgressLine piped(diag, t0);
    piped.update(out, 0.25, t0 + 5s);
    diag.line("tb-plot: wrote x");
    EXPECT_EQ(screen, "tb-plot: wrote x\n");
}

}  // namespace
}  // namespace tb::engine
