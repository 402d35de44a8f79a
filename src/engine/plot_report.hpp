// What tb-plot tells on standard error beside its console texts: the
// plotter table it used and the files or devices it wrote, the port
// failures, and a progress line on a terminal during long plots.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/plot_outputs.hpp"

namespace tb::engine {

// Where the lines go. Empty: nowhere (tests and embedded runs).
struct Diagnostics {
    std::function<void(std::string_view)> write;
    // A terminal that shows a progress line redrawn in place.
    bool terminal = false;
    // The terminal belongs to a window (tb-vaze's command window around
    // this plot, or a screen preview): nothing is written to it.
    bool held_back = false;

    bool active() const { return write && !(terminal && held_back); }
    void line(std::string_view text) const;  // TEXT plus a line end
};

// 154599 as "154,599".
std::string grouped(uint64_t n);

// A pen plotter's page: "page 1: pen down 12.34 m, pen up 5.67 m, 3 pen
// changes, 1,234 segments", and ", plot time about 2:05" where it is known.
std::string pen_page_text(int page, const PageStatistics& s);

// The lines after a plot: the table, then one per file or device, then one
// per page of a pen plotter.
// TABLE_PATH empty when no plotter table was read.
std::vector<std::string> outcome_lines(const PlotOutputs& outputs, const std::string& table_path);

// The share of a plot done for its progress line: BYTES_READ of the plot
// file's records so far (a page is read once for each copy, the whole plot
// once for each window) of FILE_SIZE read PASSES times. Below 1 until the
// plot has ended, as the device may still be at work on the last page.
double plot_share(uint64_t bytes_read, uint64_t file_size, uint64_t passes);

// The progress line: bytes sent, share done, rate and time left, redrawn in
// place at most a few times a second; shown while a serial or parallel port
// is written, or once the plot has run 2 seconds.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressLine(const Diagnostics& diag, Clock::time_point start = Clock::now())
        : diag_(diag), start_(start), last_(start) {}

    // SHARE 0..1 of the plot done so far.
    void update(const PlotOutputs& outputs, double share, Clock::time_point now = Clock::now());
    // Removes the line (before any other text, and at the end).
    void clear();

    // The text of the line (no redraw codes).
    static std::string text(uint64_t bytes, bool device, double share, double seconds);

private:
    const Diagnostics& diag_;
    Clock::time_point start_;
    Clock::time_point last_;
    bool shown_ = false;
};

}  // namespace tb::engine
