// Glyph geometry for the font builder: glyphs in cell units (x from the left
// edge of the glyph's advance box, y the cell y growing down), made from
// Hershey glyphs and combined, moved, scaled and clipped.
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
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

// The box of the letter's largest closed loop (a run of a stroke that comes
// back to one of its points): the bowl of an o or O without the entry and
// exit strokes of a script face. The ink's box when nothing closes.
inline Box bowl(const Glyph& g) {
    Box best;
    double best_area = -1;
    for (const Path& p : g.paths)
        for (size_t i = 0; i < p.pts.size(); ++i)
            for (size_t j = i + 3; j < p.pts.size(); ++j) {
                if (std::hypot(p.pts[j].x - p.pts[i].x, p.pts[j].y - p.pts[i].y) > 0.5 * kUnit) continue;
                Box b;
                for (size_t k = i; k <= j; ++k) b.add(p.pts[k]);
                double area = (b.x1 - b.x0) * (b.y1 - b.y0);
                if (area > best_area) best = b, best_area = area;
            }
    return best_area < 0 ? ink(g) : best;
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
// pitch keeps it within its own cell. With `ink`, ink that reaches past the
// cell centred on the advance (a slanted ligature's foot) is narrowed in too.
inline void fit_cell(Glyph& g, bool ink_too) {
    double k = g.advance > kCell ? kCell / g.advance : 1;
    if (ink_too) {
        double c = g.advance / 2;
        if (Box b = ink(g); !b.empty()) {
            double reach = std::max(c - b.x0, b.x1 - c);
            if (reach * k > kCell / 2) k = kCell / 2 / reach;
        }
    }
    if (k >= 1) return;
    // Narrowed with the advance, so the advance's centre stays the ink's centre.
    transform(g, [&](P q) { return P{q.x * k, q.y}; });
    g.advance *= k;
}

// The strokes of g left of x = limit, each cut where it crosses the limit.
inline Glyph clip_left_of(const Glyph& g, double limit) {
    Glyph out;
    out.advance = g.advance;
    auto is_dot = [](const Path& p) {
        return std::all_of(p.pts.begin(), p.pts.end(), [&](P q) { return q.x == p.pts[0].x && q.y == p.pts[0].y; });
    };
    for (const Path& p : g.paths) {
        if (p.fill) continue;
        // A stroke that only touches the limit leaves no dot behind.
        bool dot = is_dot(p);
        auto keep = [&](const Path& piece) {
            if (piece.pts.size() >= 2 && (dot || !is_dot(piece))) out.paths.push_back(piece);
        };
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
                        keep(cur);
                        cur.pts.clear();
                    }
                }
            }
            if (in) cur.pts.push_back(q);
        }
        keep(cur);
    }
    return out;
}

// A line x = x0 + slope * (y - y0) in cell units: a letter's stem.
struct Stem {
    double x0 = 0, y0 = 0, slope = 0;
    double x_at(double y) const { return x0 + slope * (y - y0); }
};

// The leftmost ink of g at height y, if a stroke crosses that height.
inline std::optional<double> leftmost_at(const Glyph& g, double y) {
    std::optional<double> best;
    for (const Path& p : g.paths)
        for (size_t i = 1; i < p.pts.size(); ++i) {
            P a = p.pts[i - 1], b = p.pts[i];
            if ((a.y - y) * (b.y - y) > 0 || a.y == b.y) continue;
            double x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (!best || x < *best) best = x;
        }
    return best;
}

// The left edge of a letter between 20% and 80% of its ink's height, as a
// straight line fitted through its leftmost ink: the stem of an E, upright
// or slanted, or the back of a script E.
inline Stem left_stem(const Glyph& g) {
    Box b = ink(g);
    double n = 0, sy = 0, sx = 0, syy = 0, sxy = 0;
    for (int k = 0; k <= 12; ++k) {
        double y = b.y0 + (b.y1 - b.y0) * (0.2 + 0.6 * k / 12);
        if (auto x = leftmost_at(g, y)) {
            n += 1, sy += y, sx += *x, syy += y * y, sxy += y * *x;
        }
    }
    if (n < 2) return {b.x0, b.cy(), 0};
    double my = sy / n, mx = sx / n, var = syy / n - my * my;
    return {mx, my, var > 0 ? (sxy / n - my * mx) / var : 0};
}

// The strokes of g left of the line, each cut where it crosses it.
inline Glyph clip_left_of(const Glyph& g, const Stem& line) {
    // Shear the line upright, clip, and shear back.
    Glyph t = g;
    transform(t, [&](P q) { return P{q.x - line.slope * (q.y - line.y0), q.y}; });
    Glyph c = clip_left_of(t, line.x0);
    transform(c, [&](P q) { return P{q.x + line.slope * (q.y - line.y0), q.y}; });
    return c;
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
