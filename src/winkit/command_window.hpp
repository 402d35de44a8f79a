// The command window design of the interactive programs: a banner window
// over a command window, a " > " prompt, a line read where the cursor
// stands, a rejected line written again in bright white on red where it now
// stands and explained in an Error Window that waits for a key, and windows
// over the whole width that are held until a key is pressed. Each program
// brings its own titles, texts and commands.
#pragma once
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/text_screen.hpp"
#include "winkit/window_kit.hpp"

namespace tb {

inline constexpr std::string_view kPrompt = " > ";
inline constexpr std::string_view kCommandWindowTitle = " Main Command Window ";
inline constexpr std::string_view kPressAnyKey = "  Press any key to continue .....";
inline constexpr std::string_view kCommandIgnored = "  Command ignored\n\n\n\n\n";

// Called with the screen whenever a dialogue is about to wait for a key or a
// line, so that a test sees windows that are closed again later. May be empty.
using InputWait = std::function<void(const TextScreen&)>;

// A line of at most SIZE - 1 characters read in W.
std::string read_line(WindowKit& kit, Window* w, int size, const InputWait& wait);
void wait_for_key(WindowKit& kit, const InputWait& wait);

// The banner over rows 0 to 10 and the command window over rows 11 to 24.
struct MainWindows {
    Window* banner = nullptr;
    Window* command = nullptr;
};

// winit, then both windows in 1Fh with a double border, titled BANNER_TITLE
// and " Main Command Window "; the banner gets BANNER_TEXTS, the command
// window "\n". A window that cannot be opened ends the program as
// open_or_leave says.
void open_main_windows(WindowKit& kit, MainWindows& windows, std::string_view banner_title,
                       std::initializer_list<std::string_view> banner_texts, int failure_status);
// Closes whichever of the two is open and gives the screen back (wend).
void close_main_windows(WindowKit& kit, MainWindows& windows);
// A window over the whole width with a double border that the program cannot
// do without. When it cannot be opened the main windows are closed, the kit's
// code printed on the console as "Error %d opening window\n" and
// ExitRequest{FAILURE_STATUS} thrown.
Window* open_or_leave(WindowKit& kit, MainWindows& windows, int top, int bottom, int attr, int failure_status);

// A window over the whole width with a double border and a centred title;
// nullptr when it cannot be opened.
Window* open_full_width(WindowKit& kit, int top, int bottom, int attr, std::string_view title);
// Waits for a key, then closes W.
void hold_and_close(WindowKit& kit, Window* w, const InputWait& wait);
// open_full_width, FILL writes the window's text, hold_and_close. Nothing at
// all when the window cannot be opened.
void show_full_width(WindowKit& kit, int top, int bottom, int attr, std::string_view title, const InputWait& wait,
                     const std::function<void(Window*)>& fill);

// PROMPT, then after "\n\n" the CHOICES as "  %d = %s\n" numbered from 1; the
// cursor goes back behind the prompt, where the answer is typed.
void write_choices(WindowKit& kit, Window* w, std::string_view prompt, std::span<const std::string_view> choices);

// A command line and where its typing began, after any scrolling since.
struct CommandLine {
    std::string text;
    int col = 0, row = 0;
};

// Prints the prompt in W and reads a line of at most SIZE - 1 characters. The
// remembered place follows the window's scrolling (Enter on the last line,
// a long line wrapping there), so it is where the line stands afterwards.
CommandLine read_command(WindowKit& kit, Window* w, int size, const InputWait& wait);

// LINE written again as typed in attribute 4Fh at its place, then a new line.
void mark_rejected(WindowKit& kit, Window* w, const CommandLine& line);

// The Error Window over the banner, titled TITLE: TEXT, "  Command ignored",
// the key prompt and a key.
void show_error_window(WindowKit& kit, std::string_view title, std::string_view text, const InputWait& wait);

// What carrying out one command line gave: the Error Window's text when the
// line was rejected, and whether it was the quit command.
struct LineOutcome {
    std::optional<std::string_view> error;
    bool quit = false;
};

using CarryOut = std::function<LineOutcome(const std::string& line)>;

// The command loop in COMMAND: reads lines of at most LINE_SIZE - 1
// characters and carries each out; a rejected line is marked and explained
// in the Error Window titled ERROR_TITLE. The loop ends after the quit
// command, after a line beginning with END (any case) and at an empty line.
// True when it was left by the quit command.
bool run_command_loop(WindowKit& kit, Window* command, int line_size, std::string_view error_title,
                      const InputWait& wait, const CarryOut& carry_out);

}  // namespace tb
