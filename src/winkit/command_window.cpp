/*
 * Runs a text screen with a banner window above a command window, and the loop that reads commands
 * and carries them out. The two main windows are kept in a MainWindows, so that a failure to open
 * one can close what is already open before leaving. Passing windows are opened over them, filled,
 * held until a key is pressed and closed again. Before each wait for input the screen is handed to
 * the caller's InputWait, if there is one.
 */
#include "winkit/command_window.hpp"

#include "common/exit_request.hpp"
#include "winkit/line_scan.hpp"

namespace tb {

namespace {
constexpr int kLastCol = 79;
// The banner takes rows 0 to 10 and the command window rows 11 to 24, so the two meet without
// overlapping.
constexpr int kBannerBottom = 10;
constexpr int kCommandTop = 11;
constexpr int kCommandBottom = 24;
constexpr int kMainAttr = 0x1F;
constexpr int kDoubleBorder = 2;
constexpr int kErrorAttr = 0x4F;
constexpr std::string_view kChoiceFormat = "  %d = %s\n";

void show_screen(const WindowKit& kit, const InputWait& wait) {
    if (wait) wait(kit.screen());
}
}  // namespace

std::string read_line(WindowKit& kit, Window* w, int size, const InputWait& wait) {
    show_screen(kit, wait);
    return kit.wgets(w, size);
}

void wait_for_key(WindowKit& kit, const InputWait& wait) {
    show_screen(kit, wait);
    kit.wgetkey();
}

// Each window is stored as soon as it is open, so if the command window fails, open_or_leave still
// finds the banner and closes it.
void open_main_windows(WindowKit& kit, MainWindows& windows, std::string_view banner_title,
                       std::initializer_list<std::string_view> banner_texts, int failure_status) {
    kit.winit();
    windows.banner = open_or_leave(kit, windows, 0, kBannerBottom, kMainAttr, failure_status);
    windows.command = open_or_leave(kit, windows, kCommandTop, kCommandBottom, kMainAttr, failure_status);
    kit.wtitle(windows.banner, banner_title);
    kit.wtitle(windows.command, kCommandWindowTitle);
    for (std::string_view text : banner_texts) kit.wputs(windows.banner, text);
    kit.wputs(windows.command, "\n");
}

// Also works when only some windows were opened: null ones are passed over. Clearing the struct
// keeps closed windows from being closed again.
void close_main_windows(WindowKit& kit, MainWindows& windows) {
    if (windows.command) kit.wclose(windows.command);
    if (windows.banner) kit.wclose(windows.banner);
    windows = MainWindows{};
    kit.wend();
}

// Never returns null: on failure the main windows are closed and the kit is ended before the
// message is printed, then ExitRequest carries the status out.
Window* open_or_leave(WindowKit& kit, MainWindows& windows, int top, int bottom, int attr, int failure_status) {
    Window* w = nullptr;
    const int code = kit.wopen(&w, 0, kLastCol, top, bottom, 0, attr, 0, -1, kDoubleBorder, 0);
    if (code == WindowKit::kOpened) return w;
    close_main_windows(kit, windows);
    kit.console().print("Error %d opening window\n", code);
    throw ExitRequest{failure_status};
}

// Unlike open_or_leave, a failure here leaves the main windows standing and gives null. The caller
// closes the window it gets.
Window* open_full_width(WindowKit& kit, int top, int bottom, int attr, std::string_view title) {
    Window* w = nullptr;
    if (kit.wopen(&w, 0, kLastCol, top, bottom, 0, attr, 0, -1, kDoubleBorder, 0) != WindowKit::kOpened)
        return nullptr;
    kit.wtitle(w, title);
    return w;
}

void hold_and_close(WindowKit& kit, Window* w, const InputWait& wait) {
    wait_for_key(kit, wait);
    kit.wclose(w);
}

// If the window cannot be opened, fill is not called and no key is waited for.
void show_full_width(WindowKit& kit, int top, int bottom, int attr, std::string_view title, const InputWait& wait,
                     const std::function<void(Window*)>& fill) {
    Window* w = open_full_width(kit, top, bottom, attr, title);
    if (!w) return;
    fill(w);
    hold_and_close(kit, w, wait);
}

void write_choices(WindowKit& kit, Window* w, std::string_view prompt, std::span<const std::string_view> choices) {
    kit.wputs(w, prompt);
    // The place just after the prompt is kept, and the cursor is put back there once the list is
    // written below, so that the answer is typed beside the prompt.
    int col = 0, row = 0;
    kit.wgetpos(w, &col, &row);
    kit.wputs(w, "\n\n");
    // The last line ends without a line feed, so that a list that fills the
    // window to its last row does not scroll it.
    for (std::size_t i = 0; i < choices.size(); ++i)
        kit.wprintf(w, i + 1 < choices.size() ? kChoiceFormat : kChoiceFormat.substr(0, kChoiceFormat.size() - 1),
                    static_cast<int>(i + 1), choices[i]);
    kit.wsetpos(w, col, row);
}

// Returns the text with the place where it began, which mark_rejected needs to write over it.
CommandLine read_command(WindowKit& kit, Window* w, int size, const InputWait& wait) {
    kit.wputs(w, kPrompt);
    CommandLine line;
    kit.wgetpos(w, &line.col, &line.row);
    const long scrolls = w->scrolls;
    line.text = read_line(kit, w, size, wait);
    // One row higher for every time the window scrolled meanwhile.
    const long moved = w->scrolls - scrolls;
    // A prompt at row 5 with two scrolls during input is now at row 3. With six scrolls it has
    // left the window, and the top left corner is used instead.
    if (moved > line.row) line.row = line.col = 0;
    else line.row -= static_cast<int>(moved);
    return line;
}

// Writes the line again over itself in the error colours, then moves on to a new line for the next
// prompt.
void mark_rejected(WindowKit& kit, Window* w, const CommandLine& line) {
    kit.wsetpos(w, line.col, line.row);
    kit.wputs_plain(w, kErrorAttr, line.text);
    kit.wputs(w, "\n");
}

// Covers the banner's rows only, so the rejected line stays in view in the command window below.
void show_error_window(WindowKit& kit, std::string_view title, std::string_view text, const InputWait& wait) {
    show_full_width(kit, 0, kBannerBottom, kErrorAttr, title, wait, [&](Window* w) {
        kit.wputs(w, text);
        kit.wputs(w, kCommandIgnored);
        kit.wputs(w, kPressAnyKey);
    });
}

// Returns true if the command asked to quit, false after an empty line or END. An END line is
// carried out first, and an error is shown before either ending is looked at.
bool run_command_loop(WindowKit& kit, Window* command, int line_size, std::string_view error_title,
                      const InputWait& wait, const CarryOut& carry_out) {
    for (;;) {
        const CommandLine line = read_command(kit, command, line_size, wait);
        if (line.text.empty()) return false;
        const LineOutcome outcome = carry_out(line.text);
        if (outcome.error) {
            mark_rejected(kit, command, line);
            show_error_window(kit, error_title, *outcome.error, wait);
        }
        if (outcome.quit) return true;
        if (begins_with_nocase(line.text, "END")) return false;
    }
}

}  // namespace tb
