// The presenter with an SDL2 window. The window opens at the first picture,
// as large as a whole multiple of the picture's width allows on the desktop,
// with the 4:3 shape of the adapter's display (so EGA's 640 x 350 is
// stretched upright); its keys become PC keys and its mouse a mouse driver
// in the picture's pixel coordinates. Closing the window counts as Escape.
#pragma once
#include <memory>
#include <string>

#include "platform/video/presenter.hpp"

namespace tb::video {

// Starts SDL's video and gives a window presenter; nothing, with the reason
// in *error, when video does not start, when the display does not answer
// within WAIT, or when SDL's driver shows nothing (dummy, offscreen).
std::unique_ptr<Presenter> open_window_presenter(const std::string& title, std::chrono::milliseconds wait,
                                                 std::string* error);

// Where the picture goes in a window: the largest rectangle of the display's
// shape that fits, centred.
struct PictureRect {
    int x, y, w, h;
};
PictureRect fit_picture(int window_w, int window_h, int aspect_w, int aspect_h);

// The first window's size for a mode: the largest whole multiple of the
// picture's width (at least 1) whose 4:3 rectangle fits 90 % of the desktop.
PictureRect initial_window_size(const ModeInfo& mode, int desktop_w, int desktop_h);

}  // namespace tb::video
