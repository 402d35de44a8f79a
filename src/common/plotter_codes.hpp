// Device types, ports and paper codes of the plotter table, with the names
// that device lists show.
#pragma once
#include <cstdint>
#include <string_view>

namespace tb {

enum class DeviceType : int16_t { Screen = 0, Hercules = 1, Hpgl = 2, CalComp = 3, Zeta = 4, Raster = 5, Document = 6 };
constexpr int kDeviceTypeCount = 7;
constexpr bool valid_device_type(int v) { return v >= 0 && v < kDeviceTypeCount; }

// Port indexes: -1 none, 0..2 lpt1..3, 3..4 com1..2, 5 file.
enum class Port : int16_t { None = -1, Lpt1 = 0, Lpt2 = 1, Lpt3 = 2, Com1 = 3, Com2 = 4, File = 5 };
constexpr bool valid_port(int v) { return v >= -1 && v <= 5; }
constexpr bool is_parallel_port(int v) { return v >= 0 && v <= 2; }
constexpr bool is_serial_port(int v) { return v == 3 || v == 4; }

// "CGA, MCGA, EGA or VGA" .. "Document (PDF, SVG, PNG)", padded with blanks to 24
// characters; an unknown type gives 24 blanks' worth of "?".
std::string_view device_type_name(int type);
// "CGA, MCGA, EGA or VGA" .. without padding.
std::string_view device_type_label(int type);
// "N/A ", "lpt1" .. "file".
std::string_view port_name(int port);

// A paper code splits into a roll flag and a paper size index (1 A4 .. 5 A0).
struct PaperCode {
    int16_t roll;   // 1 = roll feed
    int16_t index;  // 0 = none, 1..5 = A4..A0
};
constexpr PaperCode split_paper_code(int code) {
    return code > 100 ? PaperCode{1, static_cast<int16_t>(code - 100)} : PaperCode{0, static_cast<int16_t>(code)};
}
constexpr int join_paper_code(PaperCode p) { return p.roll ? p.index + 100 : p.index; }

// "N/A", "A4 " .. "A0 " for cut sheets; "N/A    ", "A4 Roll" .. "A0 Roll" for roll feed.
std::string_view paper_name(int index);
std::string_view roll_paper_name(int index);
// The name for a whole paper code, in the form its roll flag asks for.
std::string_view paper_code_name(int code);

}  // namespace tb
