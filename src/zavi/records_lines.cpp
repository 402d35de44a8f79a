// Pen, line style and font records, and the simple graphics: straight and
// invisible lines, rectangles, shaded areas, arcs, arrowheads, diamonds and
// rows of tick marks.
#include <cmath>
#include <cstdio>
#include <string>

#include "zavi/converter_state.hpp"
#include "zavi/units.hpp"

namespace tb::zavi {

namespace {

// The four sides of an axis-parallel rectangle as one closed polyline.
// A host number as a diagnostic shows it.
std::string number_text(double v) {
    // Truncation would be harmless here, but %g needs at most 13 characters for a double, so 32
    // leaves ample room.
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Each side starts where the previous one ended, and the corners are not sorted, so callers may
// pass any two opposite corners.
void rectangle(DadOutput& out, double x1, double y1, double x2, double y2) {
    out.line(x1, y1, x2, y1);
    out.line(x2, y1, x2, y2);
    out.line(x2, y2, x1, y2);
    out.line(x1, y2, x1, y1);
}

}  // namespace

void record_pe(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    int32_t p = f.integer();
    c.check_fields(f, "PE", true);
    // Pen 0 selects pen 1 and 16 selects pen 0. Testing 16 first without the else would turn 16
    // into 1.
    if (p == 0) p = 1;
    else if (p == 16) p = 0;
    c.attributes.set_pen(p);
}

void record_sl(Converter& c, std::string_view line) {
    FieldScan f = padded_fields(line);
    const int32_t type = f.integer();
    const double width = f.real();
    c.check_fields(f, "SL", false);
    // Unlike LI, no restore follows, so this style stays set for later records.
    c.attributes.set_line_style(type, width);
}

void record_fo(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const int32_t font = f.integer();
    c.check_fields(f, "FO", true);
    c.attributes.set_font(font);
}

void record_li(Converter& c, std::string_view line) {
    FieldScan f = padded_fields(line);
    // The declarators of one declaration are evaluated left to right, which keeps the reads in
    // field order. As arguments of a single call their order would be unspecified.
    const double x1 = f.real(), y1 = f.real(), x2 = f.real(), y2 = f.real();
    const int32_t type = f.integer();
    double width = f.real();
    c.check_fields(f, "LI", false);
    // Only an exact 0 is replaced; other widths pass through as read.
    if (width == 0) width = -1;
    c.attributes.set_line_style(type, width);
    c.out.line(x1, y1, x2, y2);
    c.attributes.restore_line_style();
}

void record_mo(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const double x1 = f.real(), y1 = f.real(), x2 = f.real(), y2 = f.real();
    c.check_fields(f, "MO", true);
    c.attributes.set_line_style(-1, -1);
    // The segment still goes to the output, under type -1, instead of being dropped.
    c.out.line(x1, y1, x2, y2);
    c.attributes.restore_line_style();
}

void record_sh(Converter& c, std::string_view line) {
    FieldScan f = padded_fields(line);
    const double x1 = f.real(), y1 = f.real(), x2 = f.real(), y2 = f.real();
    const int32_t shading = f.integer();
    int32_t type = f.integer();
    c.check_fields(f, "SH", false);

    // Shadings 0 to 3: a predefined line type and pattern.
    struct Pair {
        int32_t type, pattern;
    };
    static constexpr Pair kPredefined[4] = {{1, 2}, {1, 9}, {2, 0}, {1, 1}};
    int32_t pattern = 0;
    double width = -1;
    // Below 10 the width is 0, and shadings 0 to 3 also override the record's type: shading 1
    // gives type 1 with pattern 9. From 10 on the record's own type is kept with width -1, and the
    // pattern is the excess over 10, so 13 gives pattern 3 and 10 gives an outline only.
    if (shading < 10) {
        width = 0;
        if (shading >= 0 && shading <= 3) {
            type = kPredefined[shading].type;
            pattern = kPredefined[shading].pattern;
        } else {
            c.note("SH record: shading " + std::to_string(shading) + " has no predefined pattern; outline only");
        }
    } else {
        pattern = shading - 10;
    }
    c.attributes.set_line_style(type, width);
    // Start and end depend on the same unchanged pattern, so the calls stay paired. The outline
    // must be drawn between them to belong to the area.
    if (pattern > 0) c.out.area_start(pattern, -1);
    rectangle(c.out, x1, y1, x2, y2);
    if (pattern > 0) c.out.area_end();
    c.attributes.restore_line_style();
}

void record_ba(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const double x1 = f.real(), y1 = f.real(), x2 = f.real(), y2 = f.real();
    const int32_t pen = f.integer();
    c.check_fields(f, "BA", true);
    c.attributes.set_line_style(-1, 0);
    c.out.area_start(-1, pen);
    rectangle(c.out, x1, y1, x2, y2);
    c.out.area_end();
    c.attributes.restore_line_style();
}

// SPB and SPE are separate records, so the area stays open while the records between them are
// converted.
void record_sp(Converter& c, std::string_view line) {
    FieldScan f(line);
    const std::string_view word = f.word_view();
    const int32_t pattern = f.integer();
    int32_t pen = f.integer();
    // SPE needs no numbers, so only malformed fields are checked here; a missing pattern is
    // reported below for SPB alone.
    if (f.malformed()) c.check_fields(f, "SP", false);
    if (pen == 0) pen = 1;
    if (begins_with_nocase(word, "SPB")) {
        // The code word counts as the first converted field, hence 2. The area is opened even with
        // pattern 0, which gives the later SPE its counterpart.
        if (f.converted() < 2) c.note("SPB record without a pattern; pattern 0 (no shading)");
        c.out.area_start(pattern, pen);
    } else if (begins_with_nocase(word, "SPE")) {
        c.out.area_end();
    }
}

void record_cu(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const double xc = f.real(), yc = f.real(), xs = f.real(), ys = f.real(), xe = f.real(), ye = f.real();
    const int32_t dir = f.integer();
    c.check_fields(f, "CU", true);
    c.out.arc(xc, yc, xs, ys, xe, ye, dir);
}

void record_se(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const double xs = f.real(), ys = f.real(), xe = f.real(), ye = f.real(), xp = f.real(), yp = f.real();
    c.check_fields(f, "SE", true);
    const double mx = (xp + xs) * 0.5, my = (yp + ys) * 0.5;
    const double nx = (xp + xe) * 0.5, ny = (yp + ye) * 0.5;
    // This test must precede the one on d: with equal start and end d is also 0, and the circle
    // would shrink to a line of no length.
    if (xs == xe && ys == ye) {
        // The full circle on the diameter from the start to the through-point.
        c.out.arc(mx, my, xs, ys, xs, ys, 1);
        return;
    }
    // The cross product of P-E and P-S: 0 when the three points are collinear, otherwise its sign
    // gives the turning direction. For S (0,0), P (1,1), E (2,0) it is -2, so t is 0.5, the centre
    // (1,0) and dir 1.
    const double d = (xp - xe) * (yp - ys) - (xs - xp) * (ye - yp);
    if (d == 0) {
        c.out.line(xs, ys, xe, ye);
        return;
    }
    // Where the perpendicular bisectors of S-P and E-P meet.
    const double t = ((xp - xe) * (nx - mx) - (ye - yp) * (ny - my)) / d;
    const double cx = mx + (yp - ys) * t, cy = my + (xs - xp) * t;
    const int32_t dir = d > 0 ? -1 : 1;
    const SheetSize& sheet = c.state().sheet;
    // A nearly straight arc has a remote centre. On a sheet 100 wide, a centre more than 1000 from
    // the start in x gives the chord instead.
    if (std::fabs(cx - xs) > 10 * sheet.width || std::fabs(cy - ys) > 10 * sheet.height)
        c.out.line(xs, ys, xe, ye);  // too flat for an arc
    else
        c.out.arc(cx, cy, xs, ys, xe, ye, dir);
}

void record_ar(Converter& c, std::string_view line) {
    FieldScan f = padded_fields(line);
    const double x = f.real(), y = f.real(), size = f.real(), angle = f.real();
    c.check_fields(f, "AR", false);
    const double co = std::cos(angle * kRadiansPerDegree), si = std::sin(angle * kRadiansPerDegree);
    // A size that is not positive falls back to the current character height.
    const double half = size > 0 ? 0.5 * size : 0.5 * c.geometry().height;
    c.attributes.set_line_style(1, -1);
    // Both strokes meet at the tip (x, y), each 45 degrees off the axis. At angle 0 and size 4
    // they start at (x-2, y-2) and (x-2, y+2), pointing to larger x; at 90 degrees the head points
    // to smaller y.
    const double ax = x - (si + co) * half, ay = y + (si - co) * half;
    const double bx = x + (si - co) * half, by = y + (si + co) * half;
    c.out.line(ax, ay, x, y);
    c.out.line(x, y, bx, by);
    c.attributes.restore_line_style();
}

void record_do(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const double x = f.real(), y = f.real(), size = f.real();
    c.check_fields(f, "DO", true);
    // (x, y) is a corner, not the centre: size 4 at (0,0) gives (0,0), (-2,-2), (0,-4), (2,-2).
    const double h = 0.5 * size;
    c.attributes.set_line_style(1, -1);
    c.out.line(x, y, x - h, y - h);
    c.out.line(x - h, y - h, x, y - size);
    c.out.line(x, y - size, x + h, y - h);
    c.out.line(x + h, y - h, x, y);
    c.attributes.restore_line_style();
}

void record_ti(Converter& c, std::string_view line) {
    // A row holds at most this many ticks, so that a tiny step over a long
    // axis cannot run for ever.
    constexpr long kMaxTicks = 65536;

    FieldScan f = record_fields(line);
    const int32_t kind = f.integer();
    const double from = f.real(), to = f.real(), at = f.real(), step = f.real(), length = f.real();
    c.check_fields(f, "TI", true);
    // The tens digit of kind picks the axis and the last digit the side: 0 ends the tick at the
    // axis, 1 starts it there, others cross it. Kind 21 is a vertical axis with ticks from at to
    // at + length.
    const int32_t q = kind / 10, r = kind % 10;
    const double a = r == 1 ? at : at - length;
    const double b = r == 0 ? at : at + length;
    // Written as a negation so that a NaN step is caught too, here and in the loops.
    if (!(step > 0)) c.note("TI record: step " + number_text(step) + " is not positive; one tick drawn");

    c.attributes.set_line_style(1, -1);
    long ticks = 0;
    if (q == 2) {
        // Horizontal ticks along a vertical axis, from the larger value down.
        const double hi = std::fmax(from, to), lo = std::fmin(from, to) - 0.0005;
        double y = hi;
        do {
            c.out.line(a, y, b, y);
            const double next = y - step;
            // A step too small to change y in double precision would repeat the same tick, so it
            // stops the loop as well.
            if (!(step > 0) || next == y) break;
            y = next;
        } while (y >= lo && ++ticks < kMaxTicks);
    } else {
        // The 0.0005 margin absorbs rounding in the repeated addition: 0.1 added three times
        // slightly exceeds 0.3, and the last tick would be lost.
        const double lo = std::fmin(from, to), hi = std::fmax(from, to) + 0.0005;
        double x = lo;
        // The body runs before the range test, so one tick is drawn even when the step is
        // unusable.
        do {
            c.out.line(x, a, x, b);
            const double next = x + step;
            if (!(step > 0) || next == x) break;
            x = next;
        } while (x <= hi && ++ticks < kMaxTicks);
    }
    // The counter rises only when another position is still in range, so exactly 65536 fitting
    // ticks leave it at 65535 and give no note.
    if (ticks >= kMaxTicks) c.note("TI record: more than 65536 ticks; the rest are left out");
    c.attributes.restore_line_style();
}

}  // namespace tb::zavi
