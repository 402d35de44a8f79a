// Input waits, the Help and Device Windows and the Error Window.
#include "common/plotter_codes.hpp"
#include "rude/rude_parts.hpp"
#include "rude/rude_texts.hpp"

namespace tb::rude {

namespace {
constexpr int kLastCol = 79;
constexpr int kLastRow = 24;
constexpr int kSmallBottom = 10;  // the windows over the banner: rows 0 to 10
constexpr int kDoubleBorder = 2;
constexpr int kErrorAttr = 0x4F;
constexpr int kHelpAttr = 0x2F;
constexpr int kDeviceAttr = 0x3F;
}  // namespace

std::string read_line(RudeState& s, Window* w) {
    if (s.on_input_wait) s.on_input_wait(s.kit.screen());
    return s.kit.wgets(w, kLineSize);
}

void wait_for_key(RudeState& s) {
    if (s.on_input_wait) s.on_input_wait(s.kit.screen());
    s.kit.wgetkey();
}

Window* open_full_width(RudeState& s, int top, int bottom, int attr, std::string_view title) {
    Window* w = nullptr;
    if (s.kit.wopen(&w, 0, kLastCol, top, bottom, 0, attr, 0, -1, kDoubleBorder, 0) != WindowKit::kOpened)
        return nullptr;
    s.kit.wtitle(w, title);
    return w;
}

void show_help(RudeState& s) {
    Window* w = open_full_width(s, 0, kLastRow, kHelpAttr, kHelpTitle);
    if (!w) return;
    for (std::string_view line : kHelpLines) s.kit.wputs(w, line);
    wait_for_key(s);
    s.kit.wclose(w);
}

void show_devices(RudeState& s) {
    Window* w = open_full_width(s, 0, kLastRow, kDeviceAttr, kDeviceTitle);
    if (!w) return;
    const int count = s.table.count;
    s.kit.wprintf(w, kDeviceCountFormat, count);
    s.kit.wputs(w, kDeviceHeading);
    for (int i = 0; i < count && i < kMaxPlotters; ++i) {
        const PlotterEntry& e = s.table.entries[static_cast<std::size_t>(i)];
        s.kit.wprintf(w, e.paper_code > 99 ? kRollEntryFormat : kSheetEntryFormat, i + 1,
                      device_type_name(e.device_type), port_name(e.port), paper_code_name(e.paper_code),
                      e.config_name);
    }
    s.kit.wputs(w, kDeviceListEnd);
    wait_for_key(s);
    s.kit.wclose(w);
}

void show_error_window(RudeState& s, std::string_view text) {
    Window* w = open_full_width(s, 0, kSmallBottom, kErrorAttr, kErrorTitle);
    if (!w) return;
    s.kit.wputs(w, text);
    s.kit.wputs(w, kCommandIgnored);
    s.kit.wputs(w, kPressAnyKey);
    wait_for_key(s);
    s.kit.wclose(w);
}

// The kit reads text between its markup characters as markup, which typed
// text is not: every opener ends a piece of its own, so it has no closer and
// is shown like any other character.
void write_as_typed(RudeState& s, Window* w, int attr, std::string_view text) {
    while (!text.empty()) {
        const std::size_t open = text.find(static_cast<char>(WindowKit::kMarkupOpen));
        const std::size_t n = open == std::string_view::npos ? text.size() : open + 1;
        s.kit.wputs_attr(w, attr, text.substr(0, n));
        text.remove_prefix(n);
    }
}

void report_error(RudeState& s, int code, std::string_view line, int col, int row) {
    s.kit.wsetpos(s.command, col, row);
    write_as_typed(s, s.command, kErrorAttr, line);
    s.kit.wputs(s.command, "\n");
    show_error_window(s, error_text(code));
}

}  // namespace tb::rude
