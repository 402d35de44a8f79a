#include "platform/video/presenter.hpp"

#include "common/exit_request.hpp"
#include "platform/video/png_presenter.hpp"
#include "platform/video/window_presenter.hpp"

namespace tb::video {

bool display_named(const EnvLookup& env) {
    const char* x = env("DISPLAY");
    const char* wayland = env("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<Presenter> open_presenter(const VideoSettings& settings, PresenterOptions options,
                                          const EnvLookup& env) {
    if (settings.screen == ScreenChoice::window) {
        std::string why;
        if (auto window = open_window_presenter(options.title, &why))
            return window;
        throw Error("cannot open the preview window: " + why);
    }
    if (settings.screen == ScreenChoice::automatic && display_named(env)) {
        if (auto window = open_window_presenter(options.title, nullptr))
            return window;
    }
    return std::make_unique<PngPresenter>(settings.screen_dir, options.keys, std::move(options.report));
}

}  // namespace tb::video
