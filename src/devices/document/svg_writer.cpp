// SVG 1.1 of our own, one page a file: a style class per pen, the page's
// drawing in one group whose transform turns device units into
// millimetres, and every path in integer device units.
#include <charconv>
#include <cstdio>

#include "devices/document/document_numbers.hpp"
#include "devices/document/document_writer.hpp"

namespace tb {

namespace {

// Checked only when a path is closed, so a long path can carry the buffer past this size before
// anything is sent.
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kPathSegments = 4096;

std::string hex_colour(const Rgb& c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

bool valid_utf8(std::string_view s) {
    // The lead byte gives the length n, and the bytes after it must be continuation bytes. For C3
    // A9, C3 >> 5 is 6, so n is 2, and A9 >> 6 is 2, so the pair passes; A9 alone matches no lead
    // pattern and gives n = 0.
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Keeps a zero length from looping for ever, and a sequence cut off by the end of the text
        // from being read past it.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// Text as XML character data: markup characters escaped, control bytes
// and (in a name that is not UTF-8) bytes past ASCII shown as "?".
std::string xml_text(std::string_view text) {
    // Decided once for the whole text: one malformed sequence turns every byte past ASCII into
    // "?", since the page header declares UTF-8. Quotes are left as they are, so the result fits
    // element content, not an attribute value.
    const bool utf8 = valid_utf8(text);
    std::string s;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '&') s += "&amp;";
        else if (ch == '<') s += "&lt;";
        else if (ch == '>') s += "&gt;";
        else if (c < 0x20 || c == 0x7f || (c >= 0x80 && !utf8)) s += '?';
        else s += ch;
    }
    return s;
}

class SvgWriter final : public DocumentWriter {
public:
    SvgWriter(DocumentBytes out, DocumentInfo info) : out_(std::move(out)), info_(std::move(info)) {
        text_.reserve(kBlock + 4096);
    }

    void begin_page(const DocumentPage& page) override {
        std::string& s = text_;
        s += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
             "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
             "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
        append_real(s, page.width_mm);
        s += "mm\" height=\"";
        append_real(s, page.height_mm);
        s += "mm\" viewBox=\"0 0 ";
        append_real(s, page.width_mm);
        s += ' ';
        append_real(s, page.height_mm);
        s += "\">\n<title>" + xml_text(info_.title) + "</title>\n";
        s += "<desc>" + xml_text(info_.creator) + "</desc>\n";
        s += "<style type=\"text/css\"><![CDATA[\n"
             "path{fill:none;stroke-linecap:round;stroke-linejoin:round}\n"
             "rect{stroke:none}\n";
        // Widths stay in device units because the group's scale applies to strokes too. A class
        // outranks the plain path rule, so the .f paths are filled in spite of its fill:none.
        // There must be a width for each colour.
        for (std::size_t p = 0; p < page.colours.size(); ++p) {
            const std::string colour = hex_colour(page.colours[p]);
            s += ".p";
            append_int(s, static_cast<int64_t>(p));
            s += "{stroke:" + colour + ";stroke-width:";
            append_real(s, page.widths[p]);
            s += "}\n.f";
            append_int(s, static_cast<int64_t>(p));
            s += "{fill:" + colour + "}\n";
        }
        s += "]]></style>\n";
        {  // the paper: an SVG is transparent where nothing is drawn
            s += "<rect x=\"0\" y=\"0\" width=\"";
            append_real(s, page.width_mm);
            s += "\" height=\"";
            append_real(s, page.height_mm);
            s += "\" fill=\"" + hex_colour(page.background) + "\"/>\n";
        }
        // With 40 units per millimetre the scale is 0.025, so a device x of 400 lands 10 mm from
        // the left. The paper lies outside the group because its size is already in millimetres.
        s += "<g transform=\"scale(";
        append_real(s, 1.0 / page.units_per_mm);
        s += ")\">\n";
        pen_ = 1;
        path_open_ = false;
    }

