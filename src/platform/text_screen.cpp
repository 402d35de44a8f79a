/*
 * Keeps the cells and cursor of the text screen and writes console text into them. teletype()
 * handles one byte at a time and leaves row changes to newline(), which scrolls at the bottom;
 * text() and golden() read the cells back as UTF-8.
 */
#include "platform/text_screen.hpp"

#include <algorithm>

#include "platform/cp437.hpp"

namespace tb {

void TextScreen::clear() {
    fill(kClearCell);
    cursor_col_ = 0;
    cursor_row_ = 0;
}

void TextScreen::set_cursor(int col, int row) {
    cursor_col_ = std::clamp(col, 0, kCols - 1);
    cursor_row_ = std::clamp(row, 0, kRows - 1);
}

// The column stays as it is; teletype() sets it to 0 itself. On the last row the cells move up
// instead of the cursor moving down.
void TextScreen::newline() {
    if (cursor_row_ < kRows - 1) {
        ++cursor_row_;
        return;
    }
    std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kCols, cells_.end(), kClearCell);
}

void TextScreen::teletype(std::string_view text) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\r': cursor_col_ = 0; break;
            case '\n': newline(); cursor_col_ = 0; break;
            case '\b': if (cursor_col_ > 0) --cursor_col_; break;
            case '\a': break;
            case '\t':
                // Tabs overwrite with blanks up to the next multiple of 8: three from column 5,
                // eight from column 8.
                teletype(std::string(static_cast<std::size_t>(8 - cursor_col_ % 8), ' '));
                break;
            default: {
                Cell& cell = cells_[index(cursor_col_, cursor_row_)];
                cell = make_cell(c, cell_attr(cell));
                // Wrapping is immediate, so writing the bottom right cell scrolls the screen at
                // once.
                if (++cursor_col_ == kCols) {
                    cursor_col_ = 0;
                    newline();
                }
            }
        }
    }
}

std::string TextScreen::text(int col, int row, int count) const {
    std::string out;
    for (int c = col; c < col + count && c < kCols; ++c) append_cp437_as_utf8(out, cell_char(at(c, row)));
    return out;
}

std::string TextScreen::golden() const {
    std::string out;
    for (int r = 0; r < kRows; ++r) {
        out += text(0, r, kCols);
        out += '\n';
    }
    return out;
}

}  // namespace tb
