// Network charts: the node layout records (GL..), node boxes, connectors
// with rounded corners, step links and vertical links with a direction mark.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "zavi/converter_state.hpp"
#include "zavi/units.hpp"

namespace tb::zavi {

namespace {

double sg(double v) { return v > 0 ? 1.0 : -1.0; }
double sz(double v) { return v >= 0 ? 1.0 : -1.0; }

// A connector drawn leg by leg: horizontal runs and vertical drops, each
// corner rounded with radius r where both of its legs have room for it.
// (X, Y) is the corner the legs so far reach; (sx, sy) is where the line
// drawn so far ends, short of that corner when it was rounded.
struct ConnectorPath {
    DadOutput& o;
    // A corner is rounded only with a radius to round it by: radius 0 gives
    // square corners, one straight polyline, not arcs of no size.
    double r;
    double X, Y, sx, sy;

    // A run along x, then the corner into a drop along y; the run must be at
    // least ROOM radii long for the corner to be rounded.
    void horizontal(double run, double drop, double room) {
        if (r > 0 && room * r <= std::fabs(run) && r <= std::fabs(drop)) {
            const double cx = X + run - r * sg(run), cy = Y - r * sz(drop);
            const int32_t dir = run * drop > 0 ? 1 : -1;
            o.line(sx, Y, cx, Y);
            X += run;
            o.arc(cx, cy, cx, Y, X, cy, dir);
            sx = X, sy = cy;
        } else {
            X += run;
            if (run != 0) o.line(sx, sy, X, sy);
            sx = X;
        }
    }

    // A drop along y, then the corner into the next run along x.
    void vertical(double drop, double run) {
        if (r > 0 && 2 * r <= std::fabs(drop) && r <= std::fabs(run)) {
            const double cx = X + r * sg(run), cy = Y - drop + r * sz(drop);
            const int32_t dir = run * drop >= 0 ? -1 : 1;
            o.line(X, sy, X, cy);
            Y -= drop;
            o.arc(cx, cy, X, cy, cx, Y, dir);
            sx = cx, sy = Y;
        } else {
            Y -= drop;
            if (drop != 0) o.line(X, sy, X, Y);
            sx = X, sy = Y;
        }
    }

