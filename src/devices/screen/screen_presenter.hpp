// How the screen drivers reach the user: the presenter TB_SCREEN asks for
// (a window, pictures in the console's terminal, or PNG pictures whose names
// are reported on the console), with the console's keys for a presenter that
// has no keyboard of its own.
#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "platform/video/key_source.hpp"
#include "platform/video/presenter.hpp"
#include "platform/video/video_settings.hpp"

namespace tb {
class Console;
}

namespace tb::screen {

// The console's keys: in png mode a script piped to the program steps
// through the pages, zooms and aborts.
class ConsoleKeys final : public video::KeySource {
public:
    explicit ConsoleKeys(Console& console) : console_(console) {}
    Key wait_key() override;
    std::optional<Key> poll_key() override;
    void discard_typeahead() override;

private:
    Console& console_;
};

// Opens the presenter when the graphics mode is set; keys is the console's.
using PresenterOpener = std::function<std::unique_ptr<video::Presenter>(video::KeySource& keys)>;

PresenterOpener presenter_from_settings(const video::VideoSettings& settings, Console& console);

// The key a screen driver waits for: type-ahead dropped first.
Key wait_for_key(video::Presenter& presenter);

// The keyboard check between records: the keys of a window or of the
// terminal a picture is drawn in; none in png mode, whose keys are the
// script for the page ends.
std::optional<Key> poll_presenter_key(video::Presenter* presenter);

}  // namespace tb::screen
