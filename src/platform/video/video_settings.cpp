/*
 * Turns environment text into a VideoSettings, and maps adapters to kind numbers and kinds to
 * graphics modes. read_video_settings() gets each value through the caller's lookup, checks it,
 * and only then replaces the default, so an unset or empty variable changes nothing. The first bad
 * value throws, and the variables after it are not looked at. adapter_kind() and
 * mode_for_adapter_kind() can be chained to lead from an Adapter to its Mode.
 */
#include "platform/video/video_settings.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/exit_request.hpp"

namespace tb::video {

namespace {

// Lowers only a, and only A to Z, so b must already be lower case: ("VGA", "vga") matches, ("vga",
// "VGA") does not.
bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i])
            return false;
    }
    return true;
}

// Names stay in lower case for same_word(). A new name also belongs in the error text of
// read_video_settings(), which lists them by hand.
constexpr std::array<std::pair<std::string_view, Adapter>, 6> kAdapters{{
    {"vga", Adapter::vga},
    {"ega", Adapter::ega},
    {"cga", Adapter::cga},
    {"mcga", Adapter::mcga},
    {"mono", Adapter::mono},
    {"none", Adapter::none},
}};

constexpr std::array<std::pair<std::string_view, ScreenChoice>, 5> kScreens{{
    {"window", ScreenChoice::window},
    {"sixel", ScreenChoice::sixel},
    {"kitty", ScreenChoice::kitty},
    {"png", ScreenChoice::png},
    {"auto", ScreenChoice::automatic},
}};

}  // namespace

int adapter_kind(Adapter adapter) {
    switch (adapter) {
    case Adapter::vga:
        return 5;
    case Adapter::ega:
        return 4;
    case Adapter::cga:
        return 1;
    case Adapter::mcga:
        return 3;
    case Adapter::mono:
        return 2;
    case Adapter::none:
        return 0;
    }
    // Reached only by a value outside the enumerators; it counts as no adapter.
    return 0;
}

std::optional<Mode> mode_for_adapter_kind(int kind) {
    switch (kind) {
    case 1:
        return Mode::cga_320x200;
    // Both kinds share one mode, so Adapter::mono (2) and Adapter::mcga (3) lead to the same
    // picture size.
    case 2:
    case 3:
        return Mode::mono_640x480;
    case 4:
        return Mode::ega_640x350;
    case 5:
        return Mode::vga_640x480;
    default:
        return std::nullopt;
    }
}

std::optional<Adapter> parse_adapter(std::string_view text) {
    for (const auto& [name, adapter] : kAdapters) {
        if (same_word(text, name))
            return adapter;
    }
    return std::nullopt;
}

std::optional<ScreenChoice> parse_screen_choice(std::string_view text) {
    for (const auto& [name, choice] : kScreens) {
        if (same_word(text, name))
            return choice;
    }
    return std::nullopt;
}

VideoSettings read_video_settings(const EnvLookup& env) {
    VideoSettings settings;
    if (const char* v = env("TB_ADAPTER"); v && *v) {
        const auto adapter = parse_adapter(v);
        if (!adapter)
            throw Error("TB_ADAPTER=" + std::string(v) + ": expected vga, ega, cga, mcga, mono or none");
        settings.adapter = *adapter;
    }
    if (const char* v = env("TB_SCREEN"); v && *v) {
        const auto choice = parse_screen_choice(v);
        if (!choice)
            throw Error("TB_SCREEN=" + std::string(v) + ": expected window, sixel, kitty, png or auto");
        settings.screen = *choice;
    }
    if (const char* v = env("TB_SCREEN_DIR"); v && *v)
        settings.screen_dir = v;
    if (const char* v = env("TB_SCREEN_HELP"); v && *v) {
        if (!same_word(v, "on") && !same_word(v, "off"))
            throw Error("TB_SCREEN_HELP=" + std::string(v) + ": expected on or off");
        settings.help_in_pictures = same_word(v, "on");
    }
    if (const char* v = env("TB_SCREEN_ASPECT"); v && *v) {
        if (!same_word(v, "grid") && !same_word(v, "display"))
            throw Error("TB_SCREEN_ASPECT=" + std::string(v) + ": expected grid or display");
        settings.picture_shape = same_word(v, "display") ? PictureShape::display : PictureShape::grid;
    }
    if (const char* v = env("TB_SCREEN_WAIT"); v && *v) {
        constexpr long kLongestWait = 600000;  // ten minutes
        char* end = nullptr;
        // strtol leaves errno alone on success, so an older error would otherwise make a good
        // number look bad.
        errno = 0;
        const long ms = std::strtol(v, &end, 10);
        // errno catches numbers too large for long, *end catches trailing text such as "500ms" as
        // well as input without digits, and the range check refuses 0 and negative waits.
        if (errno != 0 || *end != '\0' || ms < 1 || ms > kLongestWait)
            throw Error("TB_SCREEN_WAIT=" + std::string(v) + ": expected milliseconds from 1 to 600000");
        settings.display_wait = std::chrono::milliseconds(ms);
    }
    return settings;
}

}  // namespace tb::video
