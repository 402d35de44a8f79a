// The settings that choose the graphics adapter and how its screen is shown:
//   TB_ADAPTER    vga (default), ega, cga, mcga, mono, none
//   TB_SCREEN     window, png or auto (default)
//   TB_SCREEN_DIR directory for the png pictures (default: the current one)
#pragma once
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/video/video_mode.hpp"

namespace tb::video {

enum class Adapter : uint8_t {
    vga,   // VGA, colour display
    ega,
    cga,
    mcga,  // MCGA, colour display
    mono,  // VGA or MCGA on a monochrome display
    none,
};

// The adapter kind the screen preview's detection gives for each adapter:
// 0 none, 1 CGA, 2 VGA/MCGA monochrome, 3 MCGA colour, 4 EGA, 5 VGA.
int adapter_kind(Adapter adapter);

// The graphics mode of an adapter kind; nothing for kind 0 (or an unknown kind).
std::optional<Mode> mode_for_adapter_kind(int kind);

enum class ScreenChoice : uint8_t { window, png, automatic };

// Case does not matter; nothing for a word that is none of the names.
std::optional<Adapter> parse_adapter(std::string_view text);
std::optional<ScreenChoice> parse_screen_choice(std::string_view text);

struct VideoSettings {
    Adapter adapter = Adapter::vga;
    ScreenChoice screen = ScreenChoice::automatic;
    std::filesystem::path screen_dir;  // empty: the current directory
};

using EnvLookup = std::function<const char*(const char*)>;

// Reads the three settings; an unset or empty one keeps its default. Throws
// tb::Error with a message for the user when a value is not one of the names.
VideoSettings read_video_settings(const EnvLookup& env = [](const char* name) { return std::getenv(name); });

}  // namespace tb::video
