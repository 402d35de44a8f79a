/*
 * Turns a TextScreen into escape sequences and sends them to the terminal. present() measures the
 * terminal, passes the new screen and the last one drawn to frame_bytes(), and keeps the new
 * screen for the next comparison. The comparison holds only while the terminal still shows what
 * last_ says, so a resize, a stop or the size message drops last_ and forces a full redraw.
 * begin() must come first, since present() draws nothing until then.
 */
#include "platform/terminal_presenter.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

#include "common/write_all.hpp"
#include "platform/cp437.hpp"
#include "platform/terminal.hpp"

namespace tb {

namespace {

// PC colour numbers (blue = 1, red = 4) to ANSI ones (red = 1, blue = 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void move_to(std::string& out, int col, int row) {
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

}  // namespace

// The leading 0 clears bold and blink left by the previous attribute, so each sequence stands
// alone. Attribute 0x1E, yellow on blue, gives "0;93;44", or "0;1;33;44" on the Linux console.
std::string attribute_sgr(uint8_t attr, bool linux_console) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    std::string s = "\x1b[0;";
    if (fg < 8) s += std::to_string(30 + kAnsiColour[fg]);
    else if (linux_console) s += "1;" + std::to_string(30 + kAnsiColour[fg - 8]);
    else s += std::to_string(90 + kAnsiColour[fg - 8]);
    s += ";" + std::to_string(40 + kAnsiColour[bg]);
    if (attr & 0x80) s += ";5";
    return s + "m";
}

std::string frame_bytes(const TextScreen& now, const TextScreen* last, bool linux_console) {
    std::string out;
    if (!last) out += "\x1b[0m\x1b[2J";
    // Each frame starts without a known pen or position, so the first cell drawn sends both;
    // nothing has to be remembered between calls.
    int pen = -1;                // attribute in force, -1 unknown
    int at_col = -1, at_row = -1;  // where the terminal's cursor is, -1 unknown
    for (int r = 0; r < TextScreen::kRows; ++r) {
        for (int c = 0; c < TextScreen::kCols; ++c) {
            const Cell cell = now.at(c, r);
            if (last && last->at(c, r) == cell) continue;
            if (out.empty()) out += "\x1b[?25l";  // no cursor flicker while drawing
            // Neighbouring changed cells need no move, as the terminal advances by itself after
            // each character.
            if (at_col != c || at_row != r) move_to(out, c, r);
            if (cell_attr(cell) != pen) {
                pen = cell_attr(cell);
                out += attribute_sgr(static_cast<uint8_t>(pen), linux_console);
            }
            append_cp437_as_utf8(out, cell_char(cell));
            // With autowrap off the cursor sticks at the last column instead of going to the next
            // row, so the position counts as unknown there and the next cell is addressed
            // explicitly.
            at_col = c + 1 < TextScreen::kCols ? c + 1 : -1;
            at_row = r;
        }
    }
    const bool cursor_changed = !last || last->cursor_col() != now.cursor_col() ||
                                last->cursor_row() != now.cursor_row() ||
                                last->cursor_visible() != now.cursor_visible();
    // A move of the cursor alone must still be sent, though no cell differs.
    if (out.empty() && !cursor_changed) return out;
    if (pen != -1) out += "\x1b[0m";
    move_to(out, now.cursor_col(), now.cursor_row());
    out += now.cursor_visible() ? "\x1b[?25h" : "\x1b[?25l";
    return out;
}

TerminalPresenter::TerminalPresenter(int fd) : fd_(fd) {
    const char* term = std::getenv("TERM");
    linux_console_ = term && std::strncmp(term, "linux", 5) == 0;
}

TerminalPresenter::~TerminalPresenter() { end(); }

void TerminalPresenter::begin() {
    if (active_) return;
    write_all(fd_, kEnterBytes);
    // Registered with the same two strings, so that a signal leaves the screen as end() does and a
    // continue enters it as begin() did.
    terminal::register_screen(fd_, kLeaveBytes, kEnterBytes);
    active_ = true;
    last_.reset();
    too_small_shown_ = false;
}

// The destructor calls this too; active_ keeps the leave bytes from being written twice.
void TerminalPresenter::end() {
    if (!active_) return;
    write_all(fd_, kLeaveBytes);
    terminal::unregister_screen();
    active_ = false;
}

TerminalSize TerminalPresenter::size() const {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
        return {TextScreen::kCols, TextScreen::kRows};  // unknown: assume it fits
    return {ws.ws_col, ws.ws_row};
}

void TerminalPresenter::present(const TextScreen& screen) {
    if (!active_) return;
    if (terminal::take_resumed()) last_.reset();
    const TerminalSize sz = size();
    // last_size_ starts as 0 x 0, which size() never returns for a working or an unknown terminal,
    // so the first call always comes through here.
    if (sz.cols != last_size_.cols || sz.rows != last_size_.rows) {
        last_.reset();
        too_small_shown_ = false;
        last_size_ = sz;
    }
    if (sz.cols < TextScreen::kCols || sz.rows < TextScreen::kRows) {
        if (!too_small_shown_) {
            // Autowrap is on for the message alone, so long lines stay readable on a narrow
            // terminal.
            std::string msg = "\x1b[0m\x1b[2J\x1b[H\x1b[?7h";
            // One short sentence a line, so that a narrow terminal does not wrap mid-word.
            msg += "This program needs a terminal\r\nof at least 80 x 25 characters;\r\nthis one has " +
                   std::to_string(sz.cols) + " x " + std::to_string(sz.rows) + ".\r\nPlease enlarge it.";
            msg += "\x1b[?7l";
            write_all(fd_, msg);
            too_small_shown_ = true;
        }
        // The message has replaced the picture, so no earlier frame may serve for comparison.
        last_.reset();
        return;
    }
    std::string bytes = frame_bytes(screen, last_ ? &*last_ : nullptr, linux_console_);
    if (!bytes.empty()) write_all(fd_, bytes);
    last_ = screen;
}

}  // namespace tb
