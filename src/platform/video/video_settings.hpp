// The settings that choose the graphics adapter and how its screen is shown:
//   TB_ADAPTER    vga (default), ega, cga, mcga, mono, none
//   TB_SCREEN     window, sixel, kitty, png or auto (default)
//   TB_SCREEN_DIR directory for the png pictures (default: the current one)
//   TB_SCREEN_HELP on (default) or off: the help lines in png pictures
//   TB_SCREEN_ASPECT grid (default: the adapter's pixel grid) or display
//                 (png pictures at the 4:3 shape of the adapter's display)
//   TB_SCREEN_WAIT milliseconds a display has to answer before auto gives
//                 png pictures and window fails (default 3000)
#pragma once
#include <chrono>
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

// sixel and kitty: pictures drawn in the user's terminal.
enum class ScreenChoice : uint8_t { window, png, automatic, sixel, kitty };

// The shape of a png picture: the adapter's pixel grid as it stands, or the
// 4:3 shape of its display (rows repeated, so EGA's 640 x 350 becomes
// 640 x 480).
enum class PictureShape : uint8_t { grid, display };

// Case does not matter; nothing for a word that is none of the names.
std::optional<Adapter> parse_adapter(std::string_view text);
std::optional<ScreenChoice> parse_screen_choice(std::string_view text);

struct VideoSettings {
    Adapter adapter = Adapter::vga;
    ScreenChoice screen = ScreenChoice::automatic;
    std::filesystem::path screen_dir;  // empty: the current directory
    bool help_in_pictures = true;      // the preview's help lines in png pictures
    PictureShape picture_shape = PictureShape::grid;
    std::chrono::milliseconds display_wait{3000};  // for a display to answer
};

using EnvLookup = std::function<const char*(const char*)>;

// Reads the settings; an unset or empty one keeps its default. Throws
// tb::Error with a message for the user when a value is not one of the names.
VideoSettings read_video_settings(const EnvLookup& env = [](const char* name) { return std::getenv(name); });

}  // namespace tb::video
