/*
 * Keeps a stack of overlapping text windows, each with its own cells, and draws them on the
 * console through a shadow screen. Writing changes a window's cells and marks the touched part of
 * a row; flushing composes that part from the stack, topmost window first, into the shadow and
 * copies it to the screen. A mark holds a window pointer and a visible row, so it has to be
 * flushed or dropped before that window goes or its rows move. Line input echoes through the same
 * writing path and follows the window's scrolling by its scroll count.
 */
#include "winkit/window_kit.hpp"

#include <algorithm>
#include <new>

namespace tb {

namespace {

constexpr int kCols = TextScreen::kCols;
constexpr int kRows = TextScreen::kRows;

// Windows up to this area ((bottom - top) x (right - left)) are redrawn row
// by row onto the screen; larger ones are composed in the shadow screen and
// the whole of it copied at once.
constexpr int kSmallWindowArea = 1200;

// The ring never needs more lines than a 16-bit count allows.
constexpr int kMaxLines = 32767;

struct BorderChars {
    uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

// A style other than 1 and 2 is itself the character used for all corners and sides.
BorderChars border_chars(int style) {
    if (style == 1) return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
    if (style == 2) return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
    const auto c = static_cast<uint8_t>(style);
    return {c, c, c, c, c, c};
}

}  // namespace

WindowKit::WindowKit(Console& console) : console_(console) {
    stack_.reserve(kMaxWindows);
    shadow_.fill(kBlankCell);
}

WindowKit::~WindowKit() = default;

// Handles are compared by address and not dereferenced, so one that is not on the stack gives
// nullptr. A null handle stands for the top window.
Window* WindowKit::resolve(Window* w) const {
    if (!w) return top_window();
    for (const auto& p : stack_)
        if (p.get() == w) return w;
    return nullptr;
}

// ---- composition ----------------------------------------------------------

void WindowKit::compose_row(int y, int a, int b) {
    if (y < 0 || y >= kRows) return;
    a = std::max(a, 0);
    b = std::min(b, kCols - 1);
    if (a > b) return;
    struct Span {
        int a, b;
    };
    // Each window cuts at most one span in two: 52 spans always suffice.
    Span spans[kMaxWindows + 2];
    Span cut[kMaxWindows + 2];
    // The spans are the parts of the row that no window has covered yet. Each window from the top
    // down fills its share and leaves the rest: with 0 to 79 open, a window over 10 to 69 leaves 0
    // to 9 and 70 to 79 for those below. The walk ends early once nothing is open.
    int count = 1;
    spans[0] = {a, b};
    Cell* dest = shadow_.row(y);
    for (auto it = stack_.rbegin(); it != stack_.rend() && count > 0; ++it) {
        const Window& w = **it;
        if (y < w.top || y > w.bottom) continue;
        const Cell* src = w.shown_line(y);
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const Span s = spans[i];
            const int from = std::max(s.a, w.left);
            const int to = std::min(s.b, w.right);
            if (from > to) {
                cut[kept++] = s;
                continue;
            }
            // A window's cells count from its own left edge, the shadow's from column 0.
            std::copy(src + (from - w.left), src + (to - w.left) + 1, dest + from);
            if (s.a < from) cut[kept++] = {s.a, from - 1};
            if (to < s.b) cut[kept++] = {to + 1, s.b};
        }
        std::copy(cut, cut + kept, spans);
        count = kept;
    }
    // What no window covers is background.
    for (int i = 0; i < count; ++i) std::fill(dest + spans[i].a, dest + spans[i].b + 1, kBlankCell);
}

void WindowKit::redraw_rows(int y0, int y1, int a, int b) {
    a = std::max(a, 0);
    b = std::min(b, kCols - 1);
    for (int y = std::max(y0, 0); y <= std::min(y1, kRows - 1); ++y) {
        compose_row(y, a, b);
        // The shadow is composed even while screen output is off, so it stays current for a later
        // copy. The column test repeats the one in compose_row, which does nothing for an empty
        // span.
        if (screen_output() && a <= b) std::copy(shadow_.row(y) + a, shadow_.row(y) + b + 1, console_.screen().row(y) + a);
    }
}

void WindowKit::copy_shadow_to_screen() {
    for (int y = 0; y < kRows; ++y) std::copy(shadow_.row(y), shadow_.row(y) + kCols, console_.screen().row(y));
}

void WindowKit::show_area(int top, int bottom, int left, int right) {
    // Rows 0 to 10 over the full width give 10 x 79 = 790 and go row by row; the whole screen
    // gives 24 x 79 = 1896 and is composed first.
    if ((bottom - top) * (right - left) <= kSmallWindowArea) {
        redraw_rows(top, bottom, left, right);
        return;
    }
    for (int y = top; y <= bottom; ++y) compose_row(y, left, right);
    if (screen_output()) copy_shadow_to_screen();
}

void WindowKit::place_cursor(Window& w) {
    if (screen_output()) console_.screen().set_cursor(w.left + w.m + w.col, w.top + w.m + w.row);
}

void WindowKit::finish() {
    // Pending marks must reach the screen cells before these are presented.
    flush_marks();
    if (screen_output()) console_.present();
}

// ---- start and end --------------------------------------------------------

void WindowKit::winit() {
    // Dropped rather than flushed, and before the stack is emptied, because the mark may point to
    // one of the windows destroyed next.
    marks_ = {};
    stack_.clear();
    flags_ = kScreenOutput;
    console_.screen().fill(kBlankCell);
    // Both screens start out equal, so a later copy of the whole shadow brings back nothing old.
    for (int y = 0; y < kRows; ++y) std::copy(console_.screen().row(y), console_.screen().row(y) + kCols, shadow_.row(y));
    console_.begin_screen();
}

void WindowKit::wend() {
    flush_marks();
    console_.screen().clear();
    console_.end_screen();
}

// ---- opening and closing --------------------------------------------------

const char* WindowKit::wopen_error_text(int code) {
    switch (code) {
        case kTooManyWindows: return "wopen - Too many windows\n";
        case kInvalidArguments: return "wopen - Invalid arguments\n";
        case kNoMemory: return "wopen - Not enough memory\n";
        default: return "wopen - Unknown return code\n";
    }
}

int WindowKit::wopen(Window** handle, int left, int right, int top, int bottom, int lines, int attr, int highlight,
                     int /*show*/, int border, int border_attr) {
    // Cleared first, so that the handle is null after every kind of failure.
    if (handle) *handle = nullptr;
    if (static_cast<int>(stack_.size()) >= kMaxWindows) return kTooManyWindows;
    const int m = border != 0 ? 1 : 0;
    // A border takes two columns and two rows, and at least one inner cell must remain: with a
    // border, columns 5 to 7 leave one inner column and are accepted, 5 to 6 leave none and are
    // refused.
    if (left < 0 || right > kCols - 1 || top < 0 || bottom > kRows - 1 || right - left + 1 - 2 * m < 1 ||
        bottom - top + 1 - 2 * m < 1)
        return kInvalidArguments;

    // Built apart from the stack, so running out of memory leaves the open windows as they were.
    std::unique_ptr<Window> w;
    try {
        w = std::make_unique<Window>();
        w->left = left;
        w->right = right;
        w->top = top;
        w->bottom = bottom;
        w->width = right - left + 1;
        w->height = bottom - top + 1;
        w->m = m;
        w->last_col = w->width - 2 * m - 1;
        w->last_row = w->height - 2 * m - 1;
        w->text_attr = w->cur_attr = static_cast<uint8_t>(attr);
        // A border attribute of 0 means the text attribute.
        w->border_attr = static_cast<uint8_t>(border_attr != 0 ? border_attr : attr);
        w->highlight = static_cast<uint8_t>(highlight);
        w->border = border;
        w->page_mode = lines == -1;
        // At least one line more than is visible, so that a line scrolled off the top can be
        // brought back. This also turns the -1 of page mode into a real count: rows 0 to 10 with a
        // border show 9 lines and get 10.
        w->lines = std::clamp(lines, w->inner_height() + 1, kMaxLines);
        w->cells.assign(static_cast<std::size_t>(w->lines + 4) * static_cast<std::size_t>(w->width), w->blank());
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (border != 0) {
        const BorderChars b = border_chars(border);
        const uint8_t ba = w->border_attr;
        Cell* t = w->top_border();
        Cell* u = w->bottom_border();
        std::fill(t, t + w->width, make_cell(b.horizontal, ba));
        std::fill(u, u + w->width, make_cell(b.horizontal, ba));
        t[0] = make_cell(b.top_left, ba);
        t[w->width - 1] = make_cell(b.top_right, ba);
        u[0] = make_cell(b.bottom_left, ba);
        u[w->width - 1] = make_cell(b.bottom_right, ba);
        // The sides are part of the content lines, so each line of the ring needs them, not just
        // the visible ones.
        for (int i = 0; i < w->lines; ++i) blank_content(*w, w->line(i));
    }
    Window* opened = w.get();
    stack_.push_back(std::move(w));  // capacity reserved: never throws
    // The window has to be on the stack by now, since composing a row looks only there.
    show_window(*opened);
    finish();
    if (handle) *handle = opened;
    return kOpened;
}

int WindowKit::wopen_or_report(Window** handle, int left, int right, int top, int bottom, int lines, int attr,
                               int highlight, int show, int border, int border_attr) {
    const int code = wopen(handle, left, right, top, bottom, lines, attr, highlight, show, border, border_attr);
    if (code != kOpened) console_.write(wopen_error_text(code));
    return code;
}

int WindowKit::wclose(Window* handle) {
    Window* w = resolve(handle);
    if (!w) return 0;
    // The mark may point to the window about to be destroyed.
    flush_marks();
    // Copied out because erasing the stack entry destroys the window, while its rectangle is still
    // needed for the redraw.
    const int top = w->top, bottom = w->bottom, left = w->left, right = w->right;
    stack_.erase(std::find_if(stack_.begin(), stack_.end(), [&](const auto& p) { return p.get() == w; }));
    // No background was saved on opening: the windows below are composed again from their own
    // cells.
    redraw_rows(top, bottom, left, right);
    finish();
    return 1;
}

void WindowKit::wtitle(Window* handle, std::string_view text, int position, int on_top) {
    Window* w = resolve(handle);
    if (!w) return;
    flush_marks();
    Cell* line = on_top ? w->top_border() : w->bottom_border();
    // Wipes an earlier title, which may have been longer, and leaves the corners alone.
    if (w->border != 0) {
        const Cell h = make_cell(border_chars(w->border).horizontal, w->border_attr);
        std::fill(line + 1, line + w->width - 1, h);
    }
    const int inner = w->inner_width();
    const int len = std::min(static_cast<int>(text.size()), inner);
    // A positive position puts the title at the left, 0 in the centre, a negative one at the
    // right. Centred in 78 inner columns, 20 characters start at cell 1 + 29 = 30.
    const int start = w->m + (position > 0 ? 0 : position == 0 ? (inner - len) / 2 : inner - len);
    for (int i = 0; i < len; ++i) line[start + i] = make_cell(static_cast<uint8_t>(text[static_cast<std::size_t>(i)]), w->cur_attr);
    const int y = on_top ? w->top : w->bottom;
    redraw_rows(y, y, w->left, w->right);
    finish();
}

void WindowKit::wshow(Window* handle) {
    Window* w = resolve(handle);
    if (!w) return;
    flush_marks();
    show_window(*w);
    finish();
}

// ---- writing --------------------------------------------------------------

void WindowKit::mark(Window& w, int row, int col) {
    // One stretch of one row is pending at a time. Marks in the same row widen it, so columns 3
    // and 7 become 3 to 7; a mark elsewhere flushes it first.
    if (marks_.w == &w && marks_.row == row) {
        marks_.c0 = std::min(marks_.c0, col);
        marks_.c1 = std::max(marks_.c1, col);
        return;
    }
    flush_marks();
    marks_ = {&w, row, col, col};
}

void WindowKit::flush_marks() {
    if (!marks_.w) return;
    Window& w = *marks_.w;
    // Marks are kept in inner coordinates; the window's corner and border turn them into screen
    // ones.
    const int y = w.top + w.m + marks_.row;
    marks_.w = nullptr;
    redraw_rows(y, y, w.left + w.m + marks_.c0, w.left + w.m + marks_.c1);
}

void WindowKit::blank_content(Window& w, Cell* line) {
    std::fill(line, line + w.width, w.blank());
    if (w.border != 0) {
        const Cell v = make_cell(border_chars(w.border).vertical, w.border_attr);
        line[0] = v;
        line[w.width - 1] = v;
    }
}

void WindowKit::scroll_up(Window& w) {
    // Scrolling moves the start of the ring and copies no cells. In a ring of 10 lines, 9 is
    // followed by 0.
    w.first = (w.first + 1) % w.lines;
    // Cannot exceed the lines outside the view; beyond that the oldest line is overwritten.
    w.history = std::min(w.history + 1, w.lines - w.inner_height());
    // The line coming in at the bottom is a reused one and may still hold old text.
    blank_content(w, w.content(w.last_row));
    ++w.scrolls;
}

void WindowKit::scroll_down(Window& w) {
    // Adding the ring's length first keeps the remainder from going negative: with 10 lines, 0
    // becomes 9.
    w.first = (w.first + w.lines - 1) % w.lines;
    // While history remains, the line coming in at the top is earlier text and is kept; after that
    // it is blanked.
    if (w.history > 0) --w.history;
    else blank_content(w, w.content(0));
}

void WindowKit::next_line(Window& w) {
    // The pending mark names a visible row, which would mean another line after the scroll below.
    flush_marks();
    w.col = 0;
    if (w.row < w.last_row) {
        ++w.row;
    } else if (w.page_mode) {
        // Page mode starts again at the top row and writes over what is there, without scrolling.
        w.row = 0;
    } else {
        scroll_up(w);
        show_window(w);
    }
}

void WindowKit::put_char(Window& w, unsigned char c) {
    if (w.col > w.last_col) next_line(w);  // a cursor placed just past the end
    w.content(w.row)[w.m + w.col] = make_cell(c, w.cur_attr);
    mark(w, w.row, w.col);
    w.pending_wrap = false;
    // Filling the last column moves to the next line at once, and the flag lets a newline that
    // follows directly do nothing. In a window 78 columns wide, 78 characters and "\n" thus
    // advance one line, not two.
    if (++w.col > w.last_col) {
        next_line(w);
        w.pending_wrap = true;
    }
}

void WindowKit::put_tab(Window& w) {
    // Writes at least one blank, so a tab at column 8 goes on to 16 and one at 5 stops at 8. A
    // wrap to column 0 ends it too.
    do put_char(w, ' ');
    while (w.col % 8 != 0);
}

void WindowKit::put_newline(Window& w) {
    if (w.pending_wrap) {  // the line just filled up: this newline is already done
        w.pending_wrap = false;
        return;
    }
    // Page mode comes back to rows that still hold old text, so the rest of the row is cleared.
    // The two marks merge into one stretch.
    if (w.page_mode && w.col <= w.last_col) {
        Cell* line = w.content(w.row);
        std::fill(line + w.m + w.col, line + w.m + w.last_col + 1, w.blank());
        mark(w, w.row, w.col);
        mark(w, w.row, w.last_col);
    }
    next_line(w);
}

void WindowKit::write_text(Window& w, std::string_view text, bool markup) {
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (markup && c == kMarkupOpen) {
            // The markup's keywords are not used by any program: a complete
            // markup is skipped, an opener without a closer is shown.
            const std::size_t close = text.find(static_cast<char>(kMarkupClose), i + 1);
            // The closer is looked for within TEXT alone, and vwprintf passes its output here one
            // piece at a time.
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        if (c >= 15) {
            put_char(w, c);
        } else if (c == '\t') {
            put_tab(w);
        } else if (c == '\n') {
            put_newline(w);
        } else if (c == 14 && i + 2 < n && text[i + 1] == 4) {
            // The attribute stays in force for later text in this window, unless the caller
            // restores it as write_in_attr does.
            w.cur_attr = static_cast<uint8_t>(text[i + 2]);
            i += 2;
        }
        // Other control codes show nothing and leave the cursor.
    }
}

int WindowKit::vwprintf(Window* handle, std::string_view format, std::span<const FormatArg> args) {
    Window* w = resolve(handle);
    if (!w) return 0;
    int count = 0;
    kit_format(format, args, [&](std::string_view piece) {
        write_text(*w, piece, true);
        // Counts the formatted characters, including markup and control codes that show nothing.
        count += static_cast<int>(piece.size());
    });
    place_cursor(*w);
    finish();
    return count;
}

void WindowKit::wputs(Window* handle, std::string_view text) {
    Window* w = resolve(handle);
    if (!w) return;
    write_text(*w, text, true);
    place_cursor(*w);
    finish();
}

void WindowKit::write_in_attr(Window* handle, int attr, std::string_view text, bool markup) {
    Window* w = resolve(handle);
    if (!w) return;
    // Restored afterwards, which also undoes attribute changes made by control codes in TEXT. An
    // ATTR of 0 writes in the current attribute.
    const uint8_t current = w->cur_attr;
    if (attr != 0) w->cur_attr = static_cast<uint8_t>(attr);
    write_text(*w, text, markup);
    w->cur_attr = current;
    place_cursor(*w);
    finish();
}

void WindowKit::wputs_attr(Window* handle, int attr, std::string_view text) { write_in_attr(handle, attr, text, true); }

void WindowKit::wputs_plain(Window* handle, int attr, std::string_view text) {
    write_in_attr(handle, attr, text, false);
}

// ---- cursor and scrolling -------------------------------------------------

void WindowKit::wgetpos(Window* handle, int* col, int* row) {
    Window* w = resolve(handle);
    if (!w) return;
    if (col) *col = w->col;
    if (row) *row = w->row;
}

void WindowKit::wsetpos(Window* handle, int col, int row) {
    Window* w = resolve(handle);
    if (!w) return;
    flush_marks();
    // A negative value leaves that coordinate alone. The column may stand just past the end, where
    // put_char wraps before writing: with 78 inner columns 78 is kept and 79 becomes 0. A row past
    // the last becomes 0.
    if (col >= 0) w->col = col > w->inner_width() ? 0 : col;
    if (row >= 0) w->row = row > w->last_row ? 0 : row;
    // After an explicit move the next newline must count again.
    w->pending_wrap = false;
    place_cursor(*w);
    finish();
}

void WindowKit::wscroll(Window* handle, int n) {
    Window* w = resolve(handle);
    if (!w) return;
    flush_marks();
    // Beyond the ring's length further scrolling changes nothing more.
    const int steps = std::min(n < 0 ? -n : n, w->lines + w->inner_height());
    // A negative N moves the text up, a positive one down. The cursor keeps its place in the
    // window, and the redraw waits until all steps are done.
    for (int i = 0; i < steps; ++i) n < 0 ? scroll_up(*w) : scroll_down(*w);
    show_window(*w);
    finish();
}

// ---- keys and line input --------------------------------------------------

Key WindowKit::wgetkey() {
    // Text still pending has to be visible before the program blocks on the key.
    flush_marks();
    if (screen_output()) console_.present();
    last_key_ = console_.read_key();
    return last_key_;
}

void WindowKit::wgetkey(int* ch, int* scan) {
    const Key k = wgetkey();
    if (ch) *ch = k.ch;
    if (scan) *scan = k.scan;
}

void WindowKit::blank_cells(Window& w, int col, int row, int count) {
    const Cell blank = w.blank();
    // Runs on from the end of one row to the start of the next and stops below the last inner row,
    // even if COUNT is not used up.
    while (count > 0 && row <= w.last_row) {
        for (; count > 0 && col <= w.last_col; ++col, --count) {
            w.content(row)[w.m + col] = blank;
            mark(w, row, col);
        }
        col = 0;
        ++row;
    }
    flush_marks();
}

void WindowKit::echo_again(Window& w, int start_col, int start_row, std::string_view text) {
    w.col = start_col;
    w.row = start_row;
    w.pending_wrap = false;
    for (char ch : text) ch == '\t' ? put_tab(w) : put_char(w, static_cast<unsigned char>(ch));
}

int WindowKit::wgets(Window* handle, char* buf, int size) {
    if (size <= 0 || !buf) return 0;
    Window* w = resolve(handle);
    if (!w) {
        buf[0] = '\0';
        return 0;
    }
    // One byte of the buffer is kept for the terminator.
    const auto max = static_cast<std::size_t>(size - 1);
    // Where the input began; it moves up as the window scrolls.
    const int start_col = w->col, start_row = w->row;
    const long start_scrolls = w->scrolls;
    auto start = [&]() -> std::pair<int, int> {
        // Input begun on row 12 stands on row 10 after two scrolls. If its first row has left the
        // view, the top left corner is used.
        const long r = start_row - (w->scrolls - start_scrolls);
        return r < 0 ? std::pair{0, 0} : std::pair{start_col, static_cast<int>(r)};
    };
    constexpr int kMaxEscapeBlanks = 120;

    std::string text;
    place_cursor(*w);
    finish();
    // Input also ends when the buffer is full, without waiting for Enter and without a new line. A
    // SIZE of 1 reads no key.
    while (text.size() < max) {
        const uint8_t ch = wgetkey().ch;
        if ((ch >= 32 && ch != 0xFF) || ch == '\t') {
            text.push_back(static_cast<char>(ch));
            ch == '\t' ? put_tab(*w) : put_char(*w, ch);
        } else if (ch == 8) {
            // Nothing typed is left, so backspace cannot eat into the prompt.
            if (text.empty()) continue;
            const char dropped = text.back();
            text.pop_back();
            // How many blanks a tab took is not stored. Writing the remaining text again from its
            // start puts the cursor where the tab began.
            if (dropped == '\t') {
                auto [c, r] = start();
                echo_again(*w, c, r, text);
            } else {
                w->pending_wrap = false;
                // Stepping back from column 0 undoes a wrap and lands on the last column of the
                // row above.
                if (w->col > 0) {
                    --w->col;
                } else if (w->row > 0) {
                    --w->row;
                    w->col = w->last_col;
                }
                w->content(w->row)[w->m + w->col] = w->blank();
                mark(*w, w->row, w->col);
            }
        } else if (ch == 27) {
            if (text.empty()) continue;
            auto [c, r] = start();
            // Counts the cells from the start to the cursor across wrapped rows: from column 70 of
            // row 5 to column 4 of row 6, with 78 inner columns, it is 78 + 4 - 70 = 12.
            const int typed = (w->row - r) * w->inner_width() + (w->col - c);
            blank_cells(*w, c, r, std::min(std::max(typed, 0), kMaxEscapeBlanks));
            w->col = c;
            w->row = r;
            w->pending_wrap = false;
            text.clear();
        } else if (ch == 13) {
            // If the text has just filled its row, the wrap has already moved the cursor and Enter
            // adds no further line.
            put_newline(*w);
            place_cursor(*w);
            finish();
            break;
        } else {
            continue;  // other control characters and extended keys
        }
        place_cursor(*w);
        finish();
    }
    std::copy(text.begin(), text.end(), buf);
    buf[text.size()] = '\0';
    return static_cast<int>(text.size());
}

std::string WindowKit::wgets(Window* w, int size) {
    if (size <= 0) return {};
    std::string buf(static_cast<std::size_t>(size), '\0');
    // Cuts the buffer to the characters read, which drops the terminator and the unused rest.
    buf.resize(static_cast<std::size_t>(wgets(w, buf.data(), size)));
    return buf;
}

}  // namespace tb
