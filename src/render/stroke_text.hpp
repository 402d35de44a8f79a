// Stroke font text: the current font and text attributes, the text matrix
// and its fixed-point combination with the device matrix, character steps,
// the text box, and the drawing of a text's glyph strokes in device units.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "common/fixed_point.hpp"
#include "render/cell_matrix.hpp"
#include "render/font_file.hpp"
#include "render/render_host.hpp"

namespace tb::render {

struct TextAttributes {
    int32_t height = 0;   // plot units of the full cell height
    int32_t width = 0;    // plot units of the full cell width (fixed pitch: the pitch)
    int32_t spacing = 0;  // extra space between characters, plot units
    int32_t angle = 0;    // degrees, counter-clockwise on the paper
    int32_t slant = 0;    // degrees the characters lean forward
    int16_t pitch = 0;    // 1 proportional, anything else fixed
    bool proportional() const { return pitch == 1; }
};

// What the attributes derive: the cell matrix and the character steps.
struct TextGeometry {
    CellMatrix cell;
    int32_t step_x = 0, step_y = 0;        // fixed pitch: plot units per character
    int64_t unit_x = 0, unit_y = 0;        // proportional: plot units per cell across the text
    int64_t spacing_x = 0, spacing_y = 0;  // proportional: spacing x 24000
};

TextGeometry text_geometry(const TextAttributes& a);

class StrokeText {
public:
    explicit StrokeText(RenderHost& host) : host_(host) {}

    void set_fonts(FontSet fonts);
    const FontSet& fonts() const { return fonts_; }
    void free_fonts();

    // Record 18: |f|; 0 or a number above the font count selects font 1.
    void select_font(int32_t f);
    int current_font() const { return current_; }  // 1-based; 0 when no font is loaded

    // Record 12; pitch is taken as its low 16 bits.
    void set_attributes(int32_t height, int32_t width, int32_t spacing, int32_t angle, int32_t slant,
                        int32_t pitch);
    const TextAttributes& attributes() const { return attributes_; }
    const TextGeometry& geometry() const { return geometry_; }

    // Record 2: the text up to its first NUL at (x, y), plot units.
    void draw(int32_t x, int32_t y, std::string_view text);

    // The corners of the text's box, plot units: P0 the pen position's cell
    // point (0, 0), P3 its cell point (0, 24000), P1 and P2 those moved by
    // the text's total advance.
    std::array<Point, 4> text_box(int32_t x, int32_t y, std::string_view text) const;

    // The combined fixed-point rows last computed (cell units to device units).
    const FixedRow& device_row_x() const { return row_x_; }
    const FixedRow& device_row_y() const { return row_y_; }

private:
    const Font* font() const;
    // The pen's move for one character, plot units.
    Point char_step(unsigned char c) const;
    void update_device_rows();
    void draw_glyph(const Font& font, const GlyphEntry& g, Point pen);
    void stroke(Point a, Point b);

    RenderHost& host_;
    FontSet fonts_;
    int current_ = 0;
    TextAttributes attributes_;
    TextGeometry geometry_ = text_geometry(attributes_);

    // Combined text and device matrix; recomputed when either changes while
    // the transform is valid, kept as last computed otherwise.
    FixedRow row_x_, row_y_;
    bool rows_current_ = false;
    DeviceMatrix rows_matrix_;

    // Per text being drawn.
    Box clip_;
    bool fill_open_ = false;
};

}  // namespace tb::render
