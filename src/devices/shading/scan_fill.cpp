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

// A transformed edge, lower end (smaller y) first.
struct FrameEdge {
    int64_t x1, y1, x2, y2;
};

// The walk of one edge down the scan lines: x is the crossing with the
// current scan line, kept by a rounding line walk of x change per line
// step + twice_remainder / (2 * dy).
struct EdgeRecord {
    int64_t x;                // current crossing
    int64_t step;             // whole x change per scan line
    int64_t twice_remainder;  // 2 * (dx * spacing - dy * |step|)
    int64_t error;
    int64_t dy;
    int64_t end_y;
    int64_t x1, y1, dx;       // for activation
    int32_t direction;        // sign of x2 - x1
    int32_t vertical;         // 1 when x1 == x2
};

using Wide = __int128;  // frame coordinates span up to 33 bits; their products need more than 64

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
    r.dx = diff < 0 ? -diff : diff;
    r.dy = e.y2 - e.y1;
    r.direction = diff > 0 ? 1 : diff < 0 ? -1 : 0;
    r.vertical = diff == 0 ? 1 : 0;
    // step * dy <= dx * spacing, so |step| <= dx whenever spacing < dy; an
    // edge with dy <= spacing is dropped before it is ever advanced, and its
    // step only has to stay in range.
    const Wide run = static_cast<Wide>(r.dx) * std::min(spacing, r.dy);
    const int64_t whole = static_cast<int64_t>(run / r.dy);
    r.step = r.direction * whole;
    r.twice_remainder = static_cast<int64_t>(2 * (run - static_cast<Wide>(r.dy) * whole));
    r.x = e.x1;
    r.x1 = e.x1;
    r.y1 = e.y1;
    r.end_y = e.y2;
    return r;
}

// Places a record whose lower end is at or above scan line Y onto it.
void activate(EdgeRecord& r, int64_t y) {
    const Wide error = 2 * static_cast<Wide>(r.dx) * (y - r.y1);
    const Wide two_dy = 2 * static_cast<Wide>(r.dy);
    const Wide q = error / two_dy;
    r.error = static_cast<int64_t>(error - two_dy * q);
    r.x = r.x1 + r.direction * static_cast<int64_t>(q);
}

void advance(EdgeRecord& r) {
    r.x += r.step;
    r.error += r.twice_remainder;
    if (r.error >= r.dy) {
        r.x += r.direction;
        r.error -= 2 * r.dy;
    }
}

class Sweep {
public:
    Sweep(ShadeHost& host, const ShadingParameters& params, std::vector<EdgeRecord>& records,
          std::vector<uint32_t>& active, std::vector<uint32_t>& incoming,
          std::vector<uint32_t>& merged)
        : host_(host), params_(params), rec_(records), active_(active),
          incoming_(incoming), merged_(merged) {}

    void run(int64_t y, int64_t ymax) {
        const int64_t spacing = params_.hatch_spacing;
        for (; y < ymax; y += spacing) {
            if (active_.empty()) {
                if (next_ == rec_.size()) return;
                y = skip_empty_lines(y, rec_[next_].y1);
                if (y >= ymax) return;
            }
            drop_and_advance(y);
            sort_active();
            activate_new(y);
            draw_spans(y);
        }
    }

private:
    int64_t x_of(uint32_t i) const { return rec_[i].x; }

    // With nothing active, the first scan line at or beyond LOWER (a gap
    // between parts of an area costs no time).
    int64_t skip_empty_lines(int64_t y, int64_t lower) const {
        if (lower <= y) return y;
        const int64_t spacing = params_.hatch_spacing;
        return y + (lower - y + spacing - 1) / spacing * spacing;
    }

    void drop_and_advance(int64_t y) {
        std::size_t kept = 0;
        for (uint32_t i : active_) {
            EdgeRecord& r = rec_[i];
            if (r.end_y <= y) continue;
            advance(r);
            active_[kept++] = i;
        }
        active_.resize(kept);
    }

    // Neighbour swaps until in order (insertion sort: stable, so entries of
    // equal x keep their order; the list is nearly sorted from the last line).
    void sort_active() {
        for (std::size_t i = 1; i < active_.size(); ++i) {
            const uint32_t moving = active_[i];
            const int64_t x = x_of(moving);
            std::size_t j = i;
            while (j > 0 && x_of(active_[j - 1]) > x) {
                active_[j] = active_[j - 1];
                --j;
            }
            active_[j] = moving;
        }
    }

    // Takes every edge whose lower end has been reached and puts each one
    // before the first active entry of greater x. All of one line's newcomers
    // are merged at once, which orders them exactly as inserting them one
    // after the other would.
    void activate_new(int64_t y) {
        incoming_.clear();
        while (next_ < rec_.size() && rec_[next_].y1 <= y) {
            EdgeRecord& r = rec_[next_];
            const uint32_t index = static_cast<uint32_t>(next_++);
            if (r.end_y <= y) continue;
            activate(r, y);
            incoming_.push_back(index);
        }
        if (incoming_.empty()) return;
        auto by_x = [this](uint32_t a, uint32_t b) { return x_of(a) < x_of(b); };
        std::stable_sort(incoming_.begin(), incoming_.end(), by_x);
        merged_.resize(active_.size() + incoming_.size());
        std::merge(active_.begin(), active_.end(), incoming_.begin(), incoming_.end(),
                   merged_.begin(), by_x);
        active_.swap(merged_);
    }

    void draw_spans(int64_t y) {
        for (std::size_t i = 0; i + 1 < active_.size(); i += 2) {
            const EdgeRecord& left = rec_[active_[i]];
            const EdgeRecord& right = rec_[active_[i + 1]];
            if (params_.solid)
                draw_solid_span(left.x + left.vertical, right.x - left.vertical, y);
            else
                draw_hatch_span(left.x + 1, right.x - 1, y);
        }
    }

    void draw_solid_span(int64_t x_start, int64_t x_end, int64_t y) {
        if (x_start > x_end) return;
        host_.move_to(saturate32(x_start), saturate32(y));
        host_.draw_to(saturate32(x_end), saturate32(y));
    }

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
    std::vector<EdgeRecord>& rec_;   // in order of lower y
    std::vector<uint32_t>& active_;  // indices into rec_, by x
    std::vector<uint32_t>& incoming_;
    std::vector<uint32_t>& merged_;
    std::size_t next_ = 0;           // first record not yet taken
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
    std::vector<EdgeRecord> records;
    std::vector<uint32_t> active, incoming, merged;
    const std::size_t m = frame.size();
    if (!reserve_within(records, m, budget) || !reserve_within(active, m, budget) ||
        !reserve_within(incoming, m, budget) || !reserve_within(merged, m, budget)) {
        report_no_memory(host, edges.size());
        return false;
    }
    for (auto it = frame.rbegin(); it != frame.rend(); ++it) records.push_back(make_record(*it, spacing));
    frame.clear();
    frame.shrink_to_fit();

    // Hatch lines lie on the multiples of the spacing, so that neighbouring
    // areas of one pattern hatch continuously.
    const int64_t first = params.solid ? ymin + spacing
                                       : (ymin / spacing) * spacing + (ymin >= 0 ? spacing : 0);
    ShadingParameters used = params;
    used.hatch_spacing = spacing;
    Sweep(host, used, records, active, incoming, merged).run(first, ymax);
    return true;
}

}  // namespace tb
