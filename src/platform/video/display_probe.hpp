// Whether a window would reach the user: SDL's video started in a child
// process first, so that a display that never answers (a DISPLAY naming a
// server that accepts and then stays silent) cannot hang the program, and
// SDL's drivers that draw nowhere a user can see are told apart.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

namespace tb::video {

// "3 seconds", "0.2 seconds", "1 second": a wait as the messages give it.
std::string wait_text(std::chrono::milliseconds wait);

// True when SDL's video driver NAME shows nothing to a user ("dummy",
// "offscreen").
bool draws_nowhere(std::string_view name);

// Starts SDL's video in a child process and waits at most TIMEOUT for it.
// True when it started on a driver that shows something; otherwise false
// with the reason in *WHY.
bool display_answers(std::chrono::milliseconds timeout, std::string* why);

}  // namespace tb::video
