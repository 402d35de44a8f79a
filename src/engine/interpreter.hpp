// The plot interpreter: reads the plot file record by record and turns it
// into device calls, page by page, with copies, page selection, window
// replays and the screen preview's requests.
#pragma once
#include <cstdint>
#include <string>

#include "dad/record.hpp"
#include "engine/job_settings.hpp"

namespace tb::engine {

struct Engine;

// Why run_plot returned.
enum class PlotEnd {
    completed,  // the final page end, an abort, or the record limit
    damaged,    // the file ended early or a record could not be read
};

struct PlotOutcome {
    PlotEnd end = PlotEnd::completed;
    std::string message;  // damaged: what went wrong, naming the byte offset
    bool interrupted = false;  // the user aborted the plot from the keyboard
};

// Interprets the plot file from its beginning to the final page end. A file
// that ends early or holds a damaged record ends the plot as the final page
// end would (end_page 4) and is reported in the outcome.
PlotOutcome run_plot(Engine& e);

// How often the plot file is read through: once per copy and per window.
uint64_t plot_passes(const JobSettings& job);

// Redraws the progress line (when one is shown) with the share of the plot
// file read so far.
void show_progress(Engine& e);

// Pen, line style, font, transform, clip, flags and page extent back to
// their page start values; select_pen(1) is sent.
void reset_drawing_state(Engine& e);

// n < 0: the default pen; n > 0: folded into 1..15; 0 stays 0. Sent to the
// device only when it differs from the current pen.
void select_pen(Engine& e, int32_t n);

// The clip state, and with it whether the reader hides primitives.
void set_clip_state(Engine& e, int16_t state);

// Clip and unclip records (also used by the plot size record).
void clip(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode);
void unclip(Engine& e);

// One record, as the main loop dispatches it.
void dispatch(Engine& e, dad::Record& r);

using dad::arg;  // argument i, 0 when the record lacks it

}  // namespace tb::engine
