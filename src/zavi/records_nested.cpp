// Symbol drawings (BU..EU), framed areas and embedded drawings (US, DE..EOF),
// page markers and clip windows.
#include <algorithm>
#include <cmath>
#include <utility>

#include "zavi/converter_state.hpp"
#include "zavi/units.hpp"

namespace tb::zavi {

namespace {

// The nested drawing's own sheet, from its GLO line. Without one the file
// has been read to its end: there is nothing left to draw.
bool nested_sheet(Converter& c, const char* code) {
    if (const std::optional<SheetSize> size = sheet_lookahead(c.host)) {
        c.state().sheet = *size;
        return true;
    }
    c.note(std::string(code) + " record: the nested drawing has no GLO line; the file is read to its end");
    return false;
}

int32_t sheet_bound(const SheetSize& s) { return trunc32(std::fmax(10 * std::fabs(s.width), 10 * std::fabs(s.height))); }

// Reads past the rest of a nested drawing that is not drawn, up to and
// including the END line that matches its START (drawings of the same kind
// inside it counted), the text lines of text blocks skipped unread.
void skip_nested_drawing(Converter& c, std::string_view start, std::string_view end) {
    std::string line;
    int64_t depth = 1;
    while (read_record_line(c.host, line)) {
        if (begins_with_nocase(line, start)) ++depth;
        else if (begins_with_nocase(line, end) && --depth == 0) return;
    }
}

// A nested drawing whose placement has no area draws nothing: the state
// pushed for it is taken back and its records are read past.
void drop_nested_drawing(Converter& c, std::string_view code, std::string_view start, std::string_view end) {
    c.attributes.pop();
    c.note(std::string(code) + " record: the drawing has no area where it is placed; nothing of it is drawn");
    skip_nested_drawing(c, start, end);
}

// The end of an embedded drawing: its EOF line, or a page marker that ends it.
void end_embedded(Converter& c) {
    c.transform.end();
    if (c.state().clip_flag) c.out.clip(0, 0, 0, 0, 0);
    c.pop_state("EOF");
}

}  // namespace

void sheet_line(Converter& c) {
    if (c.first_page_started) return;
    c.out.start_page();
    c.first_page_started = true;
}

void record_bu(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    double x = f.real(), y = f.real();
    c.check_fields(f, "BU", true);
    const CharGeometry g = c.geometry();
    x += g.offset_x;
    y += g.offset_y;
    const double h = g.height, s = g.symbol_width;
    const double co = std::cos(g.angle * kRadiansPerDegree), n = std::sin(g.angle * kRadiansPerDegree);
    const double cd = std::cos((g.slant - g.angle) * kRadiansPerDegree);
    const double sd = std::sin((g.slant - g.angle) * kRadiansPerDegree);
    // The character cell's corners in plot units.
    const PlotPoint p2{trunc32(10 * (n * h + x)), trunc32(10 * (co * h + y))};
    const PlotPoint p1{add32(trunc32(10 * sd * h), p2.x), sub32(p2.y, trunc32(10 * cd * h))};
    const PlotPoint p3{trunc32(10 * (co * s + n * h + x)), trunc32(10 * (co * h - n * s + y))};

    c.push_state();
    c.attributes.reset();
    if (!nested_sheet(c, "BU")) {
        c.attributes.pop();
        return;
    }
    const SheetSize& sheet = c.state().sheet;
    const int32_t sx1 = to_plot_units(sheet.width), sy1 = to_plot_units(sheet.height);
    if (placement_has_no_area(0, 0, sx1, sy1, p1, p2, p3)) {
        drop_nested_drawing(c, "BU", "BU", "EU");
        return;
    }
    c.place(0, 0, sx1, sy1, sheet_bound(sheet), p1, p2, p3);
}

void record_eu(Converter& c, std::string_view) {
    c.transform.end();
    c.pop_state("EU");
}

void record_us(Converter& c, std::string_view line) {
    FieldScan f = padded_fields(line);
    const std::string label = f.word();
    f.integer();
    const double x1 = f.real(), y1 = f.real(), x2 = f.real(), y2 = f.real();
    const int32_t code = f.integer();
    c.check_fields(f, "US", false);
    c.framed = {x1, y1, x2, y2};

    const int64_t m = std::llabs(static_cast<int64_t>(code));
    const int32_t pen = static_cast<int32_t>(m % 100);
    const double k = static_cast<double>(m / 100);  // margin, mm
    if (pen <= 0) return;
    c.attributes.set_pen(pen);
    c.attributes.set_line_style(1, -1);
    const double sheet_height = c.state().sheet.height;
    double ya = sheet_height - y1, yb = sheet_height - y2;
    if (ya > yb) std::swap(ya, yb);
    DadOutput& o = c.out;
    o.line(x1 - k, ya - k, x2 + k, ya - k);
    o.line(x2 + k, ya - k, x2 + k, yb + k);
    o.line(x2 + k, yb + k, x1 - k, yb + k);
    o.line(x1 - k, yb + k, x1 - k, ya - k);
    if (code < 0) {
        c.attributes.set_font(1);
        c.attributes.set_text_attributes(3.0, 2.0, 0, 0);
        o.text(x1 - k, yb + k - 3.0, label);
        c.attributes.restore_text_attributes();
        c.attributes.restore_font();
    }
    c.attributes.restore_pen();
    c.attributes.restore_line_style();
}

void record_de(Converter& c, std::string_view line) {
    // The target box from the framed area, in plot units of the enclosing drawing.
    const double s = c.state().sheet.height;
    double X1 = 10 * c.framed.x1, X2 = 10 * c.framed.x2;
    double Y1 = 10 * (s - c.framed.y1), Y2 = 10 * (s - c.framed.y2);
    if (Y1 > Y2) std::swap(Y1, Y2);

    c.push_state();
    c.attributes.reset();
    FieldScan f = record_fields(line);
    const double width = f.real(), height = f.real();
    const int32_t column = f.integer(), row = f.integer(), page = f.integer(), placement = f.integer();
    c.check_fields(f, "DE", true);
    AttributeState& st = c.state();
    st.page_selection = host16(page);
    if (!nested_sheet(c, "DE")) {
        c.attributes.pop();
        return;
    }
    const SheetSize sheet = st.sheet;

    double a0 = 0, b0 = 0, a1 = 10 * sheet.width, b1 = 10 * sheet.height;
    if (width > 0 && height > 0 && column > 0 && row > 0) {
        a0 = 10.0 * (column - 1) * width;
        b0 = 10.0 * (row - 1) * height;
        a1 = a0 + 10 * width;
        b1 = b0 + 10 * height;
        st.clip_flag = 1;
    }

    // Fit the source into the target, keeping its aspect ratio.
    const double sw = a1 - a0, sh = b1 - b0, dw = X2 - X1, dh = Y2 - Y1;
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0) {
        drop_nested_drawing(c, "DE", "DE", "EO");
        return;
    }
    if (sh / sw >= dh / dw) {
        const double e = dw - dh * sw / sh;  // the target is relatively too wide
        switch (placement) {
            case 1: case 2: case 3: X2 -= e; break;
            case 4: case 5: case 6: X1 += e / 2, X2 -= e / 2; break;
            case 7: case 8: case 9: X1 += e; break;
            default: break;
        }
    } else {
        const double e = dh - dw * sh / sw;  // too high
        switch (placement) {
            case 1: case 4: case 7: Y2 -= e; break;
            case 2: case 5: case 8: Y1 += e / 2, Y2 -= e / 2; break;
            case 3: case 6: case 9: Y1 += e; break;
            default: break;
        }
    }
    const int32_t sx0 = trunc32(a0), sy0 = trunc32(b0), sx1 = trunc32(a1), sy1 = trunc32(b1);
    const PlotPoint p1{trunc32(X1), trunc32(Y1)}, p2{trunc32(X1), trunc32(Y2)}, p3{trunc32(X2), trunc32(Y2)};
    // A fit can leave less than a plot unit of one side.
    if (placement_has_no_area(sx0, sy0, sx1, sy1, p1, p2, p3)) {
        drop_nested_drawing(c, "DE", "DE", "EO");
        return;
    }
    if (st.clip_flag) c.out.clip(X1 / 10, Y1 / 10, X2 / 10, Y2 / 10, 0);
    c.place(sx0, sy0, sx1, sy1, sheet_bound(sheet), p1, p2, p3);
}

void record_eof(Converter& c, std::string_view) { end_embedded(c); }

void record_pa(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const int32_t p = f.integer();
    c.check_fields(f, "PA", true);
    const int16_t sel = c.state().page_selection;
    if (sel > 0) {
        const bool found = p == sel || page_search(c.host, sel);
        if (found) {
            c.state().page_selection = wrap16(-static_cast<int32_t>(sel));
            if (p != 1) c.out.start_page();
        } else {
            skip_to_end_of_drawing(c.host);
            end_embedded(c);
        }
    } else if (sel < 0) {
        skip_to_end_of_drawing(c.host);
        end_embedded(c);
    } else if (p != 1) {
        c.out.start_page();
    }
}

void record_wi(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const double x1 = f.real(), y1 = f.real(), x2 = f.real(), y2 = f.real();
    const int32_t mode = f.integer();
    c.check_fields(f, "WI", true);
    c.out.clip(x1, y1, x2, y2, mode);
}

}  // namespace tb::zavi
