/*
 * Looks up the fixed values of an adapter kind in one switch; the monochrome display and colour
 * MCGA share a row, and a kind without a row gives an empty result, which callers must check.
 */
#include "devices/screen/screen_adapter.hpp"

namespace tb::screen {

std::optional<AdapterInfo> adapter_info(int kind) {
    using video::Mode;
    switch (kind) {
        case kCga: return AdapterInfo{Mode::cga_320x200, 319, 199, 254, 169, false, false, true, 15};
        case kMonoDisplay:
        case kMcgaColour: return AdapterInfo{Mode::mono_640x480, 639, 479, 210, 157, false, false, false, 25};
        case kEga: return AdapterInfo{Mode::ega_640x350, 639, 349, 254, 169, true, true, true, 25};
        case kVga: return AdapterInfo{Mode::vga_640x480, 639, 479, 210, 157, true, true, true, 25};
        default: return std::nullopt;
    }
}

}  // namespace tb::screen
