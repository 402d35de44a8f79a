/*
 * Draws text as font strokes. Attributes give a cell matrix and character steps in plot units; the
 * cell matrix is combined with the host's device matrix into fixed-point rows, which turn glyph
 * points into device offsets from the pen. A draw refreshes those rows and the clip box first,
 * because the glyph and stroke steps read both from members. The pen itself advances in plot units
 * and is converted anew for each character.
 */
#include "render/stroke_text.hpp"

#include <cmath>
#include <utility>

#include "common/arith.hpp"
#include "common/segment_clip.hpp"

namespace tb::render {

namespace {

constexpr int32_t kHalfCell = kCellUnits / 2;
// Bound of the cell coordinates in the fixed-point conversion.
constexpr double kCellBound = 65536.0;

int64_t trunc64(double v) { return static_cast<int64_t>(std::trunc(v)); }

std::string_view up_to_nul(std::string_view text) {
    size_t n = text.find('\0');
    return n == std::string_view::npos ? text : text.substr(0, n);
}

Point offset(int32_t x, int32_t y, int64_t dx, int64_t dy) { return {wrap32(x + dx), wrap32(y + dy)}; }

}  // namespace

TextGeometry text_geometry(const TextAttributes& a) {
    TextGeometry g;
    g.cell = cell_matrix(a.height, a.width, a.angle, a.slant);
    double theta = a.angle * kRadiansPerDegree;
    double c = std::cos(theta), s = std::sin(theta);
    // The product is taken x 100 and truncated, then divided by 100 with
    // rounding, so that cos 90 and sin 90 off by a little give whole steps.
    double pitch = static_cast<double>(a.width) + a.spacing;
    // With width 100, spacing 20 and angle 60 the pitch is 120: x gives 6000, so 60, and y gives
    // 10392, so 104, negated to -104.
    g.step_x = wrap32(div_round(trunc64(pitch * c * 100.0), 100));
    g.step_y = wrap32(-div_round(trunc64(pitch * s * 100.0), 100));
    g.unit_x = trunc64(a.width * c);
    g.unit_y = -trunc64(a.width * s);
    // Spacing is scaled by the cell units here so that char_step can add it to advance x unit and
    // divide the sum once.
    g.spacing_x = trunc64(a.spacing * c * kCellUnits);
    g.spacing_y = -trunc64(a.spacing * s * kCellUnits);
    return g;
}

void StrokeText::set_fonts(FontSet fonts) {
    fonts_ = std::move(fonts);
    current_ = fonts_.empty() ? 0 : 1;
}

void StrokeText::free_fonts() {
    fonts_.clear();
    // clear() alone would keep the vector's capacity.
    fonts_.shrink_to_fit();
    current_ = 0;
}

void StrokeText::select_font(int32_t f) {
    // Widened before negation, because the lowest int32_t has no positive counterpart in 32 bits.
    // With four fonts, -3 selects font 3 and 5 falls back to font 1.
    int64_t n = f < 0 ? -static_cast<int64_t>(f) : f;
    if (fonts_.empty()) {
        current_ = 0;
        return;
    }
    current_ = (n == 0 || n > static_cast<int64_t>(fonts_.size())) ? 1 : static_cast<int>(n);
}

void StrokeText::set_attributes(int32_t height, int32_t width, int32_t spacing, int32_t angle, int32_t slant,
                                int32_t pitch) {
    attributes_ = {height, width, spacing, angle, slant, wrap16(pitch)};
    geometry_ = text_geometry(attributes_);
    // The rows contain the cell matrix, so they are stale even if the device matrix stays the
    // same.
    rows_current_ = false;
}

const Font* StrokeText::font() const {
    if (current_ < 1 || current_ > static_cast<int>(fonts_.size())) return nullptr;
    return &fonts_[static_cast<size_t>(current_ - 1)];
}

Point StrokeText::char_step(unsigned char c) const {
    const TextGeometry& g = geometry_;
    if (!attributes_.proportional()) return {g.step_x, g.step_y};
    const Font* f = font();
    int64_t a = f ? f->glyphs[c].advance : 0;
    // An advance of 12000 with width 100, spacing 20 and angle 0 gives (12000 x 100 + 20 x 24000)
    // / 24000 = 70 plot units.
    return {wrap32(div_round(a * g.unit_x + g.spacing_x, kCellUnits)),
            wrap32(div_round(a * g.unit_y + g.spacing_y, kCellUnits))};
}

std::array<Point, 4> StrokeText::text_box(int32_t x, int32_t y, std::string_view text) const {
    text = up_to_nul(text);
    int64_t ax = 0, ay = 0;
    for (char ch : text) {
        Point s = char_step(static_cast<unsigned char>(ch));
        ax += s.x;
        ay += s.y;
    }
    const CellMatrix& m = geometry_.cell;
    Point p0 = offset(x, y, m.dx(0, 0), m.dy(0, 0));
    Point p3 = offset(x, y, m.dx(0, kCellUnits), m.dy(0, kCellUnits));
    // The corners run round the box, so draw() can join each to the next and the last to the
    // first.
    return {p0, offset(p0.x, p0.y, ax, ay), offset(p3.x, p3.y, ax, ay), p3};
}

void StrokeText::update_device_rows() {
    if (!host_.transform_valid()) return;  // keep what was last computed
    DeviceMatrix d = host_.device_matrix();
    if (rows_current_ && d == rows_matrix_) return;
    const CellMatrix& m = geometry_.cell;
    double m11 = static_cast<double>(m.m11), m12 = static_cast<double>(m.m12);
    double m21 = static_cast<double>(m.m21), m22 = static_cast<double>(m.m22);
    double t1 = static_cast<double>(m.t1), t2 = static_cast<double>(m.t2);
    const double k = kCellUnits;
    // The device matrix is multiplied by the cell matrix, and dividing by the cell units lets the
    // rows take cell coordinates directly. No device translation enters here, since draw_glyph
    // adds the result to a pen already in device units.
    row_x_ = fixed_point_row((d.M11 * m11 + d.M12 * m21) / k, (d.M11 * m12 + d.M12 * m22) / k,
                             (d.M11 * t1 + d.M12 * t2) / k, kCellBound);
    row_y_ = fixed_point_row((d.M21 * m11 + d.M22 * m21) / k, (d.M21 * m12 + d.M22 * m22) / k,
                             (d.M21 * t1 + d.M22 * t2) / k, kCellBound);
    rows_matrix_ = d;
    rows_current_ = true;
}

void StrokeText::stroke(Point a, Point b) {
    // The edge is recorded before clipping, so that the fill gets the whole outline even where the
    // visible line is cut or dropped. Both points are copies, so clipping does not disturb the
    // caller's previous point.
    if (fill_open_) host_.record_text_edge(a.x, a.y, b.x, b.y);
    if (!clip_segment(clip_, a.x, a.y, b.x, b.y)) return;
    host_.move_to(a.x, a.y);
    host_.draw_to(b.x, b.y);
}

void StrokeText::draw_glyph(const Font& font, const GlyphEntry& g, Point pen) {
    // A stroke coordinate equal to the glyph's reference lands on 12000, the middle of the cell.
    // Fixed pitch ignores the x reference and puts stroke x 0 there instead.
    int32_t x_offset = attributes_.proportional() ? kHalfCell - g.x_ref : kHalfCell;
    int32_t y_offset = kHalfCell - g.y_ref;
    const std::vector<int16_t>& s = font.strokes;
    if (g.start < 0) return;
    bool pen_down = false;
    Point previous;
    // Word pairs from the glyph's start; the array's end ends any glyph.
    for (size_t i = static_cast<size_t>(g.start); i + 1 < s.size(); i += 2) {
        int16_t a = s[i], b = s[i + 1];
        if (a == kStrokeCommand) {
            if (b == kGlyphEnd) return;
            if (b == kPenUp) {
                pen_down = false;
            } else if (b == kFillBegin) {
                host_.area_start(9, -1);
                fill_open_ = true;
            } else if (b == kFillEnd) {
                host_.area_end();
                fill_open_ = false;
            }
            // Fill marks leave the pen state alone, so a point after one still joins to the point
            // before it; only a pen-up breaks the line.
            continue;
        }
        int32_t cx = a + x_offset, cy = b + y_offset;
        Point p{add32(pen.x, row_x_.apply(cx, cy)), add32(pen.y, row_y_.apply(cx, cy))};
        // The first point after a pen-up only sets the start: A, B, pen-up, C, D draws A-B and C-D
        // but not B-C.
        if (pen_down) stroke(previous, p);
        previous = p;
        pen_down = true;
    }
}

void StrokeText::draw(int32_t x, int32_t y, std::string_view text) {
    text = up_to_nul(text);
    if (text.empty()) return;
    const Font* f = font();
    if (!f) return;

    update_device_rows();
    clip_ = host_.device_clip();

    // Nothing of the text is visible when its whole box lies beyond one edge.
    std::array<Point, 4> box = text_box(x, y, text);
    // Starts with all bits set and keeps those that every corner shares. Corners left, left and
    // above, left, left and below share "left", so the text is skipped; a box around the clip area
    // shares none and is drawn.
    unsigned common = ~0u;
    for (const Point& p : box) {
        Point d = host_.to_device(p.x, p.y);
        common &= outcode(clip_, d.x, d.y);
    }
    if (common != 0) return;

    // Inside an area being collected the box becomes a hole in it; the
    // glyphs' own filled parts then go to an edge store of their own.
    bool cut_out = host_.area_collecting();
    if (cut_out) {
        host_.push_line_style(-1, 0);
        for (int i = 0; i < 4; ++i) {
            const Point& a = box[static_cast<size_t>(i)];
            const Point& b = box[static_cast<size_t>((i + 1) % 4)];
            host_.line(a.x, a.y, b.x, b.y);
        }
        host_.pop_line_style();
        host_.begin_private_area();
    }

    host_.set_text_being_drawn(true);
    fill_open_ = false;
    int32_t px = x, py = y;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // The pen is converted from plot units for each character, so device rounding does not add
        // up along the text.
        draw_glyph(*f, f->glyphs[c], host_.to_device(px, py));
        Point s = char_step(c);
        px = add32(px, s.x);
        py = add32(py, s.y);
    }
    // A filled part left open by the font is closed with its text, while its
    // edges are still known to be in device units.
    if (fill_open_) {
        host_.area_end();
        fill_open_ = false;
    }
    host_.set_text_being_drawn(false);
    if (cut_out) host_.end_private_area();
}

}  // namespace tb::render