    // The last run, square at its end.
    void last_run(double run) {
        if (run != 0) o.line(sx, sy, X + run, sy);
    }
};

void append_field_line(Converter& c, std::vector<FieldLine>& list, std::string_view line, const char* code) {
    FieldScan f = record_fields(line);
    FieldLine entry;
    entry.at = host16(f.integer());
    entry.first = host16(f.integer());
    entry.last = host16(f.integer());
    c.check_fields(f, code, true);
    if (!NodeLayout::append(list, entry))
        c.note(std::string(code) + " record: the drawing already has 100 such field lines; ignored");
}

// The octagonal node: total width a, height the current text height.
void octagon(Converter& c, double x, double y) {
    const double h = c.geometry().height;
    const double half = h / 2, m = h / 4, k = (c.state().layout.octagon_width - half) / 2;
    DadOutput& o = c.out;
    o.line(x - k, y - half, x + k, y - half);
    o.line(x + k, y - half, x + k + m, y - m);
    o.line(x + k + m, y - m, x + k + m, y + m);
    o.line(x + k + m, y + m, x + k, y + half);
    o.line(x + k, y + half, x - k, y + half);
    o.line(x - k, y + half, x - k - m, y + m);
    o.line(x - k - m, y + m, x - k - m, y - m);
    o.line(x - k - m, y - m, x - k, y - half);
}

}  // namespace

void record_gl(Converter& c, std::string_view line) {
    const char which = line.size() > 2 ? static_cast<char>(std::toupper(static_cast<unsigned char>(line[2]))) : 0;
    NodeLayout& layout = c.state().layout;
    switch (which) {
        case 'O': sheet_line(c); break;
        case 'D': {
            FieldScan f = record_fields(line);
            layout.stored_value = host16(f.integer());
            c.check_fields(f, "GLD", true);
            break;
        }
        case 'M': {
            FieldScan f = record_fields(line);
            layout.mode = host16(f.integer());
            c.check_fields(f, "GLM", true);
            break;
        }
        case 'H': append_field_line(c, layout.horizontal, line, "GLH"); break;
        case 'V': append_field_line(c, layout.vertical, line, "GLV"); break;
        case 'P': {
            FieldScan f = record_fields(line);
            layout.octagon_width = f.real();
            layout.rectangle_width = f.real();
            layout.rectangle_height = f.real();
            layout.connector_radius = f.real();
            c.check_fields(f, "GLP", true);
            break;
        }
        default: break;
    }
}

void record_nd(Converter& c, std::string_view line) {
    const std::string padded = padded_line(line);
    FieldScan f = record_fields(padded);
    const double x = f.real(), y = f.real();
    const int32_t kind = f.integer(), ends = f.integer();
    c.check_fields(f, "ND", false);

    const int64_t digits = std::llabs(static_cast<int64_t>(kind));
    const int64_t th = digits / 1000, hu = digits / 100 % 10;
    int64_t te = digits / 10 % 10, un = digits % 10;
    const NodeLayout& layout = c.state().layout;
    if (layout.mode != 1) un = 2;
    const int32_t le = ends / 10, re = ends % 10;
    bool field_lines = false;
    if (kind < 0) {
        c.attributes.set_line_style(2, 0);
    } else {
        c.attributes.set_line_style(1, 0);
        field_lines = th == 0;
    }
    if (un <= 1) {
        octagon(c, x, y);
        c.attributes.restore_line_style();
        return;
    }

    const CharGeometry& g = c.geometry();
    DadOutput& o = c.out;
    double hh = layout.rectangle_height / 2, hl = layout.rectangle_width / 2, hr = hl;
    for (bool first = true;; first = false) {
        const double x1 = x - hl, y1 = y - hh, x2 = x + hr, y2 = y + hh;
        o.line(x1, y1, x2, y1);
        o.line(x2, y1, x2, y2);
        o.line(x2, y2, x1, y2);
        o.line(x1, y2, x1, y1);
        const double xl = x1 - hh, xr = x2 + hh, q = hh / 2;
        switch (le) {
            case 2: o.line(x1, y1, xl, y); o.line(xl, y, x1, y2); break;
            case 3: o.arc(x1, y, x1, y1, x1, y2, 1); break;
            case 4:
                o.line(x1, y1, xl, y1 + q);
                o.line(xl, y1 + q, xl, y2 - q);
                o.line(xl, y2 - q, x1, y2);
                break;
            default: break;
        }
        switch (re) {
            case 2: o.line(x2, y1, xr, y); o.line(xr, y, x2, y2); break;
            case 3: o.arc(x2, y, x2, y1, x2, y2, -1); break;
            case 4:
                o.line(x2, y1, xr, y1 + q);
                o.line(xr, y1 + q, xr, y2 - q);
                o.line(xr, y2 - q, x2, y2);
                break;
            default: break;
        }
        if (first) {
            if (field_lines) {
                for (const FieldLine& e : layout.horizontal)
                    o.line(x1 + e.first * g.width, y1 + e.at * g.height, x1 + e.last * g.width, y1 + e.at * g.height);
                for (const FieldLine& e : layout.vertical)
                    o.line(x1 + e.at * g.width, y1 + e.first * g.height, x1 + e.at * g.width, y1 + e.last * g.height);
            }
            if (hu >= 1) o.line(x1, y2, x2, y1);
            if (hu == 2) o.line(x1, y1, x2, y2);
        }
        if (te != 1) break;
        // A second outline 0.5 mm outside the first.
        hh += 0.5;
        if (le <= 1) hl += 0.5;
        if (re <= 1) hr += 0.5;
        te = 2;
    }
    c.attributes.restore_line_style();
}

void record_cn(Converter& c, std::string_view line) {
    const std::string padded = padded_line(line);
    FieldScan f = record_fields(padded);
    const double x = f.real(), y = f.real();
    const double run1 = f.real(), run2 = f.real(), run3 = f.real(), drop1 = f.real(), drop2 = f.real();
    c.check_fields(f, "CN", false);
    const double r = c.state().layout.connector_radius;
    ConnectorPath path{c.out, r, x, y, x, y};
    // The first run starts square, so one radius of it is room enough for
    // its corner; later legs need two, one for the corner at each end.
    path.horizontal(run1, drop1, 1);
    path.vertical(drop1, run2);
    path.horizontal(run2, drop2, 2);
    path.vertical(drop2, run3);
    path.last_run(run3);
}

void record_st(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const double x1 = f.real(), y1 = f.real(), x2 = f.real(), y2 = f.real(), radius = f.real(), level = f.real();
    const int32_t type = f.integer();
    c.check_fields(f, "ST", true);
    // The type stays in force after the record.
    c.attributes.set_line_style(type, -1);
    const double r = std::fmin(radius, std::fmin(std::fabs(y1 - level), std::fabs(y2 - level)));
    DadOutput& o = c.out;
    if (r <= 0.5 || 2 * r > std::fabs(x1 - x2)) {
        o.line(x1, y1, x1, level);
        o.line(x1, level, x2, level);
        o.line(x2, level, x2, y2);
        return;
    }
    double py = y1;
    if (y1 - level > r) {
        py = level + r;
        o.line(x1, y1, x1, py);
    } else if (level - y1 > r) {
        py = level - r;
        o.line(x1, y1, x1, py);
    }
    double ax = 0, bx = 0;
    if (x2 > x1) {
        ax = x1 + r, bx = x2 - r;
        o.arc(ax, py, x1, py, ax, level, level > py ? 1 : -1);
        if (ax < bx) o.line(ax, level, bx, level);
    } else {
        ax = x1 - r, bx = x2 + r;
        o.arc(ax, py, x1, py, ax, level, level > py ? -1 : 1);
        if (ax > bx) o.line(ax, level, bx, level);
    }
    if (level > y2) {
        const double cy = level - r;
        o.arc(bx, cy, bx, level, x2, cy, x2 > x1 ? 1 : -1);
        if (cy > y2) o.line(x2, cy, x2, y2);
    } else {
        const double cy = level + r;
        o.arc(bx, cy, bx, level, x2, cy, x1 > x2 ? 1 : -1);
        if (y2 > cy) o.line(x2, cy, x2, y2);
    }
}

void record_ve(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const double x = f.real();
    double y1 = f.real(), y2 = f.real();
    const int32_t direction = f.integer();
    const double size = f.real(), minimum = f.real();
    const int32_t type = f.integer();
    c.check_fields(f, "VE", true);
    if (y1 > y2) std::swap(y1, y2);
    c.attributes.set_line_style(type, -1);
    c.out.line(x, y1, x, y2);
    c.attributes.restore_line_style();
    if (y2 - y1 >= minimum) {
        const double h = size / 2, m = (y1 + y2) / 2;
        c.attributes.set_line_style(1, -1);
        if (direction > 0) {
            c.out.line(x - h, m + h, x, m - h);
            c.out.line(x, m - h, x + h, m + h);
        } else {
            c.out.line(x - h, m - h, x, m + h);
            c.out.line(x, m + h, x + h, m - h);
        }
        c.attributes.restore_line_style();
    }
}

}  // namespace tb::zavi
