// The text window kit: overlapping, bordered, titled text windows on the
// 80 x 25 text screen, formatted output into them, line input and keys.
//
// Windows form a stack of at most 50; the screen always shows the stack,
// top window uppermost, so closing a window brings back what lay beneath it.
// Every window keeps its own cells, and a shadow screen keeps the composed
// picture. The kit composes into the console's text screen (when the
// screen output flag is set, as winit sets it) and has the console present
// it after every operation.
//
// Written text: characters from code 15 up go into the cells (wrapping at
// the end of a line, scrolling from the last row, or back to the first row
// in page mode); tab, newline and the attribute code 14, 4, ATTR act; other
// control codes show nothing. A markup 0xAE ... 0xAF is skipped (no
// keywords are defined); an 0xAE without a closer is shown; wputs_plain
// reads no markup at all. A newline right after a line filled up is absorbed.
//
// Handles: a window is known by its address from wopen to wclose. Where an
// operation is given a null handle it means the top window; a handle that is
// not on the stack (closed already) makes an operation do nothing.
#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"
#include "platform/key.hpp"
#include "platform/text_screen.hpp"
#include "winkit/kit_format.hpp"
#include "winkit/window.hpp"

namespace tb {

class WindowKit {
public:
    static constexpr int kMaxWindows = 50;
    // wopen results.
    static constexpr int kOpened = 0;
    static constexpr int kTooManyWindows = 1;
    static constexpr int kInvalidArguments = 2;
    static constexpr int kNoMemory = 3;
    // Output flags.
    static constexpr int kNoRetraceWait = 1;  // kept for completeness: nothing waits here
    static constexpr int kScreenOutput = 2;
    // Where no window covers the screen: a blank, black on black.
    static constexpr Cell kBlankCell = make_cell(' ', 0x00);
    // The markup opener and closer inside written text.
    static constexpr unsigned char kMarkupOpen = 0xAE;
    static constexpr unsigned char kMarkupClose = 0xAF;

    explicit WindowKit(Console& console);
    ~WindowKit();
    WindowKit(const WindowKit&) = delete;
    WindowKit& operator=(const WindowKit&) = delete;

    // Empties the stack, turns screen output on and clears the screen to black.
    void winit();
    // Clears the screen to attribute 7 with the cursor top left and gives the
    // terminal back. Open windows stay open.
    void wend();

    // Opens a window over the given columns and rows (inclusive, 0-based)
    // and shows it. LINES: content lines kept (raised to the inner height + 1,
    // at most 32767; -1 = page mode). BORDER: 0 none, 1 single, 2 double,
    // else that character. BORDER_ATTR 0 = ATTR. HIGHLIGHT is kept, SHOW is
    // accepted (programs pass -1; the window is always shown). Returns 0 with
    // *HANDLE set, or 1, 2, 3 with *HANDLE null (too many windows, invalid
    // arguments, no memory), the stack and screen unchanged.
    int wopen(Window** handle, int left, int right, int top, int bottom, int lines, int attr, int highlight,
              int show, int border, int border_attr);
    // wopen that prints the kit's text for a failure on the console.
    int wopen_or_report(Window** handle, int left, int right, int top, int bottom, int lines, int attr,
                        int highlight, int show, int border, int border_attr);
    static const char* wopen_error_text(int code);

    // 1, or 0 when the window is not on the stack.
    int wclose(Window* w);
    // A title in the top (ON_TOP != 0) or bottom border line: left-aligned
    // for POSITION > 0, centred for 0, right-aligned for < 0.
    void wtitle(Window* w, std::string_view text, int position = 0, int on_top = 1);
    // Redisplays the window's rectangle from the whole stack.
    void wshow(Window* w);

    // Formatted output (see kit_format.hpp); the number of characters written.
    template <class... A>
    int wprintf(Window* w, std::string_view format, const A&... args) {
        const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
        return vwprintf(w, format, std::span<const FormatArg>(list, sizeof...(A)));
    }
    int vwprintf(Window* w, std::string_view format, std::span<const FormatArg> args);

    void wputs(Window* w, std::string_view text);
    // Writes in ATTR (0 = the current attribute), then restores the current one.
    void wputs_attr(Window* w, int attr, std::string_view text);
    // wputs_attr for text that is not the program's own (a line the user
    // typed): 0xAE and 0xAF are shown as characters, never taken as markup.
    void wputs_plain(Window* w, int attr, std::string_view text);

    void wgetpos(Window* w, int* col, int* row);
    // A negative coordinate is kept; a column beyond the inner width or a row
    // beyond the last inner row is taken as 0.
    void wsetpos(Window* w, int col, int row);
    // N < 0: text up -N lines; N > 0: down N lines (bringing back what the
    // ring still holds, then blank lines).
    void wscroll(Window* w, int n);

    // Reads a line of at most SIZE - 1 characters into BUF, NUL-terminated;
    // returns its length. SIZE <= 0 reads nothing and leaves BUF alone.
    int wgets(Window* w, char* buf, int size);
    std::string wgets(Window* w, int size);
    // Waits for a key; it is also kept as the last key.
    Key wgetkey();
    void wgetkey(int* ch, int* scan);
    Key last_key() const { return last_key_; }

    int output_flags() const { return flags_; }
    void set_output_flags(int flags) { flags_ = flags; }

    // The composed picture (its cursor is not used).
    const TextScreen& shadow() const { return shadow_; }
    // The screen the kit writes to: the console's.
    const TextScreen& screen() const { return console_.screen(); }
    Console& console() { return console_; }
    int depth() const { return static_cast<int>(stack_.size()); }
    Window* top_window() const { return stack_.empty() ? nullptr : stack_.back().get(); }

private:
    Window* resolve(Window* w) const;
    bool screen_output() const { return (flags_ & kScreenOutput) != 0; }

    // Composition.
    void compose_row(int y, int a, int b);
    void redraw_rows(int y0, int y1, int a, int b);
    void show_area(int top, int bottom, int left, int right);
    void copy_shadow_to_screen();
    void show_window(Window& w) { show_area(w.top, w.bottom, w.left, w.right); }

    // Writing.
    void write_text(Window& w, std::string_view text, bool markup);
    void write_in_attr(Window* handle, int attr, std::string_view text, bool markup);
    void put_char(Window& w, unsigned char c);
    void put_tab(Window& w);
    void put_newline(Window& w);
    void next_line(Window& w);
    void mark(Window& w, int row, int col);
    void flush_marks();
    void scroll_up(Window& w);
    void scroll_down(Window& w);
    void blank_content(Window& w, Cell* line);
    void place_cursor(Window& w);
    void finish();

    void echo_again(Window& w, int start_col, int start_row, std::string_view text);
    void blank_cells(Window& w, int col, int row, int count);

    Console& console_;
    std::vector<std::unique_ptr<Window>> stack_;
    TextScreen shadow_;
    int flags_ = 0;
    Key last_key_{};

    // The stretch of one window row changed by the text being written and
    // not yet redrawn on screen.
    struct Marks {
        Window* w = nullptr;
        int row = 0, c0 = 0, c1 = -1;
    } marks_;
};

}  // namespace tb
