// Lettering: the character size record, text blocks, single text lines and
// symbols (two symbol numbers write the logo words instead).
#include <cmath>

#include "zavi/converter_state.hpp"
#include "zavi/units.hpp"

namespace tb::zavi {

namespace {

// Turns the lettering records of a host plot file into calls on the converter's output and text
// attributes. The handlers share the character geometry: the size record stores height, widths,
// line advance and offset there, and text blocks and symbols are then placed by it, while single
// lines use their own coordinates alone. The text block handler also takes its text lines from the
// host itself.
constexpr int32_t kCorvanSymbol = 98;
constexpr int32_t kTambrixSymbol = 99;

}  // namespace

void record_ch(Converter& c, std::string_view line) {
    FieldScan f = padded_fields(line);
    const double h = f.real();
    double w = f.real();
    const double angle = f.real(), slant = f.real();
    c.check_fields(f, "CH", false);
    double s = 0;
    // Without a positive width, text gets two thirds of the height but symbols get the full
    // height: h = 30 and w = 0 give w = 20.00001 and s = 30.
    if (w > 0) {
        s = w;
    } else {
        w = 0.666667 * h;
        s = h;
    }
    CharGeometry& g = c.state().geometry;
    g.height = h;
    g.width = w;
    g.symbol_width = s;
    g.angle = angle;
    g.slant = slant;
    const double co = std::cos(angle * kRadiansPerDegree), si = std::sin(angle * kRadiansPerDegree);
    // The step between PO lines and the shift for SY symbols, both turned by the angle: h = 30 and
    // s = 20 at 0 degrees give the step (0, 30) and the offset (-10, -30).
    g.advance_x = si * h;
    g.advance_y = co * h;
    g.offset_x = -(co * s / 2 + si * h);
    g.offset_y = si * s / 2 - co * h;
    c.attributes.set_text_attributes(h, w, angle, slant);
    c.attributes.set_symbol_attributes(h, s, angle, slant);
}

void record_po(Converter& c, std::string_view line) {
    FieldScan f = padded_fields(line);
    double x = f.real(), y = f.real();
    const int32_t n = f.integer();
    const double angle = f.real(), slant = f.real();
    c.check_fields(f, "PO", false);
    const CharGeometry g = c.geometry();
    const bool turned = angle != 0 || slant != 0;
    if (turned) c.attributes.set_text_attributes(g.height, g.width, angle, slant);
    std::string_view text;
    for (int32_t i = 0; i < n; ++i) {
        if (!c.host.next_line(text)) {
            c.note("PO record: the file ends after " + std::to_string(i) + " of its " + std::to_string(n) +
                   " text lines");
            // Leaves the loop but not the function, so that turned attributes are still restored
            // below.
            break;
        }
        c.out.text(x, y, without_line_end(text));
        x += g.advance_x;
        y += g.advance_y;
    }
    if (turned) c.attributes.restore_text_attributes();
}

void record_as(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const double x = f.real(), y = f.real();
    c.check_fields(f, "AS", true);
    // The text follows the third run of spaces; its line end is kept.
    std::size_t p = 0;
    // For "AS 10 20 HELLO" p stops at 3, 6 and 9, where the text starts. Later blanks belong to
    // the text.
    for (int run = 0; run < 3; ++run) {
        p = line.find(' ', p);
        if (p == std::string_view::npos) break;
        while (p < line.size() && line[p] == ' ') ++p;
    }
    if (p == std::string_view::npos) {
        c.note("AS record without a text; an empty text written");
        c.out.text(x, y, "");
        return;
    }
    c.out.text(x, y, line.substr(p));
}

void record_sy(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const double x = f.real(), y = f.real();
    const int32_t number = f.integer();
    c.check_fields(f, "SY", true);
    const CharGeometry& g = c.geometry();
    if (number == kCorvanSymbol || number == kTambrixSymbol) {
        c.attributes.set_font(-2);
        c.attributes.set_text_attributes(g.height, g.height, 0, 0);
        if (number == kCorvanSymbol)
            c.out.text(x - g.offset_x, y + g.offset_y, "Corvan");
        else
            c.out.text(x + g.offset_x, y + g.offset_y, "Tambrix");
        c.attributes.restore_text_attributes();
        c.attributes.restore_font();
        return;
    }
    c.out.symbol(x + g.offset_x, y + g.offset_y, number);
}

}  // namespace tb::zavi
