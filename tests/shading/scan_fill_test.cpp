// The scan fill against a plain transcription of its steps: bubble-sort
// passes over the active list, one insertion per new edge, edges walked
// through an index list. Random outlines on a coarse grid make ties (equal
// crossings, shared vertices, vertical and horizontal edges) common; the
// order of tied crossings decides which vertical flag insets a solid span.
#include <gtest/gtest.h>

#include <random>

#include "devices/shading/hatch_frame.hpp"
#include "devices/shading/scan_fill.hpp"
#include "shading/recording_host.hpp"

using namespace tb;

namespace {

// Computes the expected spans slowly and plainly, so that scan_fill can be compared with it span
// by span. Edges are moved into device units (solid) or the hatch frame, turned to run upwards in
// y and sorted by their start. A scan line then climbs in steps of the spacing, keeping a list of
// crossed edges ordered by x, and neighbouring pairs of crossings become spans. The test feeds
// both fills the same random outlines and demands the same spans in the same order.
std::vector<Span> literal_fill(const RecordingHost& host, const std::vector<ShadeEdge>& edges,
                               const ShadingParameters& p) {
    struct Stored { int64_t x1, y1, x2, y2; };
    std::vector<Stored> st;
    // With no edge stored, these stay crossed over and the scan loop ends before its first line.
    int64_t ymin = 32000, ymax = -32000;
    for (const ShadeEdge& e : edges) {
        Stored s;
        if (p.solid) {
            const DevicePoint a = host.to_device(e.x1, e.y1), b = host.to_device(e.x2, e.y2);
            s = {a.x, a.y, b.x, b.y};
        } else {
            const FramePoint a = to_hatch_frame(e.x1, e.y1, p.hatch_cos, p.hatch_sin);
            const FramePoint b = to_hatch_frame(e.x2, e.y2, p.hatch_cos, p.hatch_sin);
            s = {a.u, a.v, b.u, b.v};
        }
        // A horizontal edge has no single crossing with a scan line, and its zero height would be
        // a divisor below.
        if (s.y1 == s.y2) continue;
        if (s.y1 > s.y2) s = {s.x2, s.y2, s.x1, s.y1};
        ymin = std::min(ymin, s.y1);
        ymax = std::max(ymax, s.y2);
        st.push_back(s);
    }
    const int64_t n = static_cast<int64_t>(st.size());
    // Sorts by falling y1 with shrinking gaps. This sort is not stable, and the order it leaves
    // among equal starts can decide which tied crossing comes first, so a different sort could
    // change the spans.
    for (int64_t gap = n / 2; gap > 0; gap /= 2)
        for (int64_t i = gap; i < n; ++i)
            for (int64_t j = i - gap; j >= 0 && st[j].y1 < st[j + gap].y1; j -= gap) std::swap(st[j], st[j + gap]);

    struct Rec { int64_t x, step, dir, vertical, end_y, rem2, dy, err, x1, y1, dx; };
    const int64_t sp = p.hatch_spacing;
    std::vector<Rec> rec;
    // Walking backwards gives rising y1, which the single index next relies on.
    for (auto it = st.rbegin(); it != st.rend(); ++it) {
        Rec r{};
        r.dx = std::abs(it->x2 - it->x1);
        r.dy = it->y2 - it->y1;
        r.dir = (it->x2 > it->x1) - (it->x2 < it->x1);
        r.vertical = it->x1 == it->x2;
        // Whole x units per scan line; rem2 keeps the lost fraction in units of 1/(2 dy). For dx
        // 50, dy 30 and spacing 10, step is 16 and rem2 is 2 * (500 - 480) = 40.
        r.step = r.dir * (r.dx * sp / r.dy);
        r.rem2 = 2 * (r.dx * sp - r.dy * std::abs(r.step));
        r.x = r.x1 = it->x1;
        r.y1 = it->y1;
        r.end_y = it->y2;
        rec.push_back(r);
    }
    std::vector<Span> out;
    std::vector<std::size_t> act;
    std::size_t next = 0;
    // Hatch lines lie on multiples of the spacing. Division truncates towards zero, so with
    // spacing 10 a ymin of 7 starts at 10, -15 at -10, and -100 at -100 itself.
    int64_t y = p.solid ? ymin + sp : (ymin / sp) * sp + (ymin >= 0 ? sp : 0);
    for (; y < ymax; y += sp) {
        std::vector<std::size_t> kept;
        // An edge ending on the line is dropped while one starting there is taken, so a vertex
        // joining a lower and an upper edge counts once.
        for (std::size_t i : act)
            if (rec[i].end_y > y) kept.push_back(i);
        act = kept;
        // Old edges step before new ones join, because a new edge's x is already computed for this
        // line. Continuing the example, x 16 with err 40 becomes 32 with err 80; that reaches dy
        // 30, so x is 33 and err 20.
        for (std::size_t i : act) {
            Rec& r = rec[i];
            r.x += r.step;
            r.err += r.rem2;
            if (r.err >= r.dy) {
                r.x += r.dir;
                r.err -= 2 * r.dy;
            }
        }
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (std::size_t i = 0; i + 1 < act.size(); ++i)
                if (rec[act[i]].x > rec[act[i + 1]].x) {
                    std::swap(act[i], act[i + 1]);
                    swapped = true;
                }
        }
        for (; next < rec.size() && rec[next].y1 <= y; ++next) {
            Rec& r = rec[next];
            // An edge lying wholly between two lines, say from 12 to 18 at spacing 10, is used up
            // without ever becoming active.
            if (r.end_y <= y) continue;
            r.err = 2 * r.dx * (y - r.y1);
            // The first crossing is cut down, not rounded: 10 above the start, 1000 / 60 gives 16,
            // and 40 stays in err.
            const int64_t q = r.err / (2 * r.dy);
            r.err -= 2 * r.dy * q;
            r.x = r.x1 + r.dir * q;
            std::size_t k = 0;
            while (k < act.size() && !(rec[act[k]].x > r.x)) ++k;
            act.insert(act.begin() + static_cast<std::ptrdiff_t>(k), next);
        }
        for (std::size_t i = 0; i + 1 < act.size(); i += 2) {
            const Rec& l = rec[act[i]];
            const Rec& r = rec[act[i + 1]];
            if (p.solid) {
                // The left edge's flag insets both ends: crossings 0 and 100 give 1 to 99 if the
                // left edge is vertical, otherwise 0 to 100.
                const int64_t f = l.vertical;
                if (l.x + f <= r.x - f)
                    out.push_back({int32_t(l.x + f), int32_t(y), int32_t(r.x - f), int32_t(y)});
            } else if (l.x + 1 < r.x - 1) {
                // Hatch crossings must be turned back to plot units before the device transform;
                // solid ones are device units already.
                const PlotPoint a = from_hatch_frame(l.x + 1, y, p.hatch_cos, p.hatch_sin);
                const PlotPoint b = from_hatch_frame(r.x - 1, y, p.hatch_cos, p.hatch_sin);
                const DevicePoint da = host.to_device(int32_t(a.x), int32_t(a.y));
                const DevicePoint db = host.to_device(int32_t(b.x), int32_t(b.y));
                out.push_back({da.x, da.y, db.x, db.y});
            }
        }
    }
    return out;
}

}  // namespace

