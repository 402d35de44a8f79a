// The dialogs that ask for a plotter's fields, one small window each.
#include <array>
#include <optional>

#include "common/plotter_codes.hpp"
#include "rude/rude_parts.hpp"
#include "rude/rude_texts.hpp"
#include "winkit/line_scan.hpp"

namespace tb::rude {

namespace {

constexpr int kDialogAttr = 0x3F;
constexpr int kDialogBottom = 10;

// Nullopt when the dialog's window cannot be opened.
using Answer = std::optional<std::string>;

Window* open_dialog(RudeState& s) { return open_full_width(s.kit, 0, kDialogBottom, kDialogAttr, kDeviceTitle); }

std::string read_answer(RudeState& s, Window* w) { return read_line(s.kit, w, kLineSize, s.on_input_wait); }

// A prompt over the numbered choices 1..N; the answer is typed behind the prompt.
template <std::size_t N>
Answer ask_choice(RudeState& s, std::string_view prompt, const std::array<std::string_view, N>& choices) {
    Window* w = open_dialog(s);
    if (!w) return std::nullopt;
    write_choices(s.kit, w, prompt, choices);
    std::string line = read_answer(s, w);
    s.kit.wclose(w);
    return line;
}

Answer ask_line(RudeState& s, std::string_view prompt) {
    Window* w = open_dialog(s);
    if (!w) return std::nullopt;
    s.kit.wputs(w, prompt);
    std::string line = read_answer(s, w);
    s.kit.wclose(w);
    return line;
}

// The choice 1..COUNT that LINE holds ("%d"), or nullopt.
std::optional<int> choice(const std::string& line, int count) {
    const std::optional<int16_t> n = scan_integer(line);
    if (!n || *n < 1 || *n > count) return std::nullopt;
    return *n;
}

bool ask_device_type(RudeState& s, int& type, int& error) {
    std::array<std::string_view, kDeviceTypeCount> names{};
    for (int i = 0; i < kDeviceTypeCount; ++i) names[static_cast<std::size_t>(i)] = device_type_name(i);
    Answer a = ask_choice(s, kDeviceTypePrompt, names);
    if (!a) return error = kNoErrorText, false;
    std::optional<int> n = choice(*a, kDeviceTypeCount);
    if (!n) return error = kBadDeviceType, false;
    type = *n - 1;
    return true;
}

bool ask_port(RudeState& s, int& port, int& error) {
    const std::array<std::string_view, 6> names{port_name(0), port_name(1), port_name(2),
                                                port_name(3), port_name(4), port_name(5)};
    Answer a = ask_choice(s, kPortPrompt, names);
    if (!a) return error = kNoErrorText, false;
    std::optional<int> n = choice(*a, 6);
    if (!n) return error = kBadPort, false;
    port = *n - 1;
    return true;
}

// The paper size, then roll feed or cut sheet: the whole paper code.
bool ask_paper(RudeState& s, int& code, int& error) {
    const std::array<std::string_view, 5> names{paper_name(1), paper_name(2), paper_name(3), paper_name(4),
                                                paper_name(5)};
    Answer a = ask_choice(s, kPageSizePrompt, names);
    if (!a) return error = kNoErrorText, false;
    std::optional<int> n = choice(*a, 5);
    if (!n) return error = kBadPageSize, false;
    Answer roll = ask_line(s, kRollPrompt);
    if (!roll) return error = kNoErrorText, false;
    const char c = roll->empty() ? '\0' : (*roll)[0];
    if (c == 'R' || c == 'r') code = *n + 100;
    else if (c == 'C' || c == 'c') code = *n;
    else return error = kBadPageSize, false;
    return true;
}

// Whether a device configuration file is wanted and, if so, its name.
bool ask_config_name(RudeState& s, std::string& name, int& error) {
    Window* w = open_dialog(s);
    if (!w) return error = kNoErrorText, false;
    s.kit.wputs(w, kConfigWantedPrompt);
    const std::string wanted = read_answer(s, w);
    std::string typed;
    const bool yes = !wanted.empty() && (wanted[0] == 'y' || wanted[0] == 'Y');
    if (yes) {
        s.kit.wputs(w, kConfigNamePrompt);
        typed = read_answer(s, w);
    }
    s.kit.wclose(w);
    if (!yes) {
        name = kNoConfigName;
        return true;
    }
    // The name is stored as one word of TB-PLOT.CFG: a name that cannot be
    // written back and read again as it was is refused, never cut.
    if (!valid_config_name(typed)) return error = kBadConfigName, false;
    name = typed;
    return true;
}

}  // namespace

bool ask_entry(RudeState& s, PlotterEntry& out, int& error) {
    int type = 0;
    if (!ask_device_type(s, type, error)) return false;
    PlotterEntry e;
    e.device_type = static_cast<int16_t>(type);
    e.port = static_cast<int16_t>(Port::None);
    e.paper_code = 0;
    e.config_name = kNoConfigName;
    int port = 0, paper = 0;
    switch (static_cast<DeviceType>(type)) {
        case DeviceType::Screen:
        case DeviceType::Hercules:
            break;
        case DeviceType::Hpgl:
        case DeviceType::Raster:
        case DeviceType::Document:
            if (!ask_port(s, port, error) || !ask_config_name(s, e.config_name, error)) return false;
            break;
        case DeviceType::CalComp:
            if (!ask_port(s, port, error) || !ask_paper(s, paper, error) || !ask_config_name(s, e.config_name, error))
                return false;
            break;
        case DeviceType::Zeta:
            if (!ask_port(s, port, error) || !ask_paper(s, paper, error)) return false;
            break;
    }
    if (type >= static_cast<int>(DeviceType::Hpgl)) e.port = static_cast<int16_t>(port);
    e.paper_code = static_cast<int16_t>(paper);
    out = e;
    return true;
}

}  // namespace tb::rude
