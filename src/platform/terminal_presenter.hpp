// Draws the 80 x 25 text screen on the user's terminal.
//
// The picture is drawn in the terminal's alternate screen (autowrap off),
// characters mapped from CP437 to Unicode and attributes to the 16 PC
// foreground and 8 background colours (bright foreground through the bright
// colour codes, or bold on the Linux console; blink as blink). Each
// present() compares the screen with the last frame drawn and writes only
// the changed cells, in one write. A terminal smaller than 80 x 25 gets a
// message saying so instead of a broken picture; the picture comes back when
// it is large enough again. The terminal is given back (alternate screen
// left, cursor shown, attributes reset) by end(), and through
// platform/terminal at exit and on fatal signals.
#pragma once
#include <optional>
#include <string>

#include "platform/text_screen.hpp"

namespace tb {

struct TerminalSize {
    int cols = 0;
    int rows = 0;
};

// The bytes that turn frame LAST (nullopt: unknown, draw everything after
// clearing) into NOW, including the cursor. Empty when nothing changed.
std::string frame_bytes(const TextScreen& now, const TextScreen* last, bool linux_console);

// The escape sequence selecting PC attribute ATTR.
std::string attribute_sgr(uint8_t attr, bool linux_console);

class TerminalPresenter {
public:
    explicit TerminalPresenter(int fd);
    ~TerminalPresenter();
    TerminalPresenter(const TerminalPresenter&) = delete;
    TerminalPresenter& operator=(const TerminalPresenter&) = delete;

    void begin();
    void end();
    bool active() const { return active_; }

    // Draws what changed since the last frame; everything after a resize or
    // after the program continued from a stop.
    void present(const TextScreen& screen);
    // The next present() draws everything.
    void invalidate() { last_.reset(); }

    static constexpr const char* kEnterBytes = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J";
    static constexpr const char* kLeaveBytes = "\x1b[0m\x1b[2J\x1b[H\x1b[?7h\x1b[?25h\x1b[?1049l";

private:
    TerminalSize size() const;

    int fd_;
    bool linux_console_;
    bool active_ = false;
    std::optional<TextScreen> last_;
    TerminalSize last_size_{};
    bool too_small_shown_ = false;
};

}  // namespace tb
