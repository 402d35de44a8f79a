// The command window dialogue that tb-vaze shares in design with tb-rude: a
// prompt, a line read where the cursor stands, and a rejected line written
// again in bright white on red where it now stands, explained in an Error
// Window that waits for a key.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "winkit/window_kit.hpp"

namespace tb::frontend {

struct CommandLine {
    std::string text;
    int col = 0, row = 0;  // where the typing began, after any scrolling since
};

// Called whenever the dialogue is about to wait for input.
using InputWait = std::function<void()>;

// Prints PROMPT in W and reads a line of at most SIZE - 1 characters. The
// remembered place follows the window's scrolling (Enter on the last line,
// a long line wrapping there), so it is where the line stands afterwards.
CommandLine read_command(WindowKit& kit, Window* w, std::string_view prompt, int size, const InputWait& wait);

// LINE written again in attribute 4Fh at its place, then a new line.
void mark_rejected(WindowKit& kit, Window* w, const CommandLine& line);

// A window over the whole width with a double border and a centred title;
// nullptr when it cannot be opened.
Window* open_full_width(WindowKit& kit, int top, int bottom, int attr, std::string_view title);

// The Error Window over the banner: TEXT, "  Command ignored", the key
// prompt and a key.
void show_error_window(WindowKit& kit, std::string_view title, std::string_view text, const InputWait& wait);

}  // namespace tb::frontend
