// The text console of a program: keys in, lines out.
//
// Keys come from the terminal in raw mode, or from standard input when that
// is not a terminal (a pipe or file carrying the same bytes a terminal
// sends, so a script can drive any program). Either way the bytes go through
// the KeyDecoder. An escape sequence is waited for kEscapeWaitMs after its
// last byte; a lone ESC then is the Escape key. At the end of piped input
// every blocking key read gives Enter, so no wait hangs.
//
// Piped input is read one byte at a time and only as far as the key asked
// for, so bytes meant for a program that this one executes stay in the pipe
// (an LF after a CR that ended the last key read is the one exception: the
// next program sees it as another Enter).
//
// The text screen: an 80 x 25 cell buffer that the window kit composes into.
// Between begin_screen() and end_screen() it is what the user sees: when
// standard output is a terminal, present() draws it there (see
// TerminalPresenter), and text written to the console goes into it as a
// PC console would put it, at the cursor. When standard output is not a
// terminal nothing is drawn, the cells are still composed, and written text
// also goes to the output as plain lines.
//
// Raw mode keeps the terminal's signal keys (Ctrl+C ends the program, Ctrl+Z
// stops it) and its output processing (a "\n" written starts a new line).
// The terminal's modes are given back by the destructor, by
// release_terminal() (before executing another program) and, through
// platform/terminal, at exit and on fatal signals.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>

#include "platform/key.hpp"
#include "platform/key_decoder.hpp"
#include "platform/terminal_presenter.hpp"
#include "platform/text_screen.hpp"

namespace tb {

class Console {
public:
    static constexpr int kEscapeWaitMs = 50;

    // Standard input and standard output.
    Console();
    // Any pair of descriptors (tests use pipes and pseudo-terminals). The
    // descriptors stay owned by the caller.
    Console(int in_fd, int out_fd);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    bool input_is_terminal() const { return in_tty_; }
    bool output_is_terminal() const { return out_tty_; }
    int input_fd() const { return in_fd_; }
    int output_fd() const { return out_fd_; }

    // Waits for a key. At the end of piped input: Enter.
    Key read_key();

    // A key if one is waiting, taken out of the input; nothing otherwise
    // (also at the end of piped input). Never blocks.
    std::optional<Key> key_check();

    // Discards the keys already typed, waits for one key and gives its scan
    // code. Only a terminal's type-ahead is discarded: piped input is the
    // script that drives the program, and discarding what it already holds
    // would eat the answers to the prompts that follow.
    uint8_t wait_key();

    // Drops keys typed on the terminal and not yet read. No effect on piped input.
    void discard_typeahead();

    // Blanks the text screen (attribute 7) and puts the cursor in the top
    // left corner. Without the cell screen: clears the terminal, when
    // standard output is one.
    void clear_text_screen();

    // Text output, written at once (see above for where it goes).
    void write(std::string_view text);
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    TextScreen& screen() { return screen_; }
    const TextScreen& screen() const { return screen_; }
    void begin_screen();
    void end_screen();
    bool screen_active() const { return screen_active_; }
    // Shows the text screen's current state on the terminal, if any.
    void present();

    // Gives the terminal's modes back (before another program runs in this
    // process) and takes them again (when that failed). Both are idempotent.
    void release_terminal();
    void reclaim_terminal();

private:
    enum class Read { Data, Nothing, End };
    Read read_some(int timeout_ms);
    int escape_wait_left_ms() const;
    void enter_raw_mode();

    int in_fd_;
    int out_fd_;
    bool in_tty_;
    bool out_tty_;
    bool raw_wanted_ = false;  // the input is a terminal we put in raw mode
    bool raw_active_ = false;
    termios saved_{};
    termios raw_{};
    KeyDecoder decoder_;
    TextScreen screen_;
    TerminalPresenter presenter_;
    bool screen_active_ = false;
    bool presenter_suspended_ = false;
    bool end_of_input_ = false;
    std::chrono::steady_clock::time_point last_byte_{};
};

}  // namespace tb
