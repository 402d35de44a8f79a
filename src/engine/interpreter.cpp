/*
 * Runs a plot: reads records one after another and turns each into pen, line, area, clip or page
 * actions, passing text, symbols, arcs and library operations to the render services. run_plot is
 * the loop, dispatch picks the handler, and both share the one current record. Page control works
 * by moving the file position: a page start remembers where its page begins, and a page end seeks
 * back there for further copies, windows or zooms. The page end handler signals through the
 * record's opcode whether the loop goes on. The clip state is kept in step with the reader.
 */
#include "engine/interpreter.hpp"

#include <algorithm>

#include "dad/opcodes.hpp"
#include "engine/areas.hpp"
#include "engine/engine.hpp"
#include "engine/keyboard.hpp"
#include "engine/line.hpp"
#include "engine/transform.hpp"

namespace tb::engine {

using namespace tb::dad;

// Negative selects the default pen, 0 stays 0, and positive numbers fold into 1..15: 15 stays 15,
// 16 becomes 1 and 40000 becomes 10. The fold comes before the cast, so a large number cannot
// overflow int16_t. A pen already in use is not sent to the driver again.
void select_pen(Engine& e, int32_t n) {
    int16_t pen = n < 0 ? e.draw.default_pen : n > 0 ? static_cast<int16_t>((n - 1) % 15 + 1) : int16_t{0};
    if (pen == e.draw.current_pen) return;
    e.driver->select_pen(pen);
    e.draw.current_pen = pen;
}

// Change the state through here and not by assignment, or the reader's hidden flag no longer
// matches it.
void set_clip_state(Engine& e, int16_t state) {
    e.draw.clip_state = state;
    e.reader.set_clip_hidden(state == kHiddenUntilUnclip || state == kHiddenForPage);
}

void reset_drawing_state(Engine& e) {
    DrawingState& d = e.draw;
    // No pen has the number -1 here, so the select_pen call below reaches the driver even if pen 1
    // was in use.
    d.current_pen = -1;
    d.default_pen = 1;
    select_pen(e, 1);
    set_line_style(e, 1, 0);
    e.render->reset(e);
    e.reader.set_source(e.file);  // a page always starts in the plot file
    e.desc.scaling_done = 0;
    // plot_size takes this state as its cue to scale the device afresh for the next page.
    e.xf.state = kNoTransform;
    set_clip_state(e, kNoClip);
    d.solid_shading = 0;
    d.text_being_drawn = 0;
    d.page_extent = {-10000000, -10000000};
}

// Undoes a temporary clip by going back to the page clip. A page hidden by a permanent clip stays
// hidden until the drawing state is reset.
void unclip(Engine& e) {
    if (e.draw.clip_state != kTemporaryClip && e.draw.clip_state != kHiddenUntilUnclip) return;
    e.draw.clip = e.draw.page_clip;
    update_device_clip(e);
    set_clip_state(e, kNoClip);
}

void clip(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode) {
    if (e.draw.clip_state == kHiddenForPage) return;
    // Dropping an earlier temporary clip first means the new window is cut against the page clip,
    // not against the old window. With a page clip of 0..1000 and a temporary clip of 0..100, a
    // new one of 500..600 gives 500..600 instead of nothing.
    unclip(e);
    const Box& c = e.draw.clip;
    Box i{std::max(std::min(x1, x2), c.xmin), std::max(std::min(y1, y2), c.ymin), std::min(std::max(x1, x2), c.xmax),
          std::min(std::max(y1, y2), c.ymax)};
    bool empty = i.xmin > i.xmax || i.ymin > i.ymax;
    // A window reduced to one point hides everything, as an empty one does, while one that is flat
    // in a single direction is kept.
    bool single_point = i.xmin == i.xmax && i.ymin == i.ymax;
    if (empty || single_point) {
        set_clip_state(e, mode == 1 ? kHiddenForPage : kHiddenUntilUnclip);
        return;
    }
    e.draw.clip = i;
    update_device_clip(e);
    if (mode == 1) {
        // Mode 1 is permanent: the page clip narrows too, so later unclips return to this window.
        e.draw.page_clip = i;
        set_clip_state(e, kNoClip);
    } else {
        set_clip_state(e, kTemporaryClip);
    }
}

namespace {

void polyline(Engine& e, const Record& r) {
    // Coordinates come in pairs and a leftover odd value is ignored: 6 values are 3 points and
    // give 2 lines, 5 values give 1 line, and fewer than 4 give none.
    int points = r.count / 2;
    for (int i = 0; i + 1 < points; ++i)
        line(e, r.args[2 * i], r.args[2 * i + 1], r.args[2 * i + 2], r.args[2 * i + 3]);
}

void rectangle(Engine& e, const Record& r) {
    int32_t x1 = arg(r, 0), y1 = arg(r, 1), x2 = arg(r, 2), y2 = arg(r, 3);
    line(e, x1, y1, x2, y1);
    line(e, x2, y1, x2, y2);
    line(e, x2, y2, x1, y2);
    line(e, x1, y2, x1, y1);
}

void filled_box(Engine& e, const Record& r) {
    int32_t x1 = std::min(arg(r, 0), arg(r, 2)), x2 = std::max(arg(r, 0), arg(r, 2));
    int32_t y1 = std::min(arg(r, 1), arg(r, 3)), y2 = std::max(arg(r, 1), arg(r, 3));
    const Box& c = e.draw.clip;
    if (x2 < c.xmin || x1 >= c.xmax || y2 < c.ymin || y1 >= c.ymax) return;
    x1 = std::max(x1, c.xmin);
    y1 = std::max(y1, c.ymin);
    x2 = std::min(x2, c.xmax);
    y2 = std::min(y2, c.ymax);
    // The corners are sorted again after the transform, since an axis that runs the other way on
    // the device swaps minimum and maximum.
    Point a = to_device(e.xf, x1, y1), b = to_device(e.xf, x2, y2);
    e.driver->fill_box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

void page_start(Engine& e, int32_t n) {
    e.page.page_start_position = e.file.tell();
    window_setup_at_page_start(e);
    if (e.job.pages.empty()) return;
    int32_t wanted = e.job.pages.at(e.page.page_list_position);
    if (n == wanted) return;
    // The search only runs forward and reads into the scratch record, leaving the current record
    // untouched. If page 1 starts and page 3 is wanted, it passes the start of page 2, stops just
    // after that of page 3, and plotting continues from there.
    for (;;) {
        if (e.reader.find(kPageStart, e.scratch) != FindStatus::found) break;
        // Past the record that find leaves us at.
        if (e.reader.read(e.scratch) != ReadStatus::record) break;
        if (arg(e.scratch, 0) == wanted) {
            e.page.page_start_position = e.file.tell();
            return;
        }
    }
    // No such page further on: the current page is plotted instead.
    e.file.seek(e.page.page_start_position);
}

void plot_size(Engine& e, int32_t w, int32_t h) {
    e.xf.plot_extent = {w, h};
    // The first plot size after a reset builds the scaling and transform. When a transform is
    // already there, the size acts as a permanent clip, so a view that was set up earlier is kept.
    if (e.xf.state != kNoTransform) {
        clip(e, 0, 0, w, h, 1);
        return;
    }
    e.driver->set_scaling();
    set_up_transform(e, 0, 0, w, h);
}

// end_page, with what the page shows for a driver that saves or restores views.
void call_end_page(Engine& e, int16_t kind) {
    const Box& w = e.xf.window;
    e.req.current_window = {w.xmin, w.ymin, w.xmax, w.ymax};
    e.req.plot_extent = e.xf.plot_extent;
    e.req.page_extent = e.draw.page_extent;
    // Every pass counts: a page plotted in three copies adds three.
    ++e.outputs.pages_ended;
    e.driver->end_page(kind);
}

// The page end handler turns its record into a page start when plotting goes
// on; a page end left as it is ends the plot.
void page_end(Engine& e, Record& r) {
    PageControl& pc = e.page;
    PageRequest& req = e.req;
    int32_t last = arg(r, 0);
    // With 3 copies the counter goes 3, 2, 1 and the first two page ends ask for a replay; the
    // third brings it to 0 and reloads it for the next page. Until then even the plot's last page
    // counts as not last.
    pc.copies_counter -= 1;
    if (pc.copies_counter > 0) {
        last = 0;
        req.page_action = kPageActionReplay;
    } else {
        pc.copies_counter = e.job.copies;
        if (!e.job.pages.empty()) {
            pc.page_list_position = std::min(pc.page_list_position + 1, e.job.pages.length);
            // Once the page list is used up the plot ends here, even if the file has more pages.
            if (e.job.pages.at(pc.page_list_position) == PageList::kEndMark) last = 1;
        }
    }

    if (last != 1) {
        call_end_page(e, kEndPageMore);
        reset_drawing_state(e);
        // Returning with the opcode still a page end is what makes run_plot stop.
        if (req.page_action == kPageActionAbort) {
            req.page_action = kPageActionNone;
            return;
        }
    } else {
        call_end_page(e, kEndPageLast);
        if (req.page_action <= kPageActionNone) {
            req.page_action = kPageActionNone;
            return;
        }
        reset_drawing_state(e);
        // The list position was advanced above, and the end of the replayed page will advance it
        // again, so it steps back once here.
        if (!e.job.pages.empty() && pc.page_list_position > 0) pc.page_list_position -= 1;
    }

    if (req.page_action > kPageActionNone) {
        // This position lies just after the page start record, so page_start does not run again
        // and the page search is not repeated. Without a page action there is no seek, and reading
        // goes on with the next page.
        e.file.seek(pc.page_start_position);
        switch (req.page_action) {
            case kPageActionZoom: {
                const auto& z = req.zoom_window;
                // The zoom window arrives in device units and is converted to plot units before
                // set_scaling is called; a restore window is used as plot units directly.
                Point a = to_plot(e.desc, z[0], z[1]);
                Point b = to_plot(e.desc, z[2], z[3]);
                e.driver->set_scaling();
                e.xf.state = kSettingUp;
                set_up_transform(e, a.x, a.y, b.x, b.y);
                break;
            }
            case kPageActionRestore: {
                const auto& z = req.zoom_window;
                e.driver->set_scaling();
                e.xf.state = kSettingUp;
                set_up_transform(e, z[0], z[1], z[2], z[3]);
                break;
            }
            default:
                if (e.job.window_mode == kAllWindows)
                    next_window(e);
                else if (e.job.window_mode == kOneWindow)
                    set_up_current_window(e);
                break;
        }
    }
    req.page_action = kPageActionNone;
    // Any opcode other than a page end keeps run_plot going; this record is not dispatched again.
    r.opcode = kPageStart;
}

}  // namespace

void dispatch(Engine& e, Record& r) {
    switch (r.opcode) {
        case kPolyline: polyline(e, r); break;
        case kFilledBox: filled_box(e, r); break;
        case kRectangle: rectangle(e, r); break;
        case kPen: select_pen(e, arg(r, 0)); break;
        case kLineStyle: set_line_style(e, arg(r, 0), arg(r, 1)); break;
        case kAreaStart: area_start(e, arg(r, 0), arg(r, 1)); break;
        case kAreaEnd: area_end(e); break;
        case kPageStart: page_start(e, arg(r, 0)); break;
        case kPlotSize: plot_size(e, arg(r, 0), arg(r, 1)); break;
        case kClip: clip(e, arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3), arg(r, 4)); break;
        case kUnclip: unclip(e); break;
        case kPageEnd: page_end(e, r); break;
        case kText:
        case kArc:
        case kSymbol:
        case kTextAttributes:
        case kSymbolAttributes:
        case kFont:
        case kCall:
        case kReturn:
        case kPush:
        case kTextArgument:
        case kJumpIf:
        case kSet:
        case kAdd:
        case kSubtract:
        case kMultiply:
        case kDivide: e.render->record(e, r); break;
        default: break;  // the spool header and unused opcodes
    }
}

namespace {

std::string early_end_message(const Engine& e, ReadStatus s) {
    if (s == ReadStatus::end)
        return "Plot file ends at byte " + std::to_string(e.reader.source().tell()) +
               " before its last page end.\n";
    return "Plot file damaged: " + e.reader.error().message + ".\n";
}

}  // namespace

// Number of times the pages are gone through, with counts below 1 taken as 1: 2 copies of 3 by 2
// windows make 12. The window counts are widened before they are multiplied, so their product
// cannot overflow 32 bits.
uint64_t plot_passes(const JobSettings& job) {
    const uint64_t copies = static_cast<uint64_t>(std::max<int32_t>(job.copies, 1));
    uint64_t windows = 1;
    if (job.window_mode == kAllWindows)
        windows = static_cast<uint64_t>(std::max<int32_t>(job.windows_across, 1)) *
                  static_cast<uint64_t>(std::max<int32_t>(job.windows_down, 1));
    return copies * windows;
}

void show_progress(Engine& e) {
    e.progress.update(e.outputs, plot_share(e.plot_bytes_read, e.plot_file_size, plot_passes(e.job)));
}

PlotOutcome run_plot(Engine& e) {
    PlotOutcome out;
    e.page.copies_counter = e.job.copies;
    e.reader.set_source(e.file);
    e.file.seek(0);
    for (;;) {
        const uint64_t before = e.reader.source().tell();
        ReadStatus s = e.reader.read(e.rec);
        const uint64_t after = e.reader.source().tell();
        // Only the read itself is measured. Seeks made by page handlers happen in dispatch, so a
        // replayed page counts again and pages skipped by a search do not. The test keeps the
        // unsigned difference from wrapping.
        if (after > before) e.plot_bytes_read += after - before;
        if (s != ReadStatus::record) {
            // Ends as the final page end does, without re-running a record.
            out.end = PlotEnd::damaged;
            out.message = early_end_message(e, s);
            call_end_page(e, kEndPageLast);
            return out;
        }
        ++e.records_read;
        // True once every 4096 records.
        if ((e.records_read & 4095) == 0) show_progress(e);
        // A limit of 100 lets 100 records run and replaces the 101st with a page end.
        bool over_limit = e.record_limit > 0 && e.records_read > e.record_limit;
        const bool interrupted = e.key_polling.due() && keyboard_check(e);
        out.interrupted = out.interrupted || interrupted;
        if (interrupted || over_limit) {
            // The record just read is overwritten with a final page end, so the driver still gets
            // to finish its page. A zero copies counter and a cleared page action keep page_end
            // from starting another copy.
            e.rec.opcode = kPageEnd;
            e.rec.count = 1;
            e.rec.args[0] = kFinalPage;
            e.page.copies_counter = 0;
            e.req.page_action = kPageActionNone;
        }
        dispatch(e, e.rec);
        // Tested after dispatch because page_end rewrites the opcode when plotting is to go on.
        if (e.rec.opcode == kPageEnd) return out;
    }
}

}  // namespace tb::engine
