#include "devices/pen_path/stroke_order.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tb {

double path_distance(PathPoint a, PathPoint b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

namespace {

int64_t squared(PathPoint a, PathPoint b) {
    const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y;
    return dx * dx + dy * dy;
}

// The ends where the strokes of one group can begin (a stroke that keeps
// its direction only at its start) in a grid of cells of about two
// ends each, for the nearest end to a point. Ends of strokes taken are
// dropped from their cell when a search meets them; the grid is made again,
// coarser, once few strokes are left, so that searches stay short.
class EndGrid {
public:
    EndGrid(const std::vector<Stroke>& strokes, std::vector<uint32_t> group) : strokes_(strokes) {
        members_ = std::move(group);
        taken_.assign(members_.size(), 0);
        left_ = members_.size();
        build();
    }

    // The nearest end to Q of a stroke not taken: its place in the group
    // and whether it is the stroke's end (not its start). False when none
    // is left.
    bool nearest(PathPoint q, std::size_t& member, bool& at_end) {
        if (left_ == 0) return false;
        if (left_ * 8 < cells_ && cells_ > 64) build();
        const int64_t cx = std::clamp<int64_t>((int64_t{q.x} - x0_) / cell_, 0, nx_ - 1);
        const int64_t cy = std::clamp<int64_t>((int64_t{q.y} - y0_) / cell_, 0, ny_ - 1);
        int64_t best = std::numeric_limits<int64_t>::max();
        uint32_t best_entry = 0;
        const int64_t rings = std::max(nx_, ny_);
        for (int64_t r = 0; r <= rings; ++r) {
            for (int64_t y = cy - r; y <= cy + r; ++y) {
                if (y < 0 || y >= ny_) continue;
                const bool edge_row = y == cy - r || y == cy + r;
                for (int64_t x = cx - r; x <= cx + r; x += edge_row ? 1 : 2 * std::max<int64_t>(r, 1)) {
                    if (x >= 0 && x < nx_) scan(static_cast<std::size_t>(y * nx_ + x), q, best, best_entry);
                }
            }
            // Ends in the rings further out are r cells away at least.
            if (best != std::numeric_limits<int64_t>::max()) {
                const double reach = static_cast<double>(r) * static_cast<double>(cell_);
                if (static_cast<double>(best) <= reach * reach) break;
            }
        }
        if (best == std::numeric_limits<int64_t>::max()) return false;
        member = best_entry >> 1;
        at_end = (best_entry & 1) != 0;
        return true;
    }

    void take(std::size_t member) {
        taken_[member] = 1;
        --left_;
    }

private:
    void build() {
        int64_t x0 = std::numeric_limits<int32_t>::max(), y0 = x0, x1 = std::numeric_limits<int32_t>::min(), y1 = x1;
        live_.clear();
        for (std::size_t m = 0; m < members_.size(); ++m) {
            if (taken_[m]) continue;
            live_.push_back(static_cast<uint32_t>(m));
            const Stroke& s = strokes_[members_[m]];
            for (const PathPoint& p : {s.start, s.reversible ? s.end : s.start}) {
                x0 = std::min<int64_t>(x0, p.x), x1 = std::max<int64_t>(x1, p.x);
                y0 = std::min<int64_t>(y0, p.y), y1 = std::max<int64_t>(y1, p.y);
            }
        }
        if (live_.empty()) x0 = y0 = x1 = y1 = 0;
        const int64_t w = x1 - x0 + 1, h = y1 - y0 + 1;
        // About one cell for every stroke (two ends).
        const double area = static_cast<double>(w) * static_cast<double>(h);
        cell_ = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(std::sqrt(area / std::max<double>(live_.size(), 1)))));
        x0_ = x0, y0_ = y0;
        nx_ = std::max<int64_t>(1, (w + cell_ - 1) / cell_);
        ny_ = std::max<int64_t>(1, (h + cell_ - 1) / cell_);
        cells_ = static_cast<std::size_t>(nx_ * ny_);
        begin_.assign(cells_ + 1, 0);
        auto cell_of = [&](PathPoint p) {
            return static_cast<std::size_t>(((int64_t{p.y} - y0_) / cell_) * nx_ + (int64_t{p.x} - x0_) / cell_);
        };
        for (uint32_t m : live_) {
            const Stroke& s = strokes_[members_[m]];
            ++begin_[cell_of(s.start) + 1];
            if (s.reversible) ++begin_[cell_of(s.end) + 1];
        }
        for (std::size_t c = 0; c < cells_; ++c) begin_[c + 1] += begin_[c];
        end_.assign(begin_.begin(), begin_.end() - 1);
        entries_.resize(begin_[cells_]);
        for (uint32_t m : live_) {
            const Stroke& s = strokes_[members_[m]];
            entries_[end_[cell_of(s.start)]++] = m << 1;
            if (s.reversible) entries_[end_[cell_of(s.end)]++] = (m << 1) | 1;
        }
    }

    void scan(std::size_t cell, PathPoint q, int64_t& best, uint32_t& best_entry) {
        uint32_t i = begin_[cell];
        while (i < end_[cell]) {
            const uint32_t e = entries_[i];
            if (taken_[e >> 1]) {
                entries_[i] = entries_[--end_[cell]];
                continue;
            }
            const Stroke& s = strokes_[members_[e >> 1]];
            const int64_t d = squared(q, (e & 1) ? s.end : s.start);
            // Ties go to a start, so a stroke is drawn forwards when it can be.
            if (d < best || (d == best && (best_entry & 1) && !(e & 1))) {
                best = d;
                best_entry = e;
            }
            ++i;
        }
    }

    const std::vector<Stroke>& strokes_;
    std::vector<uint32_t> members_;  // stroke indices of the group
    std::vector<uint8_t> taken_;
    std::size_t left_ = 0;
    std::vector<uint32_t> live_;
    int64_t x0_ = 0, y0_ = 0, cell_ = 1, nx_ = 1, ny_ = 1;
    std::size_t cells_ = 1;
    std::vector<uint32_t> begin_, end_, entries_;  // per cell: [begin, end) of live entries
};

}  // namespace

