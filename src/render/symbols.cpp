/*
 * Draws plot markers by interpreting their command words, and arcs from the same circle table.
 * Symbol points are offset by a running origin, sent through the attribute matrix and placed at
 * the plot position, then go to the host as lines. Attributes therefore have to be set before the
 * symbol is drawn; arcs do not use the matrix.
 */
#include "render/symbols.hpp"

#include "common/arith.hpp"
#include "render/circle_table.hpp"

namespace tb::render {

void Symbols::set_attributes(int32_t height, int32_t width, int32_t angle, int32_t slant) {
    attributes_ = {height, width, angle, slant};
    matrix_ = cell_matrix(height, width, angle, slant);
}

Point Symbols::map(int32_t x, int32_t y, int64_t sx, int64_t sy) const {
    return {wrap32(x + matrix_.dx(sx, sy)), wrap32(y + matrix_.dy(sx, sy))};
}

void Symbols::circle(int32_t x, int32_t y, int64_t cx, int64_t cy, int64_t r) {
    const std::vector<int32_t>& t = file_.circle;
    // An odd last value has no partner and is dropped. Each line needs two whole points, so three
    // points give two lines.
    size_t k = t.size() & ~size_t{1};
    for (size_t i = 0; i + 3 < k; i += 2) {
        // The table is scaled from radius 10000 to r: with r = 500 an entry of 7071 becomes
        // 353.55, rounded to 354.
        Point a = map(x, y, cx + div_round(r * t[i], kCircleRadius), cy + div_round(r * t[i + 1], kCircleRadius));
        Point b = map(x, y, cx + div_round(r * t[i + 2], kCircleRadius), cy + div_round(r * t[i + 3], kCircleRadius));
        host_.line(a.x, a.y, b.x, b.y);
    }
}

void Symbols::arc(int32_t xc, int32_t yc, int32_t xs, int32_t ys, int32_t xe, int32_t ye, int32_t dir) {
    draw_arc(host_, file_.circle, xc, yc, xs, ys, xe, ye, dir);
}

void Symbols::draw(int32_t x, int32_t y, int32_t n) {
    const std::vector<int16_t>& w = file_.words;
    const size_t size = w.size();
    if (n < 1 || n > kMaxSymbols || static_cast<size_t>(n) > size) return;
    // The start is an index into the whole word array, counted from its first word and so
    // including the table of starts.
    int16_t start = w[static_cast<size_t>(n - 1)];
    if (start <= 0) return;

    // From here on every way out of the loop is a break, so the style pushed here is popped again
    // and an open area is closed.
    host_.push_line_style(1, 0);
    bool area_open = false;
    int64_t ox = 0, oy = 0;  // the symbol's origin
    size_t i = static_cast<size_t>(start);
    // A command whose operands run past the symbol data ends the symbol.
    while (i < size) {
        int16_t command = w[i];
        if (command == kSymPolyline) {
            // Checks the count word itself, its sign, and that the operands fit, before a pointer
            // is taken to them.
            if (i + 1 >= size || w[i + 1] < 0 || i + 2 + static_cast<size_t>(w[i + 1]) > size) break;
            size_t points = static_cast<size_t>(w[i + 1]) / 2;
            const int16_t* p = &w[i + 2];
            for (size_t k = 0; k + 1 < points; ++k) {
                Point a = map(x, y, ox + p[2 * k], oy + p[2 * k + 1]);
                Point b = map(x, y, ox + p[2 * k + 2], oy + p[2 * k + 3]);
                host_.line(a.x, a.y, b.x, b.y);
            }
            // Skips the full count, not the points used: a count of 5 draws two points but moves
            // on 7 words.
            i += 2 + static_cast<size_t>(w[i + 1]);
        } else if (command == kSymCircle) {
            if (i + 3 >= size) break;
            circle(x, y, ox + w[i + 2], oy + w[i + 3], w[i + 1]);
            i += 4;
        } else if (command == kSymArea) {
            if (i + 1 >= size) break;
            if (w[i + 1] == 1) {
                host_.area_start(9, -1);
                area_open = true;
            } else {
                host_.area_end();
                area_open = false;
            }
            i += 2;
        } else if (command == kSymOrigin || command == kSymMove) {
            if (i + 3 >= size) break;
            // After an origin of (100, 50), a move of (20, -10) gives (120, 40); another origin
            // command replaces that instead of adding.
            ox = (command == kSymOrigin ? 0 : ox) + w[i + 2];
            oy = (command == kSymOrigin ? 0 : oy) + w[i + 3];
            i += 4;
        } else {
            break;  // kSymEnd, or a word that is no command
        }
    }
    // A filled part the symbol left open ends with the symbol, so that the
    // plot's following lines are not taken as its edges.
    if (area_open) host_.area_end();
    host_.pop_line_style();
}

}  // namespace tb::render
