// Shows a framebuffer to the user and brings back keys and the mouse, so that
// a screen driver does not care how its picture reaches the user:
//   window  an SDL2 window, integer-scaled to the shape of the adapter's
//           display, with its own keyboard (PC scan codes) and mouse;
//   png     each wait for a key writes the picture as screen-NNN.png (NNN
//           from 001) and reports the file name; keys come from a KeySource
//           (Enter when there is none); no mouse;
//   sixel, kitty  the picture drawn inside the user's terminal
//           (terminal_picture_presenter.hpp); keys from the KeySource.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/key.hpp"
#include "platform/video/framebuffer.hpp"
#include "platform/video/key_source.hpp"
#include "platform/video/mouse.hpp"
#include "platform/video/video_settings.hpp"

namespace tb::video {

class Presenter {
public:
    virtual ~Presenter() = default;

    // window, png, sixel or kitty.
    virtual ScreenChoice kind() const = 0;

    // Makes fb the picture shown and shows it as it stands. The presenter
    // keeps a reference: fb must live until another one is presented or the
    // presenter goes. Drawing into fb later shows at the next wait, poll,
    // pause or mouse read.
    virtual void present(const Framebuffer& fb) = 0;

    // A page (or a prompt on it) is waited on: shows the picture as it stands
    // and waits for a key. After the window has been closed: Escape.
    virtual Key wait_key() = 0;
    // A key if one is waiting, taken out; never blocks.
    virtual std::optional<Key> poll_key() = 0;
    virtual void discard_typeahead() = 0;

    // Keeps the picture up for a while (a timed message). A window stays
    // responsive and keeps the keys typed meanwhile; png does not wait.
    virtual void pause(std::chrono::milliseconds time) = 0;

    virtual Mouse& mouse() = 0;
};

struct PresenterOptions {
    std::string title = "TB-PLOT";
    KeySource* keys = nullptr;  // png, sixel, kitty; stays owned by the caller
    // The terminal the keys come from and pictures may be drawn in (the
    // console's descriptors); -1: none.
    int terminal_in = -1;
    int terminal_out = -1;
    // Receives a line (ending in "\n") naming each picture written; by default
    // it goes to standard output.
    std::function<void(const std::string&)> report;
    // Receives the line (ending in "\n") that says why automatic gives png
    // when a window was tried; by default it goes to standard error.
    std::function<void(const std::string&)> notice;
};

// True when DISPLAY or WAYLAND_DISPLAY is set.
bool display_named(const EnvLookup& env = [](const char* name) { return std::getenv(name); });

// The presenter TB_SCREEN asks for; automatic gives a window when a display
// (or SDL_VIDEODRIVER) is named and a window would reach the user, else
// pictures in the terminal when it is one and answers that it shows sixel or
// kitty pictures (TERM=dumb is never asked), else png, with a notice saying
// why when a window was tried. A display that does not answer is given up
// after the settings' display_wait. Throws tb::Error when a window
// was asked for and cannot be opened.
std::unique_ptr<Presenter> open_presenter(const VideoSettings& settings, PresenterOptions options = {},
                                          const EnvLookup& env = [](const char* name) {
                                              return std::getenv(name);
                                          });

}  // namespace tb::video