std::vector<OrderedStroke> order_strokes(const std::vector<Stroke>& strokes, PathPoint from) {
    // Pens ranked by first appearance; groups by pen rank, then frame.
    std::vector<int> rank(65536, -1);
    int ranks = 0;
    std::vector<uint32_t> by_group(strokes.size());
    for (uint32_t i = 0; i < strokes.size(); ++i) {
        int& r = rank[static_cast<uint16_t>(strokes[i].pen)];
        if (r < 0) r = ranks++;
        by_group[i] = i;
    }
    std::stable_sort(by_group.begin(), by_group.end(), [&](uint32_t a, uint32_t b) {
        const int ra = rank[static_cast<uint16_t>(strokes[a].pen)], rb = rank[static_cast<uint16_t>(strokes[b].pen)];
        return ra != rb ? ra < rb : strokes[a].frame < strokes[b].frame;
    });

    std::vector<OrderedStroke> order;
    order.reserve(strokes.size());
    PathPoint at = from;
    for (std::size_t g = 0; g < by_group.size();) {
        std::size_t e = g;
        const Stroke& first = strokes[by_group[g]];
        while (e < by_group.size() && strokes[by_group[e]].pen == first.pen &&
               strokes[by_group[e]].frame == first.frame)
            ++e;
        std::vector<uint32_t> group(by_group.begin() + static_cast<std::ptrdiff_t>(g),
                                    by_group.begin() + static_cast<std::ptrdiff_t>(e));
        EndGrid grid(strokes, group);
        std::size_t member;
        bool at_end;
        while (grid.nearest(at, member, at_end)) {
            grid.take(member);
            const uint32_t index = group[member];
            order.push_back({index, at_end});
            at = at_end ? strokes[index].start : strokes[index].end;
        }
        g = e;
    }
    return order;
}

}  // namespace tb
