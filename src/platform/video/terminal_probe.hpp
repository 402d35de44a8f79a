// Asking the user's terminal what pictures it can show and how large it is.
//
// One round of questions, each answered (or not) in order: the kitty
// graphics query (a tiny image that is only checked, not kept), the largest
// sixel picture the terminal shows (XTSMGRAPHICS, CSI ? 2 ; 1 ; 0 S; xterm
// shows nothing of a larger one), the window's size in pixels (CSI 14 t)
// and the primary device attributes (DA1, CSI c),
// which every terminal answers and which therefore ends the round. A kitty
// answer that comes before DA1's means the kitty protocol; attribute 4 in
// DA1's answer means sixel. What does not come within kAnswerTime counts as
// not said. Inside tmux the graphics query and DA1 go through tmux's
// passthrough to the terminal outside, and so does a question for the size
// of a character cell (CSI 16 t), which holds for tmux's pane too.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "platform/video/video_settings.hpp"

namespace tb::video {

inline constexpr std::chrono::milliseconds kAnswerTime{300};

// What the terminal said.
struct TerminalAnswers {
    bool attributes = false;  // DA1 answered
    bool sixel = false;       // DA1 lists attribute 4
    bool kitty = false;       // the kitty query was answered OK before DA1
    int width_px = 0;         // the window's text area in pixels; 0 unknown
    int height_px = 0;
    int cell_w = 0;           // a character cell in pixels; 0 unknown
    int cell_h = 0;
    int sixel_max_w = 0;      // the largest sixel picture; 0 unknown
    int sixel_max_h = 0;
};

// The answers in BYTES, as far as DA1's answer; other bytes (keys typed
// meanwhile) are passed over.
TerminalAnswers parse_answers(std::string_view bytes);

// The questions: the kitty query and the sixel limit when GRAPHICS, the size
// when SIZE, DA1.
std::string terminal_questions(bool graphics, bool size, bool tmux);

// True when a picture may be asked about on IN and OUT: both are terminals
// and TERM names one that is not dumb.
bool may_probe(int in_fd, int out_fd, const EnvLookup& env);

// True when running inside tmux (TMUX set).
bool inside_tmux(const EnvLookup& env);

// Asks and waits at most TIMEOUT for DA1's answer. Echo and line editing are
// off while it waits (and put back after, if they were on).
TerminalAnswers probe_terminal(int in_fd, int out_fd, bool graphics, bool size, bool tmux,
                               std::chrono::milliseconds timeout = kAnswerTime);

}  // namespace tb::video
