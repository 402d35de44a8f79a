/*
 * Turns device type, port and paper numbers into display text by table lookup. The range is
 * checked before indexing, and a number outside it gives a placeholder as wide as the padded
 * entries, so columns stay aligned. The views refer to string literals and stay valid for the
 * whole run.
 */
#include "common/plotter_codes.hpp"

#include <array>

namespace tb {

namespace {
// Indexed by DeviceType value, so the order must match the enum here and in kTypeLabel; an entry
// left out would compile and read as empty.
constexpr std::array<std::string_view, kDeviceTypeCount> kTypePadded{
    "CGA, MCGA, EGA or VGA   ", "Hercules Mono           ", "Hewlett Packard Plotter ",
    "CalComp 104x Plotter    ", "Bruning ZETA Plotter    ", "Printer/Plotter         ",
    "Document (PDF, SVG, PNG)",
};
constexpr std::array<std::string_view, kDeviceTypeCount> kTypeLabel{
    "CGA, MCGA, EGA or VGA", "Hercules Mono",        "Hewlett Packard Plotter",
    "CalComp 104x Plotter",  "Bruning ZETA Plotter", "Printer/Plotter",
    "Document (PDF, SVG, PNG)",
};
constexpr std::array<std::string_view, 7> kPorts{"N/A ", "lpt1", "lpt2", "lpt3", "com1", "com2", "file"};
constexpr std::array<std::string_view, 6> kPaper{"N/A", "A4 ", "A3 ", "A2 ", "A1 ", "A0 "};
constexpr std::array<std::string_view, 6> kRollPaper{"N/A    ", "A4 Roll", "A3 Roll", "A2 Roll", "A1 Roll", "A0 Roll"};
}  // namespace

std::string_view device_type_name(int type) {
    return valid_device_type(type) ? kTypePadded[static_cast<std::size_t>(type)] : "Unknown device type     ";
}

std::string_view device_type_label(int type) {
    return valid_device_type(type) ? kTypeLabel[static_cast<std::size_t>(type)] : "Unknown device type";
}

std::string_view port_name(int port) {
    // Ports start at -1, hence the + 1: -1 reads "N/A " and 5 reads "file".
    return valid_port(port) ? kPorts[static_cast<std::size_t>(port + 1)] : "????";
}

std::string_view paper_name(int index) {
    return index >= 0 && index <= 5 ? kPaper[static_cast<std::size_t>(index)] : "???";
}

std::string_view roll_paper_name(int index) {
    return index >= 0 && index <= 5 ? kRollPaper[static_cast<std::size_t>(index)] : "???    ";
}

std::string_view paper_code_name(int code) {
    // 103 splits into roll and index 3, "A2 Roll"; plain 3 gives "A2 ".
    PaperCode p = split_paper_code(code);
    return p.roll ? roll_paper_name(p.index) : paper_name(p.index);
}

}  // namespace tb