TEST(ScanFill, MatchesTheStepByStepFill) {
    const int32_t directions[][2] = {{23170, -23170}, {23170, 23170}, {0, 32768},
                                     {32768, 0}, {7092, 31991}, {31991, -7092}};
    std::mt19937 rng(12345);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int spans = 0;
    for (int round = 0; round < 600; ++round) {
        // One or more closed outlines (self-crossing allowed) on a grid.
        std::vector<ShadeEdge> edges;
        const int grid = pick(1, 6);
        for (int loop = pick(1, 3); loop > 0; --loop) {
            std::vector<std::pair<int32_t, int32_t>> pts;
            const int range = round % 5 == 4 ? 8 : 40;  // crowded: many edges start on one line
            for (int v = round % 5 == 4 ? pick(50, 200) : pick(3, 30); v > 0; --v)
                pts.push_back({pick(-range, range) * grid, pick(-range, range) * grid});
            // Takes x from the last point and y from the first, adding an upright edge and a
            // horizontal closing one.
            if (pick(0, 3) == 0) pts.push_back({pts.back().first, pts.front().second});  // upright edges
            const auto outline = polygon(pts);
            edges.insert(edges.end(), outline.begin(), outline.end());
        }
        ShadingParameters p;
        p.solid = round % 3 == 0;
        p.hatch_spacing = pick(1, 12);
        const auto& d = directions[pick(0, 5)];
        p.hatch_cos = d[0];
        p.hatch_sin = d[1];
        RecordingHost host;
        host.scale_x = pick(1, 3);
        // A negative scale flips solid outlines, so edges change which end is the start.
        host.scale_y = pick(0, 1) ? 2 : -2;  // device y may run upwards
        host.offset_y = 500;
        const std::vector<Span> want = literal_fill(host, edges, p);
        ASSERT_TRUE(scan_fill(host, edges, p, SIZE_MAX));
        ASSERT_EQ(host.spans, want) << "round " << round;
        spans += static_cast<int>(want.size());
    }
    // Guards against a comparison that passes because both sides are empty.
    EXPECT_GT(spans, 10000);  // the rounds do draw
}
