// A window of the kit: its rectangle, cursor, attributes and its own cells.
//
// The cells are (lines + 4) lines of the outer width: `lines` content lines
// used as a ring (the visible inner rows start at `first`), then a blank
// line for lines scrolled in, the top border line, the bottom border line
// and one spare. The left and right border cells are stored in the first and
// last cell of every content line.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/text_screen.hpp"

namespace tb {

struct Window {
    int left = 0, right = 0, top = 0, bottom = 0;  // outer rectangle, inclusive
    int width = 0, height = 0;                     // outer size
    int m = 0;                                     // border width, 0 or 1
    int last_col = 0, last_row = 0;                // last inner column and row
    int col = 0, row = 0;                          // cursor in the inner area
    uint8_t text_attr = 0, cur_attr = 0, border_attr = 0, highlight = 0;
    int border = 0;  // 0 none, 1 single, 2 double, else the border character
    bool page_mode = false;
    bool pending_wrap = false;
    int lines = 0;    // content lines in the ring
    int first = 0;    // ring line shown in the first inner row
    int history = 0;  // lines above the view that the ring still holds
    long scrolls = 0; // upward scrolls so far (line input follows its start)
    std::vector<Cell> cells;

    int inner_width() const { return last_col + 1; }
    int inner_height() const { return last_row + 1; }

    Cell* line(int i) { return &cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(width)]; }
    const Cell* line(int i) const { return &cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(width)]; }
    Cell* content(int inner_row) { return line((first + inner_row) % lines); }
    Cell* blank_line() { return line(lines); }
    Cell* top_border() { return line(lines + 1); }
    Cell* bottom_border() { return line(lines + 2); }

    // The line of cells shown on screen row Y (top <= Y <= bottom).
    const Cell* shown_line(int y) const {
        if (m && y == top) return line(lines + 1);
        if (m && y == bottom) return line(lines + 2);
        return line((first + (y - top - m)) % lines);
    }
    Cell blank() const { return make_cell(' ', text_attr); }
};

}  // namespace tb
