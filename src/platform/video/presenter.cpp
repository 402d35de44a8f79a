#include "platform/video/presenter.hpp"

#include <cstdio>

#include "common/exit_request.hpp"
#include "platform/video/png_presenter.hpp"
#include "platform/video/window_presenter.hpp"

namespace tb::video {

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
        if (v && *v)
            out += (out.empty() ? " on " : " ") + std::string(name) + "=" + v;
    }
    return out;
}

}  // namespace

std::unique_ptr<Presenter> open_presenter(const VideoSettings& settings, PresenterOptions options,
                                          const EnvLookup& env) {
    if (settings.screen == ScreenChoice::window) {
        std::string why;
        if (auto window = open_window_presenter(options.title, settings.display_wait, &why))
            return window;
        throw Error("cannot open the preview window" + where_shown(env) + ": " + why);
    }
    const std::string where = where_shown(env);
    if (settings.screen == ScreenChoice::automatic && !where.empty()) {
        std::string why;
        if (auto window = open_window_presenter(options.title, settings.display_wait, &why))
            return window;
        const std::string line =
            "TB_SCREEN=auto: no window" + where + " (" + why + "); the screen is written as png pictures\n";
        if (options.notice) {
            options.notice(line);
        } else {
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
        }
    }
    return std::make_unique<PngPresenter>(settings.screen_dir, options.keys, std::move(options.report),
                                          settings.picture_shape);
}

}  // namespace tb::video
