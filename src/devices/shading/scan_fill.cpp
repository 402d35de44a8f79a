#include "devices/shading/scan_fill.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "devices/shading/hatch_frame.hpp"

namespace tb {

namespace {

// Frame coordinates of 32-bit input span up to 33 bits; the products of two
// of them need more than 64.
using Wide = __int128;

// A transformed edge, lower end (smaller y) first.
struct FrameEdge {
    int64_t x1, y1, x2, y2;
};

// One per stored edge, in order of the lower end.
struct EdgeRecord {
    int64_t x1, y1;           // lower end
    int64_t end_y;            // y2
    int64_t dx;               // |x2 - x1|
    int64_t dy;               // y2 - y1 > 0
    int64_t step;             // direction * trunc(dx * spacing / dy): x change per line
    int64_t twice_remainder;  // 2 * (dx * spacing - dy * |step|)
    int32_t direction;        // sign of x2 - x1
    int32_t vertical;         // 1 when x1 == x2
};

// An active edge: x is its crossing with the current scan line, kept by a
// rounding line walk. Active edges are held by value so that each scan line
// reads them in order.
struct EdgeWalk {
    int64_t x;
    int64_t step;
    int64_t twice_remainder;
    int64_t error;
    int64_t dy;
    int64_t end_y;
    int32_t direction;
    int32_t vertical;
};

constexpr int64_t kStartYmin = 32000;
constexpr int64_t kStartYmax = -32000;

int32_t saturate32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void report_no_memory(ShadeHost& host, std::size_t edge_count) {
    const int n = static_cast<int>(std::min<std::size_t>(edge_count, std::numeric_limits<int>::max()));
    char line[96];
    std::snprintf(line, sizeof line, "Insufficient memory available to shade %d vector polygon.\n", n);
    host.print_message(line);
    host.print_message("Command ignored.\n");
}

// Reserves COUNT elements if they fit in what is left of BUDGET.
template <class T>
bool reserve_within(std::vector<T>& v, std::size_t count, std::size_t& budget) {
    if (count > budget / sizeof(T)) return false;
    try {
        v.reserve(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    budget -= count * sizeof(T);
    return true;
}

// Shell sort by lower y, largest first (gaps n/2, n/4, ..., 1); the sweep
// takes the edges from the back, lowest first.
void shell_sort_descending(std::vector<FrameEdge>& e) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(e.size());
    for (std::ptrdiff_t gap = n / 2; gap > 0; gap /= 2)
        for (std::ptrdiff_t i = gap; i < n; ++i)
            for (std::ptrdiff_t j = i - gap; j >= 0 && e[j].y1 < e[j + gap].y1; j -= gap)
                std::swap(e[j], e[j + gap]);
}

EdgeRecord make_record(const FrameEdge& e, int64_t spacing) {
    EdgeRecord r{};
    const int64_t diff = e.x2 - e.x1;
    r.x1 = e.x1;
    r.y1 = e.y1;
    r.end_y = e.y2;
    r.dx = diff < 0 ? -diff : diff;
    r.dy = e.y2 - e.y1;
    r.direction = diff > 0 ? 1 : diff < 0 ? -1 : 0;
    r.vertical = diff == 0 ? 1 : 0;
    // An edge with dy <= spacing is active on one scan line at most and is
    // dropped before it is ever advanced: its step is never used and is
    // computed with dy for spacing, which keeps |step| <= dx for all edges.
    const Wide run = static_cast<Wide>(r.dx) * std::min(spacing, r.dy);
    const int64_t whole = static_cast<int64_t>(run / r.dy);
    r.step = r.direction * whole;
    r.twice_remainder = static_cast<int64_t>(2 * (run - static_cast<Wide>(r.dy) * whole));
    return r;
}

// The walk of record R placed on scan line Y (y1 <= Y < y2).
EdgeWalk activate(const EdgeRecord& r, int64_t y) {
    const Wide error = 2 * static_cast<Wide>(r.dx) * (y - r.y1);
    const Wide two_dy = 2 * static_cast<Wide>(r.dy);
    const Wide q = error / two_dy;
    EdgeWalk w;
    w.x = r.x1 + r.direction * static_cast<int64_t>(q);
    w.step = r.step;
    w.twice_remainder = r.twice_remainder;
    w.error = static_cast<int64_t>(error - two_dy * q);
    w.dy = r.dy;
    w.end_y = r.end_y;
    w.direction = r.direction;
    w.vertical = r.vertical;
    return w;
}

// To the next scan line. Written without a branch: the carry is taken on
// about every other line of a sloping edge and would be mispredicted.
void advance(EdgeWalk& w) {
    const int64_t error = w.error + w.twice_remainder;
    const int64_t carry = -static_cast<int64_t>(error >= w.dy);  // all ones or 0
    w.x += w.step + (w.direction & carry);
    w.error = error - ((2 * w.dy) & carry);
}

// The scan lines, one after the other: drop the edges that end on the line
// and advance the others; sort the list by x with neighbour swaps; take the
// edges that begin on the line, each inserted before the first entry of
// greater x; draw the spans.
class Sweep {
public:
    Sweep(ShadeHost& host, const ShadingParameters& params, const std::vector<EdgeRecord>& records,
          std::vector<EdgeWalk>& active, std::vector<EdgeWalk>& incoming)
        : host_(host), params_(params), rec_(records), active_(active), incoming_(incoming) {}

    void run(int64_t y, int64_t ymax) {
        const int64_t spacing = params_.hatch_spacing;
        for (; y < ymax; y += spacing) {
            if (active_.empty()) {
                if (next_ == rec_.size()) return;
                y = skip_empty_lines(y, rec_[next_].y1);
                if (y >= ymax) return;
            }
            update_active(y);
            take_newcomers(y);
            draw_spans(y);
        }
    }

private:
    // With nothing active, the first scan line at or beyond LOWER (a gap
    // between parts of an area costs no time).
    int64_t skip_empty_lines(int64_t y, int64_t lower) const {
        if (lower <= y) return y;
        const int64_t spacing = params_.hatch_spacing;
        return y + (lower - y + spacing - 1) / spacing * spacing;
    }

    // Drop, advance and sort in one pass, in place: each advanced edge is
    // moved left past the kept ones of greater x (an insertion sort by
    // neighbour swaps; stable, so entries of equal x keep their order; from
    // one line to the next the order rarely changes).
    void update_active(int64_t y) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < active_.size(); ++i) {
            EdgeWalk w = active_[i];  // a copy, written back once
            if (w.end_y <= y) continue;
            advance(w);
            std::size_t j = kept++;
            while (j > 0 && active_[j - 1].x > w.x) {
                active_[j] = active_[j - 1];
                --j;
            }
            active_[j] = w;
        }
        active_.resize(kept);
    }

