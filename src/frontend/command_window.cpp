/*
 * Carries on the command window's dialogue through WindowKit, remembering where a typed line began
 * so that a rejected one can be written over in place and then explained in a window of its own.
 */
#include "frontend/command_window.hpp"

#include "frontend/vaze_texts.hpp"

namespace tb::frontend {

namespace {
constexpr int kLastCol = 79;
constexpr int kBannerBottom = 10;
constexpr int kDoubleBorder = 2;
constexpr int kErrorAttr = 0x4F;
}  // namespace

CommandLine read_command(WindowKit& kit, Window* w, std::string_view prompt, int size, const InputWait& wait) {
    kit.wputs(w, prompt);
    CommandLine line;
    kit.wgetpos(w, &line.col, &line.row);
    const long scrolls = w->scrolls;
    if (wait) wait();
    line.text = kit.wgets(w, size);
    const long moved = w->scrolls - scrolls;
    // The window's scroll counter before and after the read tells how far the line moved up. A
    // line begun on row 10 with one scroll now stands on row 9; one begun on row 0 has lost its
    // start, so the place becomes the top left corner.
    if (moved > line.row) line.row = line.col = 0;
    else line.row -= static_cast<int>(moved);
    return line;
}

void mark_rejected(WindowKit& kit, Window* w, const CommandLine& line) {
    kit.wsetpos(w, line.col, line.row);
    kit.wputs_attr(w, kErrorAttr, line.text);
    kit.wputs(w, "\n");
}

Window* open_full_width(WindowKit& kit, int top, int bottom, int attr, std::string_view title) {
    Window* w = nullptr;
    if (kit.wopen(&w, 0, kLastCol, top, bottom, 0, attr, 0, -1, kDoubleBorder, 0) != WindowKit::kOpened)
        return nullptr;
    kit.wtitle(w, title);
    return w;
}

void show_error_window(WindowKit& kit, std::string_view title, std::string_view text, const InputWait& wait) {
    Window* w = open_full_width(kit, 0, kBannerBottom, kErrorAttr, title);
    if (!w) return;
    kit.wputs(w, text);
    kit.wputs(w, kCommandIgnored);
    kit.wputs(w, kPressAnyKey);
    if (wait) wait();
    kit.wgetkey();
    kit.wclose(w);
}

}  // namespace tb::frontend
