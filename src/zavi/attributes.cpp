/*
 * Changes the drawing attributes held in state_ and raises the dirty flag of the group touched. A
 * setter first copies the group's present values into saved_, and the matching restore copies them
 * back. There is one slot per group, so two sets in a row lose the older value: pen 1, set 2, set
 * 3, then restore gives 2. push and pop carry everything but the dirty flags around a nested
 * drawing and leave saved_ alone, so a set and its restore belong on the same drawing level.
 */
#include "zavi/attributes.hpp"

#include <cmath>
#include <new>

#include "common/arith.hpp"
#include "zavi/units.hpp"

namespace tb::zavi {

namespace {

// The distance of two plot points, in double precision from their 32-bit
// differences.
double distance(PlotPoint a, PlotPoint b) {
    const double dx = sub32(a.x, b.x), dy = sub32(a.y, b.y);
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

bool NodeLayout::append(std::vector<FieldLine>& list, FieldLine line) {
    if (list.size() >= kMaxFieldLines) return false;
    list.push_back(line);
    return true;
}

// The save areas and the stack stay as they are, so a restore right after this brings back values
// from before the reset.
void Attributes::reset() {
    state_.values = AttributeValues{};
    state_.page_selection = 0;
    state_.clip_flag = 0;
    state_.layout.horizontal.clear();
    state_.layout.vertical.clear();
    state_.layout.mode = 0;
    state_.dirty.set_all();
}

void Attributes::set_pen(int32_t p) {
    saved_.pen = state_.values.pen;
    state_.values.pen = p;
    state_.dirty.pen = true;
}

void Attributes::restore_pen() {
    state_.values.pen = saved_.pen;
    state_.dirty.pen = true;
}

// Type and width are both saved even when only one of them changes, because restore_line_style
// puts both back.
void Attributes::set_line_style(int32_t t, double w) {
    AttributeValues& v = state_.values;
    saved_.line_type = v.line_type;
    saved_.line_width = v.line_width;
    if (t >= 1 || t == -1) {
        v.line_type = t == -1 ? 0 : t;
        state_.dirty.line_style = true;
    }
    if (w >= 0) {
        state_.dirty.line_style = true;
        if (transform_->level() == 0 || w == 0) {
            v.line_width = to_plot_units(w);
        } else {
            // Measured along the nested drawing's y axis.
            const PlotPoint a = transform_->map(0, 0);
            // The distance between the two mapped points picks up the transform's scale along y,
            // while any shift cancels out.
            const PlotPoint b = transform_->map(0, to_plot_units(w));
            v.line_width = trunc32(distance(a, b));
        }
    }
}

void Attributes::restore_line_style() {
    state_.values.line_type = saved_.line_type;
    state_.values.line_width = saved_.line_width;
    state_.dirty.line_style = true;
}

// At level 0 the sizes are only multiplied by 10 and rounded: a height of 3 becomes 30. In a
// nested drawing three corners of the cell are mapped, and sizes and angles are measured again
// from the result, so that a rotation or unequal scaling shows up in all four values.
Attributes::Cell Attributes::character_cell(double h, double w, double angle, double slant) const {
    double H = 10.0 * h, W = 10.0 * w, A = angle, S = slant;
    if (transform_->level() != 0) {
        const double ct = std::cos(angle * kRadiansPerDegree), st = std::sin(angle * kRadiansPerDegree);
        const double cd = std::cos((slant - angle) * kRadiansPerDegree);
        const double sd = std::sin((slant - angle) * kRadiansPerDegree);
        // q1 to q2 is the height edge and q2 to q3 the width edge, with y growing downward. For h
        // 3, w 2 and both angles 0 they are (0,0), (0,30) and (20,30); a mapping that changes
        // nothing gives back 30, 20, 0, 0.
        const PlotPoint q2{trunc32(10.0 * h * st), trunc32(10.0 * h * ct)};
        const PlotPoint q1{add32(trunc32(10.0 * h * sd), q2.x), sub32(q2.y, trunc32(10.0 * h * cd))};
        const PlotPoint q3{trunc32(10.0 * (w * ct + h * st)), trunc32(10.0 * (h * ct - w * st))};
        const PlotPoint p1 = transform_->map(q1), p2 = transform_->map(q2), p3 = transform_->map(q3);
        H = distance(p1, p2);
        W = distance(p2, p3);
        // An edge shrunk to a point has no direction to measure, so both angles become 0.
        if (H == 0 || W == 0) {
            A = S = 0;
        } else {
            A = std::atan2(sub32(p2.y, p3.y), sub32(p3.x, p2.x)) * kDegreesPerRadian;
            // The height edge gives the slant relative to the baseline angle, hence the added A,
            // which must be computed first.
            S = std::atan2(sub32(p1.x, p2.x), sub32(p2.y, p1.y)) * kDegreesPerRadian + A;
        }
    }
    return {round32(H), round32(W), round32(A), round32(S)};
}

void Attributes::set_text_attributes(double h, double w, double angle, double slant) {
    AttributeValues& v = state_.values;
    saved_.text_height = v.text_height;
    saved_.text_width = v.text_width;
    saved_.text_angle = v.text_angle;
    saved_.text_slant = v.text_slant;
    const Cell c = character_cell(h, w, angle, slant);
    v.text_height = c.height;
    v.text_width = c.width;
    v.text_angle = c.angle;
    v.text_slant = c.slant;
    state_.dirty.text = true;
}

void Attributes::restore_text_attributes() {
    AttributeValues& v = state_.values;
    v.text_height = saved_.text_height;
    v.text_width = saved_.text_width;
    v.text_angle = saved_.text_angle;
    v.text_slant = saved_.text_slant;
    state_.dirty.text = true;
}

void Attributes::set_font(int32_t n) {
    AttributeValues& v = state_.values;
    saved_.pitch = v.pitch;
    saved_.font = v.font;
    v.pitch = n < 0 ? 1 : 0;
    // Widened before the sign change, since the lowest 32-bit value has no positive counterpart.
    // For example, -21 gives pitch 1 and font 3.
    const int64_t f = n < 0 ? -static_cast<int64_t>(n) : n;
    v.font = f == 0 ? 1 : f == 21 ? 3 : wrap32(f);
    state_.dirty.text = true;
}

void Attributes::restore_font() {
    state_.values.pitch = saved_.pitch;
    state_.values.font = saved_.font;
    state_.dirty.text = true;
}

void Attributes::set_symbol_attributes(double h, double s, double angle, double slant) {
    AttributeValues& v = state_.values;
    saved_.symbol_height = v.symbol_height;
    saved_.symbol_width = v.symbol_width;
    saved_.symbol_angle = v.symbol_angle;
    saved_.symbol_slant = v.symbol_slant;
    const Cell c = character_cell(h, s, angle, slant);
    v.symbol_height = c.height;
    v.symbol_width = c.width;
    v.symbol_angle = c.angle;
    v.symbol_slant = c.slant;
    state_.dirty.symbol = true;
}

void Attributes::restore_symbol_attributes() {
    AttributeValues& v = state_.values;
    v.symbol_height = saved_.symbol_height;
    v.symbol_width = saved_.symbol_width;
    v.symbol_angle = saved_.symbol_angle;
    v.symbol_slant = saved_.symbol_slant;
    state_.dirty.symbol = true;
}

bool Attributes::push() {
    if (stack_.size() >= capacity_) return false;
    try {
        // Copying the layout's lists or growing the stack may run out of memory; push_back then
        // leaves the stack as it was.
        stack_.push_back({state_.values, state_.geometry, state_.sheet, state_.page_selection, state_.clip_flag,
                          state_.layout});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool Attributes::pop() {
    if (stack_.empty()) return false;
    StackEntry& e = stack_.back();
    state_.values = e.values;
    state_.geometry = e.geometry;
    state_.sheet = e.sheet;
    state_.page_selection = e.page_selection;
    state_.clip_flag = e.clip_flag;
    // The entry is discarded next, so its lists can be moved; e is invalid after pop_back.
    state_.layout = std::move(e.layout);
    stack_.pop_back();
    state_.dirty.set_all();
    return true;
}

}  // namespace tb::zavi
