// Generated glyphs that fill the whole cell, so that neighbours join: the
// box-drawing lines, the shade blocks drawn as hatching and the solid blocks.
// Their advance is the full cell; x runs 0..24000 and y 0..24000.
#pragma once
#include <algorithm>

#include "tools/glyph_shapes.hpp"

namespace tb::fontbuild {

inline constexpr double kDoubleGap = 2400;  // half the distance between the lines of a double line

// Line kinds of one arm: 0 none, 1 single, 2 double.
struct BoxArms {
    int left = 0, right = 0, up = 0, down = 0;
};

inline void box_line(Glyph& g, double x0, double y0, double x1, double y1) {
    if (x0 == x1 && y0 == y1) return;
    g.paths.push_back({false, {{x0, y0}, {x1, y1}}});
}

// Single arms meet at the centre; double lines are the outline of the
// union of their bands; where single and double meet, the single line
// reaches the double line that closes the join.
inline Glyph box_glyph(BoxArms a) {
    Glyph g;
    g.advance = kCell;
    const double c = kCell / 2, d = kDoubleGap, e = kCell;
    bool h_double = a.left == 2 || a.right == 2, v_double = a.up == 2 || a.down == 2;
    bool h_any = a.left || a.right, v_any = a.up || a.down;
    if (h_double && (v_double || !v_any)) {
        // Outline of the union of the double bands and the centre square.
        for (double s : {-1.0, 1.0}) {
            bool v_side = s < 0 ? a.up : a.down;   // band across the line y = c + s d
            bool h_side = s < 0 ? a.left : a.right;  // band across the line x = c + s d
            double y = c + s * d, x = c + s * d;
            if (a.left) box_line(g, 0, y, c - d, y);
            if (!v_side) box_line(g, c - d, y, c + d, y);
            if (a.right) box_line(g, c + d, y, e, y);
            if (a.up) box_line(g, x, 0, x, c - d);
            if (!h_side && v_double) box_line(g, x, c - d, x, c + d);
            if (a.down) box_line(g, x, c + d, x, e);
        }
        return g;
    }
    if (v_double && !h_any) {
        for (double s : {-1.0, 1.0}) {
            double x = c + s * d;
            box_line(g, x, a.up ? 0 : c - d, x, a.down ? e : c + d);
        }
        if (!a.up) box_line(g, c - d, c - d, c + d, c - d);
        if (!a.down) box_line(g, c - d, c + d, c + d, c + d);
        return g;
    }
    if (!h_double && !v_double) {
        box_line(g, a.left ? 0 : c, c, a.right ? e : c, c);
        box_line(g, c, a.up ? 0 : c, c, a.down ? e : c);
        return g;
    }
    // One axis double, the other single: draw it in the frame where the
    // double lines are horizontal, then swap x and y when they are vertical.
    bool swap = v_double;
    BoxArms f = swap ? BoxArms{a.up, a.down, a.left, a.right} : a;
    Glyph t;
    for (double s : {-1.0, 1.0}) {
        double y = c + s * d;
        box_line(t, f.left ? 0 : c, y, f.right ? e : c, y);
    }
    bool through = f.left && f.right;
    if (f.up) box_line(t, c, 0, c, f.down ? e : (through ? c - d : c + d));
    if (f.down && !f.up) box_line(t, c, e, c, through ? c + d : c - d);
    if (swap) transform(t, [](P q) { return P{q.y, q.x}; });
    t.advance = kCell;
    return t;
}

// Diagonal hatching over the whole cell: lines x + y = k * spacing, and
// with `cross` also x - y = k * spacing, so that neighbouring cells continue
// each other's lines.
inline Glyph shade_glyph(double spacing, bool cross) {
    Glyph g;
    g.advance = kCell;
    const double e = kCell;
    for (double k = spacing; k < 2 * e; k += spacing) {
        // x + y = k within the square.
        double x0 = std::max(0.0, k - e), x1 = std::min(e, k);
        box_line(g, x0, k - x0, x1, k - x1);
    }
    if (cross) {
        for (double k = -e + spacing; k < e; k += spacing) {
            // x - y = k within the square.
            double x0 = std::max(0.0, k), x1 = std::min(e, e + k);
            box_line(g, x0, x0 - k, x1, x1 - k);
        }
    }
    return g;
}

// A solid block over the part of the cell given in cell units.
inline Glyph block_glyph(double x0, double y0, double x1, double y1, double advance = kCell) {
    Glyph g;
    g.advance = advance;
    g.paths.push_back({true, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
    return g;
}

}  // namespace tb::fontbuild
