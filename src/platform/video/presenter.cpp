/*
 * Chooses how the user gets to see the screen and builds the matching presenter. A window, sixel
 * or kitty asked for by name is tried alone, while automatic goes from window to terminal to PNG
 * files. The reason a window failed is kept until the outcome is known, so that one notice can
 * tell both.
 */
#include "platform/video/presenter.hpp"

#include <cstdio>

#include "common/exit_request.hpp"
#include "platform/video/png_presenter.hpp"
#include "platform/video/terminal_picture_presenter.hpp"
#include "platform/video/window_presenter.hpp"

namespace tb::video {

// A variable that is set but empty counts as not set.
bool display_named(const EnvLookup& env) {
    const char* x = env("DISPLAY");
    const char* wayland = env("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

namespace {

// The settings that say where a window would go, as " on NAME=VALUE ...";
// empty when none is set.
std::string where_shown(const EnvLookup& env) {
    std::string out;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = env(name);
        // The first setting found brings the " on " and later ones a space, as in " on DISPLAY=:0
        // SDL_VIDEODRIVER=x11".
        if (v && *v)
            out += (out.empty() ? " on " : " ") + std::string(name) + "=" + v;
    }
    return out;
}

}  // namespace

std::unique_ptr<Presenter> open_presenter(const VideoSettings& settings, PresenterOptions options,
                                          const EnvLookup& env) {
    // A window asked for by name has no fallback: failing to open it is an error.
    if (settings.screen == ScreenChoice::window) {
        std::string why;
        if (auto window = open_window_presenter(options.title, settings.display_wait, &why))
            return window;
        throw Error("cannot open the preview window" + where_shown(env) + ": " + why);
    }
    const TerminalLink terminal{options.terminal_in, options.terminal_out};
    if (settings.screen == ScreenChoice::sixel || settings.screen == ScreenChoice::kitty)
        return open_terminal_presenter(settings.screen, terminal, options.keys, settings.picture_shape, env);
    const std::string where = where_shown(env);
    std::string no_window;
    // Without any of the three settings no window is tried, and so no notice is given later.
    if (settings.screen == ScreenChoice::automatic && !where.empty()) {
        std::string why;
        if (auto window = open_window_presenter(options.title, settings.display_wait, &why))
            return window;
        // Only the first half of the notice; the second half depends on what the terminal answers
        // below.
        no_window = "TB_SCREEN=auto: no window" + where + " (" + why + "); ";
    }
    std::unique_ptr<Presenter> chosen;
    if (settings.screen == ScreenChoice::automatic)
        chosen = open_terminal_presenter(ScreenChoice::automatic, terminal, options.keys, settings.picture_shape, env);
    if (!no_window.empty()) {
        const std::string line =
            no_window + (!chosen                                 ? "the screen is written as png pictures\n"
                         : chosen->kind() == ScreenChoice::sixel ? "the screen is shown in the terminal (sixel)\n"
                                                                 : "the screen is shown in the terminal (kitty)\n");
        if (options.notice) {
            options.notice(line);
        } else {
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
        }
    }
    // Still null when png was asked for, or when automatic found no terminal that can show
    // pictures.
    if (chosen)
        return chosen;
    return std::make_unique<PngPresenter>(settings.screen_dir, options.keys, std::move(options.report),
                                          settings.picture_shape);
}

}  // namespace tb::video