    // Takes the edges whose lower end has been reached (skipping those that
    // also end on this line). All of one line's newcomers are sorted by x
    // (stably) and merged at once, each after the active entries of equal
    // x: the order that inserting them one after the other gives.
    void take_newcomers(int64_t y) {
        incoming_.clear();
        for (; next_ < rec_.size() && rec_[next_].y1 <= y; ++next_)
            if (rec_[next_].end_y > y) incoming_.push_back(activate(rec_[next_], y));
        if (incoming_.empty()) return;
        std::stable_sort(incoming_.begin(), incoming_.end(),
                         [](const EdgeWalk& a, const EdgeWalk& b) { return a.x < b.x; });
        // From the back, in place: each newcomer goes before the first entry
        // of greater x, and the entries from there on move up in one block.
        std::size_t i = active_.size(), j = incoming_.size();
        active_.resize(i + j);
        EdgeWalk* const list = active_.data();
        auto greater = [](int64_t x, const EdgeWalk& e) { return x < e.x; };
        while (j > 0) {
            const EdgeWalk& w = incoming_[j - 1];
            const std::size_t p = static_cast<std::size_t>(std::upper_bound(list, list + i, w.x, greater) - list);
            std::copy_backward(list + p, list + i, list + i + j);
            list[p + j - 1] = w;
            i = p;
            --j;
        }
    }

    // Joins the 1st and 2nd, 3rd and 4th ... crossing.
    void draw_spans(int64_t y) {
        const std::size_t pairs = active_.size() / 2;
        if (params_.solid) {
            const int32_t device_y = saturate32(y);
            for (std::size_t i = 0; i < pairs; ++i) {
                const EdgeWalk& left = active_[2 * i];
                draw_solid_span(left.x + left.vertical, active_[2 * i + 1].x - left.vertical, device_y);
            }
        } else {
            for (std::size_t i = 0; i < pairs; ++i)
                draw_hatch_span(active_[2 * i].x + 1, active_[2 * i + 1].x - 1, y);
        }
    }

