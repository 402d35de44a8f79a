/*
 * Builds the DAD byte stream record by record in one fixed chunk, which goes to the sink, or to a
 * string when there is none, once 64 KiB have gathered and again at close(). The order of calls is
 * open(), start_page() and drawing for a page, and close() at the end. Lines, texts, symbols and
 * arcs first write the attributes that differ from the cached ones, then their own mapped points.
 * Line segments are held back to be merged, so other records must flush them first or the drawing
 * order would change.
 */
#include "zavi/dad_output.hpp"

#include <span>

#include "dad/opcodes.hpp"
#include "zavi/units.hpp"

namespace tb::zavi {

DadOutput::DadOutput(Attributes& attributes, const PlacementTransform& transform, uint64_t limit)
    : attributes_(&attributes), transform_(&transform), limit_(limit) {}

void DadOutput::hand_on() {
    if (used_ == 0) return;
    const std::string_view bytes(reinterpret_cast<const char*>(chunk_.get()), used_);
    if (sink_) sink_(bytes);
    else out_.append(bytes);
    // Moves the bytes from one counter to the other, so size() is the same before and after.
    handed_on_ += used_;
    used_ = 0;
}

// Encodes straight into the chunk without a test for room. That holds because check_limit() leaves
// fewer than kSinkChunk bytes behind after a record, and the chunk has space for one largest
// record beyond that.
void DadOutput::put(int16_t opcode, std::span<const int32_t> items, std::string_view text) {
    unsigned char* const at = chunk_.get() + used_;
    used_ = static_cast<std::size_t>(
        dad::encode_valid_record(at, opcode, static_cast<int16_t>(items.size()), items, text) - chunk_.get());
    check_limit();
}

void DadOutput::open() {
    pages_ = 0;
    held_ = 0;
    out_.clear();
    used_ = 0;
    handed_on_ = 0;
    const std::array<int32_t, dad::spool::kCount> zeros{};
    put(dad::kSpoolHeader, zeros);
}

void DadOutput::close() {
    flush_polyline();
    emit(dad::kPageEnd, {dad::kFinalPage});
    hand_on();
}

void DadOutput::flush_polyline() {
    if (held_ > 0) {
        put(dad::kPolyline, std::span<const int32_t>(polyline_.data(), static_cast<size_t>(held_)));
    }
    // Forgetting the end point is essential: if the next line() began there, it would otherwise
    // take the emptied polyline for one to continue and store its end point without its start.
    continuity_ = {kNoPoint, kNoPoint};
    held_ = 0;
}

void DadOutput::start_page() {
    cache_ = Caches{};
    ++pages_;
    if (pages_ > 1) {
        // Segments still held belong to the page being ended, so they go out before its page end.
        // The first page has no page to end.
        flush_polyline();
        emit(dad::kPageEnd, {0});
    }
    emit(dad::kPageStart, {pages_});
    // The size comes from the current attribute state, so the sheet must be set there before this
    // call.
    const SheetSize& sheet = attributes_->state().sheet;
    emit(dad::kPlotSize, {to_plot_units(sheet.width), to_plot_units(sheet.height)});
    continuity_ = {kNoPoint, kNoPoint};
}

void DadOutput::pen_if_changed() {
    AttributeState& s = attributes_->state();
    if (!s.dirty.pen) return;
    s.dirty.pen = false;
    // The dirty flag only says that the pen was set, perhaps to the same value. Going from 1 to 2
    // and back to 1 between two lines writes nothing and lets the polyline continue.
    if (s.values.pen == cache_.pen) return;
    // The held segments were drawn with the old pen, so they must precede the new pen record.
    flush_polyline();
    cache_.pen = s.values.pen;
    emit(dad::kPen, {cache_.pen});
}

void DadOutput::line_style_if_changed() {
    AttributeState& s = attributes_->state();
    if (!s.dirty.line_style) return;
    s.dirty.line_style = false;
    if (s.values.line_type == cache_.line_type && s.values.line_width == cache_.line_width) return;
    flush_polyline();
    cache_.line_type = s.values.line_type;
    cache_.line_width = s.values.line_width;
    emit(dad::kLineStyle, {cache_.line_type, cache_.line_width});
}

void DadOutput::text_attributes_if_changed() {
    AttributeState& s = attributes_->state();
    if (!s.dirty.text) return;
    s.dirty.text = false;
    const AttributeValues& v = s.values;
    // The font has its own record and is compared apart from the rest. No flush is needed here, as
    // text() has already emptied the polyline.
    if (v.font != cache_.font) {
        cache_.font = v.font;
        emit(dad::kFont, {v.font});
    }
    if (v.text_height == cache_.text_height && v.text_width == cache_.text_width &&
        v.text_angle == cache_.text_angle && v.text_slant == cache_.text_slant && v.pitch == cache_.pitch)
        return;
    flush_polyline();
    cache_.text_height = v.text_height;
    cache_.text_width = v.text_width;
    cache_.text_angle = v.text_angle;
    cache_.text_slant = v.text_slant;
    cache_.pitch = v.pitch;
    emit(dad::kTextAttributes, {v.text_height, v.text_width, 0, v.text_angle, v.text_slant, v.pitch});
}

void DadOutput::symbol_attributes_if_changed() {
    AttributeState& s = attributes_->state();
    if (!s.dirty.symbol) return;
    s.dirty.symbol = false;
    const AttributeValues& v = s.values;
    if (v.symbol_height == cache_.symbol_height && v.symbol_width == cache_.symbol_width &&
        v.symbol_angle == cache_.symbol_angle && v.symbol_slant == cache_.symbol_slant)
        return;
    flush_polyline();
    cache_.symbol_height = v.symbol_height;
    cache_.symbol_width = v.symbol_width;
    cache_.symbol_angle = v.symbol_angle;
    cache_.symbol_slant = v.symbol_slant;
    emit(dad::kSymbolAttributes, {v.symbol_height, v.symbol_width, v.symbol_angle, v.symbol_slant});
}

void DadOutput::line(double x1, double y1, double x2, double y2) {
    if (transform_->hidden()) return;
    // Both attribute checks come before the continuity test because either may flush and so end
    // the polyline.
    pen_if_changed();
    line_style_if_changed();
    const PlotPoint p1 = map(x1, y1);
    // Points are compared after mapping, in plot units. Lines (0,0)-(10,0) and (10,0)-(10,5) share
    // a point and give one polyline of three points, 6 values. The count starts at 2 and grows by
    // 2, so below 100 there is room for another pair; after 49 joined segments the array is full
    // and the 50th starts a new polyline at the shared point.
    if (!(p1 == continuity_ && held_ < kPolylineValues)) {
        flush_polyline();
        polyline_[0] = p1.x;
        polyline_[1] = p1.y;
        held_ = 2;
    }
    const PlotPoint p2 = map(x2, y2);
    polyline_[held_++] = p2.x;
    polyline_[held_++] = p2.y;
    continuity_ = p2;
}

void DadOutput::text(double x, double y, std::string_view text) {
    // A hidden primitive returns before the attribute checks, so it leaves the dirty flags, the
    // caches and the held polyline alone.
    if (transform_->hidden()) return;
    flush_polyline();
    pen_if_changed();
    text_attributes_if_changed();
    const PlotPoint p = map(x, y);
    // A record holds at most kMaxTextBytes bytes, the NUL included.
    const std::string_view kept = text.substr(0, dad::kMaxTextBytes - 1);
    const int32_t items[] = {p.x, p.y, static_cast<int32_t>(kept.size() + 1)};
    unsigned char* at = chunk_.get() + used_;
    // The item count includes the NUL, 4 for "Jan", but the encoder gets only the text, so the NUL
    // is added by hand. This bypasses put(), whose check could hand the chunk on before that byte
    // is in it.
    at = dad::encode_valid_record(at, dad::kText, 3, items, kept);
    *at++ = '\0';
    used_ = static_cast<std::size_t>(at - chunk_.get());
    check_limit();
}

void DadOutput::symbol(double x, double y, int32_t number) {
    if (transform_->hidden()) return;
    flush_polyline();
    pen_if_changed();
    symbol_attributes_if_changed();
    const PlotPoint p = map(x, y);
    emit(dad::kSymbol, {p.x, p.y, number});
}

void DadOutput::arc(double xc, double yc, double xs, double ys, double xe, double ye, int32_t direction) {
    if (transform_->hidden()) return;
    flush_polyline();
    pen_if_changed();
    line_style_if_changed();
    const PlotPoint c = map(xc, yc), s = map(xs, ys), e = map(xe, ye);
    emit(dad::kArc, {c.x, c.y, s.x, s.y, e.x, e.y, direction});
}

void DadOutput::area_start(int32_t pattern, int32_t pen) {
    if (transform_->hidden()) return;
    flush_polyline();
    // The current pen goes into the record itself; no pen record is written and the cached pen
    // stays as it is.
    emit(dad::kAreaStart, {pattern, pen < 0 ? attributes_->values().pen : pen});
}

void DadOutput::area_end() {
    if (transform_->hidden()) return;
    flush_polyline();
    emit(dad::kAreaEnd, {});
}

void DadOutput::clip(double x1, double y1, double x2, double y2, int32_t mode) {
    if (transform_->level() != 0) return;
    // Held segments were drawn under the previous clip, so they are written before it changes.
    flush_polyline();
    if (x1 == 0.0 && y1 == 0.0 && x2 == 0.0 && y2 == 0.0)
        emit(dad::kUnclip, {});
    else
        emit(dad::kClip, {to_plot_units(x1), to_plot_units(y1), to_plot_units(x2), to_plot_units(y2), mode});
}

}  // namespace tb::zavi
