// Glyph geometry for the font builder: glyphs in cell units (x from the left
// edge of the glyph's advance box, y the cell y growing down), made from
// Hershey glyphs and combined, moved, scaled and clipped.
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tools/hershey_file.hpp"

namespace tb::fontbuild {

inline constexpr double kCell = 24000;       // cell width and height
inline constexpr double kBaseline = 20000;   // cell y of the baseline
inline constexpr double kCapHeight = 16000;  // capitals stand this high in every font
inline constexpr double kHersheyBase = 9;    // Hershey y of the baseline
inline constexpr double kHersheyCap = -12;   // Hershey y of the capitals' top
inline constexpr double kUnit = kCapHeight / (kHersheyBase - kHersheyCap);  // cell units per Hershey unit

struct P {
    double x = 0;
    double y = 0;
};

struct Path {
    bool fill = false;  // a solid filled part with this outline
    std::vector<P> pts;
};

struct Glyph {
    double advance = 0;
    std::vector<Path> paths;
    bool whole_cell = false;  // box drawing, shades, blocks: lines on the cell's edges
};

// Hershey y to cell y, and back.
inline double cell_y(double hy) { return kBaseline + (hy - kHersheyBase) * kUnit; }

inline Glyph from_hershey(const HersheyGlyph& h) {
    Glyph g;
    int left = h.left, right = h.right;
    if (right <= left && !h.strokes.empty()) {
        // A record whose sides enclose nothing (the files have one): the
        // sides are taken from the strokes, with a bearing of 2 each side.
        left = right = h.strokes[0][0].x;
        for (const auto& stroke : h.strokes)
            for (HPoint q : stroke) left = std::min(left, q.x), right = std::max(right, q.x);
        left -= 2;
        right += 2;
    }
    g.advance = (right - left) * kUnit;
    for (const auto& stroke : h.strokes) {
        Path p;
        for (HPoint q : stroke) p.pts.push_back({(q.x - left) * kUnit, cell_y(q.y)});
        // A lone point is drawn as a dot: a stroke of no length.
        if (p.pts.size() == 1) p.pts.push_back(p.pts[0]);
        g.paths.push_back(std::move(p));
    }
    return g;
}

struct Box {
    double x0 = std::numeric_limits<double>::max(), y0 = std::numeric_limits<double>::max();
    double x1 = std::numeric_limits<double>::lowest(), y1 = std::numeric_limits<double>::lowest();
    bool empty() const { return x0 > x1; }
    void add(P p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    double cx() const { return (x0 + x1) / 2; }
    double cy() const { return (y0 + y1) / 2; }
};

inline Box ink(const Glyph& g) {
    Box b;
    for (const Path& p : g.paths)
        for (P q : p.pts) b.add(q);
    return b;
}

// The points within `depth` of the ink's top (or bottom): where a mark over
// (or under) the letter is centred, so that it follows an italic's slant.
inline Box ink_band(const Glyph& g, bool top, double depth) {
    Box all = ink(g), b;
    for (const Path& p : g.paths)
        for (P q : p.pts)
            if (top ? q.y <= all.y0 + depth : q.y >= all.y1 - depth) b.add(q);
    return b;
}

template <typename F>
void transform(Glyph& g, F f) {
    for (Path& p : g.paths)
        for (P& q : p.pts) q = f(q);
}

inline void move(Glyph& g, double dx, double dy) {
    transform(g, [&](P q) { return P{q.x + dx, q.y + dy}; });
}

inline void scale_about(Glyph& g, double k, P c) {
    transform(g, [&](P q) { return P{c.x + (q.x - c.x) * k, c.y + (q.y - c.y) * k}; });
}

inline void turn_about(Glyph& g, P c) {
    transform(g, [&](P q) { return P{2 * c.x - q.x, 2 * c.y - q.y}; });
}

inline void append(Glyph& to, const Glyph& from) {
    to.paths.insert(to.paths.end(), from.paths.begin(), from.paths.end());
}

// A bold of the glyph: every stroke drawn once more, moved by `offset`; a
// filled part is solid already and stays single.
inline void embolden(Glyph& g, P offset) {
    size_t n = g.paths.size();
    for (size_t i = 0; i < n; ++i) {
        if (g.paths[i].fill) continue;
        Path p = g.paths[i];
        for (P& q : p.pts) q = {q.x + offset.x, q.y + offset.y};
        g.paths.push_back(std::move(p));
    }
}

// A glyph wider than the cell (a ligature of wide letters) is narrowed to
// the cell's width, so that its references stay inside the cell and fixed
// pitch keeps it within its own cell.
inline void fit_cell(Glyph& g) {
    if (g.advance <= kCell) return;
    double k = kCell / g.advance;
    transform(g, [&](P q) { return P{q.x * k, q.y}; });
    g.advance = kCell;
}

// The strokes of g left of x = limit, each cut where it crosses the limit.
inline Glyph clip_left_of(const Glyph& g, double limit) {
    Glyph out;
    out.advance = g.advance;
    for (const Path& p : g.paths) {
        if (p.fill) continue;
        Path cur;
        for (size_t i = 0; i < p.pts.size(); ++i) {
            P q = p.pts[i];
            bool in = q.x <= limit;
            if (i > 0) {
                P a = p.pts[i - 1];
                bool was_in = a.x <= limit;
                if (in != was_in) {
                    double t = (limit - a.x) / (q.x - a.x);
                    P cut{limit, a.y + t * (q.y - a.y)};
                    cur.pts.push_back(cut);
                    if (!in) {
                        if (cur.pts.size() >= 2) out.paths.push_back(cur);
                        cur.pts.clear();
                    }
                }
            }
            if (in) cur.pts.push_back(q);
        }
        if (cur.pts.size() >= 2) out.paths.push_back(cur);
    }
    return out;
}

// The strokes of g above (or below) cell y = limit, as clip_left_of does it.
inline Glyph clip_y(const Glyph& g, double limit, bool keep_above) {
    Glyph t = g;
    // Turn the question into the x one: cell y is mapped to x (negated to
    // keep "above" on the kept side).
    transform(t, [&](P q) { return keep_above ? P{q.y, q.x} : P{-q.y, q.x}; });
    Glyph c = clip_left_of(t, keep_above ? limit : -limit);
    transform(c, [&](P q) { return keep_above ? P{q.y, q.x} : P{q.y, -q.x}; });
    c.advance = g.advance;
    return c;
}

}  // namespace tb::fontbuild
