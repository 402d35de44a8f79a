// The presenter that draws the pictures inside the user's terminal, with
// sixel or the kitty graphics protocol (see terminal_picture.hpp).
//
// The first picture switches the terminal to its alternate screen with the
// cursor hidden; each wait for a key, or pause, shows the picture as it
// stands, scaled by the largest whole factor that fits the terminal's window
// (its size in pixels from TIOCGWINSZ, else as the probe found it) and
// centred on it; a picture the same as the one on the screen is not sent
// again, and a new one takes the old one's place. Keys come from the
// console's KeySource (the terminal's own key sequences); there is no mouse.
// The terminal is given back (picture deleted, alternate screen left, cursor
// shown) when the presenter goes, and through platform/terminal at exit and
// on fatal signals; after a stop (Ctrl+Z) the picture is drawn anew.
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/video/presenter.hpp"
#include "platform/video/terminal_probe.hpp"

namespace tb::video {

// The terminal a presenter draws in: its input (for keys and the answers
// to questions) and its output. TMUX: the sequences go through tmux's
// passthrough.
struct TerminalLink {
    int in_fd = -1;
    int out_fd = -1;
    bool tmux = false;
};

// The terminal's window: cells, and pixels (0 when unknown).
struct TerminalGeometry {
    int cols = 0, rows = 0;
    int width_px = 0, height_px = 0;
    friend bool operator==(const TerminalGeometry&, const TerminalGeometry&) = default;
};

// The largest picture a terminal shows (0: no limit). A sixel terminal that
// does not say is taken to show kSixelLimit, xterm's own limit, since xterm
// draws nothing at all of a larger picture.
struct PictureLimit {
    int width = 0, height = 0;
};
inline constexpr PictureLimit kSixelLimit{1000, 1000};

// Where a picture goes: its whole scale factor and its top left cell
// (0-based). The last row stays free, so that the cursor after a picture
// never makes the terminal scroll. The scale keeps within LIMIT as far as
// scale 1 does. Unknown pixels: scale 1 at the top left.
struct PicturePlace {
    int scale = 1;
    int col = 0, row = 0;
    friend bool operator==(const PicturePlace&, const PicturePlace&) = default;
};
PicturePlace place_picture(int picture_w, int picture_h, const TerminalGeometry& terminal,
                           PictureLimit limit = {});

class TerminalPicturePresenter final : public Presenter {
public:
    // PROTOCOL: ScreenChoice::sixel or ScreenChoice::kitty. PROBED: what a
    // probe found of the terminal's size, used while TIOCGWINSZ gives no
    // pixels, and of its largest sixel picture. keys may be null: every wait
    // then gives Enter.
    TerminalPicturePresenter(ScreenChoice protocol, TerminalLink link, KeySource* keys, PictureShape shape,
                             const TerminalAnswers& probed = {});
    ~TerminalPicturePresenter() override;
    TerminalPicturePresenter(const TerminalPicturePresenter&) = delete;
    TerminalPicturePresenter& operator=(const TerminalPicturePresenter&) = delete;

    ScreenChoice kind() const override { return protocol_; }
    void present(const Framebuffer& fb) override;
    Key wait_key() override;
    std::optional<Key> poll_key() override;
    void discard_typeahead() override;
    void pause(std::chrono::milliseconds time) override;
    Mouse& mouse() override { return mouse_; }

    // The bytes that give the terminal back.
    std::string leave_bytes() const;

private:
    void begin();
    void end();
    void show();
    TerminalGeometry geometry() const;

    ScreenChoice protocol_;
    TerminalLink link_;
    KeySource* keys_;
    PictureShape shape_;
    int cell_w_ = 0, cell_h_ = 0;  // from the probe: pixels of a cell
    PictureLimit limit_;
    const Framebuffer* shown_ = nullptr;
    bool active_ = false;
    std::optional<IndexedImage> on_screen_;  // at scale 1
    PicturePlace on_screen_place_{};
    TerminalGeometry on_screen_geometry_{};
    std::chrono::steady_clock::time_point last_poll_{};
    NoMouse mouse_;
};

// Asks the terminal of LINK what it can show (when CHOICE is automatic) and
// how large it is (when TIOCGWINSZ gives no pixels), and gives the
// presenter: sixel or kitty as CHOICE says or the terminal answered; nothing
// when automatic and the terminal shows neither or may not be asked
// (may_probe). Whether tmux is in between comes from TMUX in ENV.
std::unique_ptr<Presenter> open_terminal_presenter(ScreenChoice choice, const TerminalLink& link, KeySource* keys,
                                                   PictureShape shape, const EnvLookup& env);

}  // namespace tb::video
