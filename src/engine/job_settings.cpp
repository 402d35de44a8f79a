/*
 * Fills a JobSettings in stages. The plotter table entry gives the device fields, the values of
 * the spool header then override the paper and set the layout, and set_up_windows divides the plot
 * into windows. The order matters: the header's paper code replaces the one from the table, and
 * the window count is multiplied onto the copies already stored.
 */
#include "engine/job_settings.hpp"

#include <algorithm>
#include <limits>

#include "dad/opcodes.hpp"

namespace tb::engine {

namespace spool = dad::spool;

void use_plotter(JobSettings& job, const PlotterEntry& plotter) {
    job.device_type = plotter.device_type;
    job.port = plotter.port;
    job.paper_code = plotter.paper_code;
    job.config_file = plotter.config_name;
}

JobSettings default_job_settings(const PlotterEntry& plotter) {
    JobSettings job;
    use_plotter(job, plotter);
    return job;
}

int16_t turned_placement(int32_t placement) {
    // Indexed by the placement; entry 0 is never used.
    static constexpr int16_t kTurned[10] = {10, 7, 4, 1, 8, 5, 2, 9, 6, 3};
    // Keeps the index inside the table: 0, negative values and 12 alike become 1 and so return 7.
    if (placement < 1 || placement > 9) placement = 1;
    return kTurned[placement];
}

void apply_layout_values(JobSettings& job, std::span<const int32_t> v) {
    auto has = [&](int i) { return static_cast<size_t>(i) < v.size(); };

    if (has(spool::kPaper) && v[spool::kPaper] > 0) job.paper_code = v[spool::kPaper];
    // The copies are a 16-bit value, as tb-vaze writes them.
    if (has(spool::kCopies)) job.copies = std::max<int32_t>(static_cast<int16_t>(v[spool::kCopies]), 1);
    // Given in percent: 50 becomes 0.5, and a negative value becomes 0, which fits the plot to the
    // paper.
    if (has(spool::kScale)) job.scale = std::max(v[spool::kScale] / 100.0, 0.0);
    // Has to come before the placement, which is turned only when the rotation stored here is 1.
    if (has(spool::kRotation)) job.rotation = v[spool::kRotation] == 1 ? 1 : 0;
    if (has(spool::kPlacement)) {
        int32_t p = v[spool::kPlacement];
        if (job.rotation == 1 && p > 0)
            job.placement = turned_placement(p);
        else if (p < 0)
            job.placement = 5;
        else
            job.placement = static_cast<int16_t>(std::min<int32_t>(p, std::numeric_limits<int16_t>::max()));
    }
    if (has(spool::kPageCount)) {
        // Only the entries the header holds can be used.
        int held = static_cast<int>(std::min<size_t>(v.size() - spool::kPageList, PageList::kMaxEntries));
        int n = std::clamp<int32_t>(v[spool::kPageCount], 0, held);
        for (int i = 0; i < n; ++i) job.pages.entries[static_cast<size_t>(i)] = v[spool::kPageList + i];
        // With all 10 entries in use the mark goes to index 10, the extra element of the array.
        job.pages.entries[static_cast<size_t>(n)] = PageList::kEndMark;
        job.pages.length = n;
    }
}

void set_up_windows(JobSettings& job, int32_t wx, int32_t wy, int32_t column, int32_t row, int32_t plot_w,
                    int32_t plot_h) {
    job.window_width = wx;
    job.window_height = wy;
    job.window_column = column;
    job.window_row = row;
    job.plot_width = plot_w;
    job.plot_height = plot_h;
    if (wx > plot_w || wy > plot_h) {
        job.window_mode = kNoWindows;
        return;
    }
    // Rounds up so that a partial window at the edge counts: a plot 2500 wide with windows of 1000
    // gives 2499 / 1000 + 1 = 3, while 2000 gives 2.
    job.windows_across = (plot_w - 1) / wx + 1;
    job.windows_down = (plot_h - 1) / wy + 1;
    // Five percent of the window width, held at 50 above a width of 1000; a width of 400 gives 20.
    job.caption_height = wx > 1000 ? 50 : static_cast<int32_t>(wx * 0.05);
    if (column >= 1 && column <= job.windows_across && row >= 1 && row <= job.windows_down) {
        job.window_mode = kOneWindow;
    } else {
        job.window_mode = kAllWindows;
        // Each window is plotted as one copy.
        // Saturating: windows of one unit over a huge plot are far too many anyway.
        constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
        // Limited after each multiplication, because the product of three 32-bit factors could
        // exceed 64 bits. Two copies of 3 by 2 windows give 12.
        int64_t copies = std::min<int64_t>(int64_t{std::max<int32_t>(job.copies, 1)} * job.windows_across, kMax);
        job.copies = static_cast<int32_t>(std::min<int64_t>(copies * job.windows_down, kMax));
    }
}

}  // namespace tb::engine
