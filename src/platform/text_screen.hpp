// The 80 x 25 text screen: cells of a CP437 character and a PC attribute,
// and the hardware cursor. The window kit composes into it; the console
// presents it on the user's terminal. Tests read it back as golden text.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tb {

// A screen cell as the PC stores it: character in the low byte, attribute in
// the high byte (foreground bits 0..3, background bits 4..6, blink bit 7).
using Cell = uint16_t;
constexpr Cell make_cell(uint8_t ch, uint8_t attr) { return static_cast<Cell>(ch | (attr << 8)); }
constexpr uint8_t cell_char(Cell c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t cell_attr(Cell c) { return static_cast<uint8_t>(c >> 8); }

class TextScreen {
public:
    static constexpr int kCols = 80;
    static constexpr int kRows = 25;
    // A blank of attribute 7, light grey on black: the cleared screen.
    static constexpr Cell kClearCell = make_cell(' ', 0x07);

    TextScreen() { clear(); }

    Cell at(int col, int row) const { return cells_[index(col, row)]; }
    void put(int col, int row, Cell c) { cells_[index(col, row)] = c; }
    Cell* row(int r) { return &cells_[index(0, r)]; }
    const Cell* row(int r) const { return &cells_[index(0, r)]; }
    void fill(Cell c) { cells_.fill(c); }

    // Blanks of attribute 7 and the cursor in the top left corner.
    void clear();

    int cursor_col() const { return cursor_col_; }
    int cursor_row() const { return cursor_row_; }
    void set_cursor(int col, int row);
    bool cursor_visible() const { return cursor_visible_; }
    void show_cursor(bool on) { cursor_visible_ = on; }

    // Text written at the cursor as a console writes it: characters take
    // the cell's attribute; CR, LF, backspace and tab move the cursor; the
    // screen scrolls up from the last row.
    void teletype(std::string_view text);

    // The characters of ROW from COL, COUNT cells, as UTF-8.
    std::string text(int col, int row, int count) const;
    // Every row as 80 UTF-8 characters and a newline.
    std::string golden() const;

    // The same characters and attributes (the cursor aside).
    bool same_cells(const TextScreen& other) const { return cells_ == other.cells_; }
    friend bool operator==(const TextScreen&, const TextScreen&) = default;

private:
    static std::size_t index(int col, int row) { return static_cast<std::size_t>(row * kCols + col); }
    void newline();

    std::array<Cell, kCols * kRows> cells_{};
    int cursor_col_ = 0;
    int cursor_row_ = 0;
    bool cursor_visible_ = true;
};

}  // namespace tb