    // Device units; a vertical left edge insets both ends by one.
    void draw_solid_span(int64_t x_start, int64_t x_end, int32_t y) {
        if (x_start > x_end) return;
        host_.move_to(saturate32(x_start), y);
        host_.draw_to(saturate32(x_end), y);
    }

    // Hatch frame, one unit inside both crossings; turned back into plot
    // units, then into device units.
    void draw_hatch_span(int64_t u_start, int64_t u_end, int64_t v) {
        if (u_start >= u_end) return;
        const DevicePoint a = plot_to_device(from_hatch_frame(u_start, v, params_.hatch_cos, params_.hatch_sin));
        const DevicePoint b = plot_to_device(from_hatch_frame(u_end, v, params_.hatch_cos, params_.hatch_sin));
        host_.move_to(a.x, a.y);
        host_.draw_to(b.x, b.y);
    }

    DevicePoint plot_to_device(PlotPoint p) const { return host_.to_device(saturate32(p.x), saturate32(p.y)); }

    ShadeHost& host_;
    const ShadingParameters& params_;
    const std::vector<EdgeRecord>& rec_;  // in order of lower y
    std::vector<EdgeWalk>& active_;       // by x
    std::vector<EdgeWalk>& incoming_;     // this line's newcomers, by x
    std::size_t next_ = 0;                // first record not yet taken
};

}  // namespace

bool scan_fill(ShadeHost& host, std::span<const ShadeEdge> edges,
               const ShadingParameters& params, std::size_t memory_limit) {
    std::size_t budget = memory_limit;
    std::vector<FrameEdge> frame;
    if (!reserve_within(frame, edges.size(), budget)) {
        report_no_memory(host, edges.size());
        return false;
    }

    // Into the pass's frame; edges along a scan line are dropped.
    const bool as_given = params.solid && host.text_being_drawn();
    int64_t ymin = kStartYmin, ymax = kStartYmax;
    for (const ShadeEdge& e : edges) {
        FrameEdge f;
        if (params.solid) {
            DevicePoint a{e.x1, e.y1}, b{e.x2, e.y2};
            if (!as_given) {
                a = host.to_device(e.x1, e.y1);
                b = host.to_device(e.x2, e.y2);
            }
            f = {a.x, a.y, b.x, b.y};
        } else {
            const FramePoint a = to_hatch_frame(e.x1, e.y1, params.hatch_cos, params.hatch_sin);
            const FramePoint b = to_hatch_frame(e.x2, e.y2, params.hatch_cos, params.hatch_sin);
            f = {a.u, a.v, b.u, b.v};
        }
        if (f.y1 == f.y2) continue;
        if (f.y1 > f.y2) f = {f.x2, f.y2, f.x1, f.y1};
        ymin = std::min(ymin, f.y1);
        ymax = std::max(ymax, f.y2);
        frame.push_back(f);
    }

    shell_sort_descending(frame);

    const int64_t spacing = std::max<int64_t>(params.hatch_spacing, 1);
    // The active stores hold one entry per record at most, so the sweep
    // never allocates.
    const std::size_t m = frame.size();
    std::vector<EdgeRecord> records;
    std::vector<EdgeWalk> active, incoming;
    if (!reserve_within(records, m, budget) || !reserve_within(active, m, budget) ||
        !reserve_within(incoming, m, budget)) {
        report_no_memory(host, edges.size());
        return false;
    }
    for (auto it = frame.rbegin(); it != frame.rend(); ++it) records.push_back(make_record(*it, spacing));
    frame = {};

    // Hatch lines lie on the multiples of the spacing, so that neighbouring
    // areas of one pattern hatch continuously.
    const int64_t first = params.solid ? ymin + spacing
                                       : (ymin / spacing) * spacing + (ymin >= 0 ? spacing : 0);
    ShadingParameters used = params;
    used.hatch_spacing = spacing;
    Sweep(host, used, records, active, incoming).run(first, ymax);
    return true;
}

}  // namespace tb
