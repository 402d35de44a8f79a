/*
 * Formats the counters of a plot as text and decides when a progress line may be drawn. During a
 * plot, update rations the redraws, text builds the line from the byte count and the share that
 * plot_share works out, and clear wipes it so that other output starts on an empty row. After the
 * plot, outcome_lines returns finished lines for the caller to pass to Diagnostics::line.
 */
#include "engine/plot_report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tb::engine {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(2);
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

// Rounds to whole seconds before splitting, so 59.6 gives 1:00 and not 0:60; negative times give
// 0:00 and 3725 gives 1:02:05.
std::string duration_text(double seconds) {
    const long s = static_cast<long>(std::lround(std::max(seconds, 0.0)));
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

std::string pages_text(int pages) { return std::to_string(pages) + (pages == 1 ? " page" : " pages"); }

}  // namespace

void Diagnostics::line(std::string_view text) const {
    if (!active()) return;
    std::string s(text);
    s += '\n';
    write(s);
}

std::string grouped(uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 154599 at i = 3.
        // Testing i > 0 keeps it off the front.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::vector<std::string> outcome_lines(const PlotOutputs& outputs, const std::string& table_path) {
    std::vector<std::string> lines;
    if (!table_path.empty()) lines.push_back("tb-plot: plotter table " + table_path);
    for (const WrittenOutput& w : outputs.written) {
        const std::string size = grouped(w.bytes) + (w.bytes == 1 ? " byte" : " bytes");
        // The first match wins: a job number outranks the device flag, and the device flag
        // outranks kept.
        if (w.job > 0 && !w.kept)
            lines.push_back("tb-plot: job " + std::to_string(w.job) + " on " + w.path + " cancelled; nothing prints");
        else if (w.job > 0)
            lines.push_back("tb-plot: sent to " + w.path + " as job " + std::to_string(w.job) + " (" + size + ")");
        else if (w.device)
            lines.push_back("tb-plot: sent " + size + " to " + w.path);
        else if (w.kept)
            lines.push_back("tb-plot: wrote " + w.path + " (" + pages_text(w.pages) + ", " + size + ")");
        else
            lines.push_back("tb-plot: " + w.path + " not written; the file there is as it was");
    }
    for (std::size_t p = 0; p < outputs.pen_plotter_pages.size(); ++p)
        lines.push_back("tb-plot: " + pen_page_text(static_cast<int>(p + 1), outputs.pen_plotter_pages[p]));
    return lines;
}

std::string pen_page_text(int page, const PageStatistics& s) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "page %d: pen down %.2f m, pen up %.2f m, ", page, s.pen_down_m, s.pen_up_m);
    std::string out = buf;
    out += grouped(s.pen_changes) + (s.pen_changes == 1 ? " pen change, " : " pen changes, ");
    out += grouped(s.segments) + (s.segments == 1 ? " segment" : " segments");
    if (s.seconds) out += ", plot time about " + duration_text(*s.seconds);
    return out;
}

double plot_share(uint64_t bytes_read, uint64_t file_size, uint64_t passes) {
    constexpr double kMostBeforeTheEnd = 0.99;
    // Zero passes count as one. 500 bytes read of a 1000 byte file in 2 passes give 0.25.
    const double total = static_cast<double>(file_size) * static_cast<double>(std::max<uint64_t>(passes, 1));
    if (total <= 0) return 0.0;
    return std::min(static_cast<double>(bytes_read) / total, kMostBeforeTheEnd);
}

std::string ProgressLine::text(uint64_t bytes, bool device, double share, double seconds) {
    share = std::clamp(share, 0.0, 1.0);
    std::string s = "tb-plot: ";
    s += grouped(bytes) + (device ? " bytes sent, " : " bytes written, ");
    s += std::to_string(static_cast<int>(share * 100.0)) + "% done";
    if (seconds > 0) {
        s += ", " + grouped(static_cast<uint64_t>(static_cast<double>(bytes) / seconds)) + " bytes/s";
        // Assumes the rest runs at the average pace so far: 30 s at share 0.25 leave 30 * 0.75 /
        // 0.25 = 90 s. Tiny shares are left out, as they would divide by almost nothing.
        if (share > 0.001) s += ", " + duration_text(seconds * (1.0 - share) / share) + " left";
    }
    return s;
}

void ProgressLine::update(const PlotOutputs& outputs, double share, Clock::time_point now) {
    if (!diag_.active() || !diag_.terminal) return;
    if (!outputs.sending_to_device && now - start_ < kQuietStart) return;
    // The first drawing is not held up by this interval, nor is one after clear, which resets
    // shown_.
    if (shown_ && now - last_ < kRedrawEvery) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // The escape code erases to the end of the row, so a shorter text leaves no tail of a longer
    // one.
    diag_.write("\r" + text(outputs.bytes_sent, outputs.sending_to_device, share, seconds) + "\x1b[K");
    shown_ = true;
}

void ProgressLine::clear() {
    if (!shown_) return;
    shown_ = false;
    if (diag_.active()) diag_.write("\r\x1b[K");
}

}  // namespace tb::engine
