// The Help and Device Windows.
#include "rude/rude_parts.hpp"
#include "rude/rude_texts.hpp"

namespace tb::rude {

namespace {
constexpr int kLastRow = 24;
constexpr int kHelpAttr = 0x2F;
constexpr int kDeviceAttr = 0x3F;
}  // namespace

void show_help(RudeState& s) {
    show_full_width(s.kit, 0, kLastRow, kHelpAttr, kHelpTitle, s.on_input_wait, [&](Window* w) {
        for (std::string_view line : kHelpLines) s.kit.wputs(w, line);
    });
}

void show_devices(RudeState& s) {
    show_full_width(s.kit, 0, kLastRow, kDeviceAttr, kDeviceTitle, s.on_input_wait, [&](Window* w) {
        // Names come from the file: shown as they stand, never read as markup.
        for (const std::string& line : plotter_list_lines(s.table)) s.kit.wputs_plain(w, kDeviceAttr, line);
        s.kit.wputs(w, kDeviceListEnd);
    });
}

}  // namespace tb::rude