    void set_pen(int pen) override {
        if (pen == pen_) return;
        // The pen is fixed by the class of the path element, so a change ends the open path.
        // line_to then opens none by itself, hence a move_to must come before the next line.
        close_path();
        pen_ = pen;
    }

    void move_to(int32_t x, int32_t y) override {
        // An open stroke path with room left takes the move as a further subpath; a fill path
        // cannot, because its class fills and does not stroke.
        if (!path_open_ || fill_path_ || segments_ >= kPathSegments) open_path();
        text_ += 'M';
        point(x, y);
        last_ = 'M';
        at_x_ = x;
        at_y_ = y;
    }

    void line_to(int32_t x, int32_t y) override {
        // A full path is continued in a new one from the last point reached, so the line goes on
        // unbroken; the round caps cover the joint.
        if (segments_ >= kPathSegments) {
            open_path();
            text_ += 'M';
            point(at_x_, at_y_);
            last_ = 'M';
        }
        // SVG lets a repeated command letter be left out: a move to 0 0, then lines to 10 0 and 10
        // 5, give M0 0L10 0 10 5.
        if (last_ != 'L') {
            text_ += 'L';
            last_ = 'L';
        } else {
            text_ += ' ';
        }
        point(x, y);
        ++segments_;
        at_x_ = x;
        at_y_ = y;
    }

    // The rectangles of one fill go into one path, filled as one shape:
    // drawn one by one, their shared edges would show as seams.
    void fill_rect(double x0, double y0, double x1, double y1, int pen) override {
        if (path_open_ && (!fill_path_ || fill_pen_ != pen || segments_ >= kPathSegments)) close_path();
        std::string& s = text_;
        if (!path_open_) {
            s += "<path class=\"f";
            append_int(s, pen);
            s += "\" d=\"";
            path_open_ = true;
            fill_path_ = true;
            fill_pen_ = pen;
            segments_ = 0;
        }
        s += 'M';
        append_real(s, x0);
        s += ' ';
        append_real(s, y0);
        s += 'H';
        append_real(s, x1);
        s += 'V';
        append_real(s, y1);
        s += 'H';
        append_real(s, x0);
        s += 'Z';
        ++segments_;
    }

    void end_page() override {
        close_path();
        text_ += "</g>\n</svg>\n";
        flush();
    }

    void finish() override { flush(); }

private:
    void point(int32_t x, int32_t y) {
        append_int(text_, x);
        text_ += ' ';
        append_int(text_, y);
    }

    void open_path() {
        close_path();
        text_ += "<path class=\"p";
        append_int(text_, pen_);
        text_ += "\" d=\"";
        path_open_ = true;
        segments_ = 0;
        last_ = 0;
    }

    void close_path() {
        if (!path_open_) return;
        text_ += "\"/>\n";
        path_open_ = false;
        fill_path_ = false;
        segments_ = 0;
        spill();
    }

    void spill() {
        if (text_.size() >= kBlock) flush();
    }

    void flush() {
        if (text_.empty()) return;
        // After one refusal by the sink nothing more is offered to it, yet the text is still
        // cleared, so that the buffer does not grow for the rest of the drawing.
        if (!failed_ && !out_(text_)) failed_ = true;
        text_.clear();
    }

    DocumentBytes out_;
    DocumentInfo info_;
    std::string text_;
    bool failed_ = false;
    int pen_ = 1;
    bool path_open_ = false;
    bool fill_path_ = false;  // the open path is a fill of FILL_PEN_
    int fill_pen_ = 0;
    std::size_t segments_ = 0;
    char last_ = 0;
    int32_t at_x_ = 0, at_y_ = 0;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_svg_writer(DocumentBytes out, DocumentInfo info) {
    return std::make_unique<SvgWriter>(std::move(out), std::move(info));
}

}  // namespace tb
