/*
 * Builds a deferred presenter opener from the video settings and the console, and reads keys
 * through the presenter it yields.
 */
#include "devices/screen/screen_presenter.hpp"

#include <cstdio>

#include "platform/console.hpp"

namespace tb::screen {

Key ConsoleKeys::wait_key() { return console_.read_key(); }
std::optional<Key> ConsoleKeys::poll_key() { return console_.key_check(); }
void ConsoleKeys::discard_typeahead() { console_.discard_typeahead(); }

PresenterOpener presenter_from_settings(const video::VideoSettings& settings, Console& console) {
    // The settings are copied into the opener, but the console is held by reference, here and
    // again in the report callback, so it must outlive every use of both.
    return [settings, &console](video::KeySource& keys) {
        video::PresenterOptions options;
        options.keys = &keys;
        options.terminal_in = console.input_fd();
        options.terminal_out = console.output_fd();
        options.report = [&console](const std::string& line) { console.write(line); };
        options.notice = [](const std::string& line) {
            std::fputs(("tb-plot: " + line).c_str(), stderr);
            std::fflush(stderr);
        };
        return video::open_presenter(settings, std::move(options));
    };
}

Key wait_for_key(video::Presenter& presenter) {
    presenter.discard_typeahead();
    return presenter.wait_key();
}

std::optional<Key> poll_presenter_key(video::Presenter* presenter) {
    // The null test has to come first, because kind() is called through the pointer.
    if (!presenter || presenter->kind() == video::ScreenChoice::png) return std::nullopt;
    return presenter->poll_key();
}

}  // namespace tb::screen
