// The drawing attributes of the converter and the attribute stack.
//
// Record readers change the attribute state; the DAD writer compares it with
// what it last wrote before each primitive and writes only what changed.
// Each group has a one-level save area for records that change an attribute
// for their own drawing only. A nested drawing starts from the defaults and
// must leave the enclosing drawing's attributes as they were: the whole
// state is pushed when it starts and popped when it ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "zavi/placement_transform.hpp"

namespace tb::zavi {

// Values as they go into DAD attribute records: plot units and degrees.
struct AttributeValues {
    int32_t pen = 1;
    int32_t line_type = 1;
    int32_t line_width = 0;
    int32_t text_height = 30, text_width = 20, text_angle = 0, text_slant = 0;
    int32_t pitch = 0;  // 1 proportional, 0 fixed
    int32_t font = 1;
    int32_t symbol_height = 30, symbol_width = 30, symbol_angle = 0, symbol_slant = 0;
};

// Set by the character size record; host units (mm, degrees).
struct CharGeometry {
    double height = 0, width = 0, symbol_width = 0;
    double angle = 0, slant = 0;
    double advance_x = 0, advance_y = 0;  // from one line of a text block to the next
    double offset_x = 0, offset_y = 0;    // added to a symbol's point
};

struct SheetSize {
    double width = 0, height = 0;  // mm
};

// One line across (row, first column, last column) or down (column, first
// row, last row) a rectangular node, in character cells.
struct FieldLine {
    int16_t at = 0, first = 0, last = 0;
};

// The node layout of one drawing level.
struct NodeLayout {
    static constexpr std::size_t kMaxFieldLines = 100;

    double octagon_width = 0, rectangle_width = 0, rectangle_height = 0, connector_radius = 0;
    int16_t stored_value = 0;  // GLD; kept, not drawn
    int16_t mode = 0;          // 1 allows octagonal nodes
    std::vector<FieldLine> horizontal, vertical;

    // Appends a field line; false when the list already holds 100.
    static bool append(std::vector<FieldLine>& list, FieldLine line);
};

// Which attribute records may be due before the next primitive.
struct DirtyFlags {
    bool pen = true, line_style = true, text = true, symbol = true;
    void set_all() { pen = line_style = text = symbol = true; }
};

struct AttributeState {
    AttributeValues values;
    CharGeometry geometry;
    SheetSize sheet;
    int16_t page_selection = 0;  // embedded drawing: page to reach (> 0), reached (< 0), none (0)
    int16_t clip_flag = 0;       // 1: the embedded drawing is clipped to its window
    NodeLayout layout;
    DirtyFlags dirty;
};

// The one-level save areas (not stacked).
struct SavedAttributes {
    int32_t pen = 1;
    int32_t line_type = 1, line_width = 0;
    int32_t text_height = 30, text_width = 20, text_angle = 0, text_slant = 0;
    int32_t pitch = 0, font = 1;
    int32_t symbol_height = 30, symbol_width = 30, symbol_angle = 0, symbol_slant = 0;
};

// The attribute operations. The transform is read for widths and character
// cells inside nested drawings.
class Attributes {
public:
    // CAPACITY limits the stack (pushing beyond it behaves as an allocation
    // failure); the default is unlimited.
    explicit Attributes(const PlacementTransform& transform,
                        std::size_t capacity = std::numeric_limits<std::size_t>::max())
        : transform_(&transform), capacity_(capacity) {}

    AttributeState& state() { return state_; }
    const AttributeState& state() const { return state_; }
    const AttributeValues& values() const { return state_.values; }

    // The defaults; all four groups dirty. Character geometry, sheet size,
    // node dimensions and the GLD value are kept.
    void reset();

    void set_pen(int32_t p);
    void restore_pen();
    // t: 0 or below -1 keeps the type, -1 is the invisible type 0; w (mm):
    // below 0 keeps the width.
    void set_line_style(int32_t t, double w);
    void restore_line_style();
    void set_text_attributes(double h, double w, double angle, double slant);
    void restore_text_attributes();
    // n < 0: proportional pitch; font |n|, where 0 is 1 and 21 is 3.
    void set_font(int32_t n);
    void restore_font();
    void set_symbol_attributes(double h, double s, double angle, double slant);
    void restore_symbol_attributes();

    // Saves the state on the stack (the node layout with it). False, changing
    // nothing, when there is no room.
    bool push();
    // Restores the top entry and marks every group dirty. False, changing
    // nothing, when the stack is empty.
    bool pop();
    std::size_t depth() const { return stack_.size(); }

private:
    struct Cell {
        int32_t height, width, angle, slant;
    };
    // A character cell h x w with its angle and slant, mapped through the
    // transform inside nested drawings.
    Cell character_cell(double h, double w, double angle, double slant) const;

    struct StackEntry {
        AttributeValues values;
        CharGeometry geometry;
        SheetSize sheet;
        int16_t page_selection;
        int16_t clip_flag;
        NodeLayout layout;
    };

    const PlacementTransform* transform_;
    AttributeState state_;
    SavedAttributes saved_;
    std::vector<StackEntry> stack_;  // newest last
    std::size_t capacity_;
};

}  // namespace tb::zavi
