// What a driver was told, page by page, from its trace, and the two ways of
// holding a driver's output against it: the strokes a plotter drew, or the
// ink on the pixels of a printed or shown page.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calcomp/plot_job.hpp"
#include "support/decoders/hpgl.hpp"
#include "support/decoders/png.hpp"

namespace tb::test {

struct Point {
    long x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// One page of driver calls: lines with the engine pen they were drawn in,
// and solid boxes.
struct TracedPage {
    struct Line {
        int pen;
        Point from, to;
    };
    std::vector<Line> lines;
    std::vector<Line> boxes;  // corners
};

// Splits the trace at every end_page. Drawing after the last page end
// makes a page of its own, so that it shows as a difference.
inline std::vector<TracedPage> traced_pages(const std::vector<TraceCall>& calls) {
    std::vector<TracedPage> pages(1);
    int pen = -1;
    Point at;
    for (const TraceCall& c : calls) {
        if (c.name == "move_to") {
            at = {c.args.at(0), c.args.at(1)};
        } else if (c.name == "draw_to") {
            const Point to{c.args.at(0), c.args.at(1)};
            pages.back().lines.push_back({pen, at, to});
            at = to;
        } else if (c.name == "select_pen") {
            pen = static_cast<int>(c.args.at(0));
        } else if (c.name == "fill_box") {
            pages.back().boxes.push_back({pen, {c.args.at(0), c.args.at(1)}, {c.args.at(2), c.args.at(3)}});
        } else if (c.name == "end_page") {
            pages.emplace_back();
        }
    }
    if (pages.back().lines.empty() && pages.back().boxes.empty()) pages.pop_back();
    return pages;
}

// ---- Plotters: strokes in the plotter's own units ----

struct Stroke {
    std::string pen;  // as the plotter names it
    Point from, to;
    friend bool operator==(const Stroke&, const Stroke&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Stroke& s) {
        return os << "pen " << s.pen << " " << s.from.x << "," << s.from.y << " -> " << s.to.x << "," << s.to.y;
    }
};
using StrokePage = std::vector<Stroke>;

// Drops strokes of no length and joins a stroke to the one before when it
// goes on from its end in the same direction and pen: a plotter may split a
// long line, or leave out a point that draws nothing.
inline StrokePage normalised(const StrokePage& page) {
    StrokePage out;
    for (const Stroke& s : page) {
        if (s.from == s.to) continue;
        if (!out.empty()) {
            Stroke& last = out.back();
            const long ax = last.to.x - last.from.x, ay = last.to.y - last.from.y;
            const long bx = s.to.x - s.from.x, by = s.to.y - s.from.y;
            if (last.pen == s.pen && last.to == s.from && ax * by == ay * bx && ax * bx + ay * by > 0) {
                last.to = s.to;
                continue;
            }
        }
        out.push_back(s);
    }
    return out;
}

// Pages of strokes from a decoder's events ("move_to X Y", "draw_to X Y",
// "pen P", PAGE_END; "start" puts START_PEN back, as a new sheet does).
inline std::vector<StrokePage> strokes_from_events(const std::vector<std::string>& events,
                                                   const std::string& page_end, const std::string& start_pen) {
    std::vector<StrokePage> pages(1);
    std::string pen = start_pen;
    Point at;
    for (const std::string& e : events) {
        std::istringstream in(e);
        std::string word;
        in >> word;
        Point p;
        if (word == "move_to" && in >> p.x >> p.y) {
            at = p;
        } else if (word == "draw_to" && in >> p.x >> p.y) {
            pages.back().push_back({pen, at, p});
            at = p;
        } else if (word == "pen") {
            in >> pen;
        } else if (word == "start") {
            pen = start_pen;
        } else if (word == page_end) {
            pages.emplace_back();
        }
    }
    if (pages.back().empty()) pages.pop_back();
    return pages;
}

// Pages of strokes from HP-GL, split at each page end (NR or AF).
inline std::vector<StrokePage> strokes_from_hpgl(const HpglReading& r) {
    EXPECT_EQ(r.error, "");
    std::vector<StrokePage> pages(static_cast<std::size_t>(r.pages));
    for (const DrawnLine& l : r.lines) {
        if (static_cast<std::size_t>(l.page) >= pages.size()) pages.resize(static_cast<std::size_t>(l.page) + 1);
        pages[static_cast<std::size_t>(l.page)].push_back({std::string(1, l.pen), {l.x1, l.y1}, {l.x2, l.y2}});
    }
    return pages;
}

// The plotter must draw the traced lines, in order, each in the plotter
// pen that PEN gives for its engine pen, and nothing else.
inline void expect_strokes_follow_trace(const std::vector<TracedPage>& traced, const std::vector<StrokePage>& drawn,
                                        const std::function<std::string(int)>& pen) {
    ASSERT_EQ(drawn.size(), traced.size()) << "pages";
    for (std::size_t p = 0; p < traced.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        StrokePage want;
        for (const auto& l : traced[p].lines) want.push_back({pen(l.pen), l.from, l.to});
        EXPECT_EQ(normalised(drawn[p]), normalised(want));
    }
}

// ---- Screens and printers: ink on pixels ----

struct PixelCheck {
    std::function<Point(Point)> to_pixel;    // device units to pixel (x right, y down)
    std::function<int32_t(int)> colour;      // ink colour of an engine pen; empty: any ink will do
    std::function<long(int)> tolerance;      // pixels (each way) ink of a pen may lie off its line; empty: 0
    bool fills_boxes = false;                // false: fill_box draws nothing
    long ignored_y0 = -1, ignored_y1 = -2;   // pixel rows covered by the driver's own overlay
};

// Every point of every traced line (and box, where the driver fills them)
// must be inked within the tolerance, and every inked pixel must lie that
// near a line or box drawn in its colour.
inline void expect_pixels_follow_trace(const TracedPage& traced, const InkPage& picture, const PixelCheck& check) {
    ASSERT_GT(picture.width, 0);
    const std::size_t size = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    auto ignored = [&](Point p) { return p.y >= check.ignored_y0 && p.y <= check.ignored_y1; };
    auto key = [&](int pen) { return check.colour ? check.colour(pen) : 0; };
    std::map<int32_t, std::vector<bool>> near;  // per colour: where its ink may be

    long missing = 0;
    std::string first_missing;
    // One point of the plot, which may be any pixel from LO to HI: where a
    // line passes halfway between two pixels, either may be inked.
    auto expect_ink = [&](Point lo, Point hi, int pen) {
        const long t = check.tolerance ? check.tolerance(pen) : 0;
        std::vector<bool>& allowed = near[key(pen)];
        if (allowed.empty()) allowed.assign(size, false);
        bool inked = false;
        for (long y = lo.y - t; y <= hi.y + t; ++y)
            for (long x = lo.x - t; x <= hi.x + t; ++x) {
                if (!picture.inside(x, y)) continue;
                allowed[static_cast<std::size_t>(y * picture.width + x)] = true;
                inked = inked || picture.at(x, y) != kNoInk;
            }
        if (inked || ignored(lo)) return;
        if (missing++ == 0) first_missing = std::to_string(lo.x) + "," + std::to_string(lo.y);
    };
    // The pixel (or the two pixels at a tie) nearest to FROM + D * I / N.
    auto nearest = [](long from, long d, long i, long n) {
        const long num = d * i;
        const long q = (num >= 0 ? num : num - n + 1) / n, r = num - q * n;
        return std::pair{from + q + (2 * r > n), from + q + (2 * r >= n)};
    };
    for (const auto& l : traced.lines) {
        const Point a = check.to_pixel(l.from), b = check.to_pixel(l.to);
        const long n = std::max({std::labs(b.x - a.x), std::labs(b.y - a.y), 1L});
        for (long i = 0; i <= n; ++i) {
            const auto [x0, x1] = nearest(a.x, b.x - a.x, i, n);
            const auto [y0, y1] = nearest(a.y, b.y - a.y, i, n);
            expect_ink({x0, y0}, {x1, y1}, l.pen);
        }
    }
    for (const auto& box : check.fills_boxes ? traced.boxes : std::vector<TracedPage::Line>{}) {
        const Point a = check.to_pixel(box.from), b = check.to_pixel(box.to);
        for (long y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
            for (long x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) expect_ink({x, y}, {x, y}, box.pen);
    }
    EXPECT_EQ(missing, 0) << "points of the plot without ink, the first at " << first_missing;

    long strays = 0;
    std::string first_stray;
    for (long y = 0; y < picture.height; ++y)
        for (long x = 0; x < picture.width; ++x) {
            const int32_t ink = picture.at(x, y);
            if (ink == kNoInk || ignored({x, y})) continue;
            const auto allowed = near.find(check.colour ? ink : 0);
            if (allowed != near.end() && allowed->second[static_cast<std::size_t>(y * picture.width + x)]) continue;
            if (strays++ == 0)
                first_stray = std::to_string(x) + "," + std::to_string(y) + " colour " + std::to_string(ink);
        }
    EXPECT_EQ(strays, 0) << "inked pixels on no line of their colour, the first at " << first_stray;
}

}  // namespace tb::test
