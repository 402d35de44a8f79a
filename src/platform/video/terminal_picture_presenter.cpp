/*
 * Turns the framebuffer it was last handed into terminal bytes, and sends them only when something
 * on the screen would change. open_terminal_presenter settles the protocol and collects the
 * probe's sizes, present notes the framebuffer and takes the screen, and the drawing waits until
 * wait_key or pause calls show. show compares the picture at scale 1 and its place with those last
 * sent, so emptying on_screen_ is how the other methods force a full redraw. begin and end bracket
 * all output and keep the registration with platform/terminal in step with active_.
 */
#include "platform/video/terminal_picture_presenter.hpp"

#include <algorithm>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "common/write_all.hpp"
#include "platform/terminal.hpp"
#include "platform/video/png_file.hpp"
#include "platform/video/terminal_picture.hpp"

namespace tb::video {

namespace {

// The alternate screen, cleared, without a cursor.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[2J";
// ESC \ first ends a picture a signal cut short.
constexpr std::string_view kLeave = "\x1b\\\x1b[2J\x1b[H\x1b[?25h\x1b[?1049l";
// Deletes every picture of the kitty protocol on the screen.
constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

// While drawing goes on the terminal is looked at for keys at most this often.
constexpr std::chrono::milliseconds kPollInterval{20};
// While a key is waited for, how often a resize is looked for.
constexpr int kWaitStepMs = 50;

// A window of zero columns or rows counts as failure, so callers may divide by both after true.
// The pixel sizes may still be 0 then.
bool window_size(int fd, TerminalGeometry& g) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
    g = {ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
    return true;
}

}  // namespace

// For example, 640 x 350 in 80 x 25 cells and 1280 x 800 pixels: cells are 16 x 32, 768 rows of
// pixels are usable, and the scale is min(1280/640, 768/350) = 2. That covers 80 x 22 cells, so
// col is 0 and row is (25 - 1 - 22) / 2 = 1. With a limit of 1000 x 1000 the scale drops to
// 1000/640 = 1, and the place becomes col 20, row 6.
PicturePlace place_picture(int picture_w, int picture_h, const TerminalGeometry& t, PictureLimit limit) {
    if (t.cols <= 0 || t.rows <= 0 || t.width_px <= 0 || t.height_px <= 0 || picture_w <= 0 || picture_h <= 0)
        return {};
    // At least 1, since a window reporting fewer pixels than cells would otherwise give a zero
    // divisor below.
    const int cell_w = std::max(1, t.width_px / t.cols);
    const int cell_h = std::max(1, t.height_px / t.rows);
    const int usable_h = t.height_px - cell_h;
    PicturePlace p;
    int fits = std::min(t.width_px / picture_w, usable_h / picture_h);
    if (limit.width > 0 && limit.height > 0)
        fits = std::min({fits, limit.width / picture_w, limit.height / picture_h});
    // A picture larger than the window or the limit makes fits 0; it is still drawn at scale 1,
    // and the clamps below keep its corner at 0 or more.
    p.scale = std::max(1, fits);
    // Rounded up: a cell covered only in part is still taken.
    const int cols = (picture_w * p.scale + cell_w - 1) / cell_w;
    const int rows = (picture_h * p.scale + cell_h - 1) / cell_h;
    p.col = std::max(0, (t.cols - cols) / 2);
    p.row = std::max(0, (t.rows - 1 - rows) / 2);
    return p;
}

TerminalPicturePresenter::TerminalPicturePresenter(ScreenChoice protocol, TerminalLink link, KeySource* keys,
                                                   PictureShape shape, const TerminalAnswers& probed)
    : protocol_(protocol), link_(link), keys_(keys), shape_(shape), cell_w_(probed.cell_w), cell_h_(probed.cell_h) {
    // For kitty limit_ stays 0 x 0, which place_picture reads as no limit.
    if (protocol_ == ScreenChoice::sixel)
        limit_ = probed.sixel_max_w > 0 ? PictureLimit{probed.sixel_max_w, probed.sixel_max_h} : kSixelLimit;
    TerminalGeometry g;
    // Without a probed cell size, one is derived from the probed window, as 1280 pixels over 80
    // columns give 16. Keeping the cell rather than the window lets geometry follow later resizes.
    if ((cell_w_ <= 0 || cell_h_ <= 0) && probed.width_px > 0 && probed.height_px > 0 && window_size(link_.out_fd, g)) {
        cell_w_ = probed.width_px / g.cols;
        cell_h_ = probed.height_px / g.rows;
    }
}

TerminalPicturePresenter::~TerminalPicturePresenter() { end(); }

std::string TerminalPicturePresenter::leave_bytes() const {
    std::string out;
    // Goes out before kLeave, while the alternate screen is still up. Only this part is wrapped
    // for tmux; kLeave is meant for tmux's own screen.
    if (protocol_ == ScreenChoice::kitty)
        out += for_terminal(kKittyDeleteAll, link_.tmux);
    return out + std::string(kLeave);
}

// Called for every presented picture, but acts only on the first until end. The screen has just
// been cleared, so nothing counts as shown.
void TerminalPicturePresenter::begin() {
    if (active_) return;
    write_all(link_.out_fd, kEnter);
    terminal::register_screen(link_.out_fd, leave_bytes(), kEnter);
    active_ = true;
    on_screen_.reset();
}

// Does nothing unless begin ran, so a presenter that never drew writes nothing to the terminal.
void TerminalPicturePresenter::end() {
    if (!active_) return;
    write_all(link_.out_fd, leave_bytes());
    terminal::unregister_screen();
    active_ = false;
}

// Asked afresh each time, so a resize is seen. If neither the system nor the probe knows pixels,
// they stay 0 and place_picture falls back to the top left.
TerminalGeometry TerminalPicturePresenter::geometry() const {
    TerminalGeometry g;
    if (!window_size(link_.out_fd, g)) return {};
    if (g.width_px <= 0 || g.height_px <= 0) {
        g.width_px = g.cols * cell_w_;
        g.height_px = g.rows * cell_h_;
    }
    return g;
}

// Keeps a pointer, not a copy: fb must outlive its use here, and whatever is drawn into it later
// appears at the next show.
void TerminalPicturePresenter::present(const Framebuffer& fb) {
    shown_ = &fb;
    begin();
}

void TerminalPicturePresenter::show() {
    if (!shown_ || !active_) return;
    if (terminal::take_resumed()) on_screen_.reset();  // the screen came back empty
    IndexedImage picture = terminal_picture(*shown_, shape_, 1);
    const TerminalGeometry terminal = geometry();
    const PicturePlace place = place_picture(picture.width, picture.height, terminal, limit_);
    // Recorded even when nothing is sent. Otherwise a resize that leaves the place unchanged would
    // make wait_key call show at every step.
    on_screen_geometry_ = terminal;
    if (on_screen_ && place == on_screen_place_ && *on_screen_ == picture) return;

    std::string bytes;
    if (!on_screen_ || !(place == on_screen_place_)) bytes += "\x1b[2J";  // the old picture may stick out
    // Cursor positions count from 1, so row 1, col 0 is sent as "2;1".
    bytes += "\x1b[" + std::to_string(place.row + 1) + ";" + std::to_string(place.col + 1) + "H";
    // picture itself must stay at scale 1, as it becomes on_screen_ for the next comparison.
    const IndexedImage scaled = place.scale == 1 ? IndexedImage{} : terminal_picture(*shown_, shape_, place.scale);
    const IndexedImage& sent = place.scale == 1 ? picture : scaled;
    std::string graphics;
    if (protocol_ == ScreenChoice::kitty)
        graphics = kitty_delete() + kitty_transmit(encode_png(sent, "the picture"));
    else
        graphics = encode_sixel(sent);
    bytes += for_terminal(graphics, link_.tmux);
    write_all(link_.out_fd, bytes);
    // Only after sending, because at scale 1 sent refers to picture itself.
    on_screen_ = std::move(picture);
    on_screen_place_ = place;
}

Key TerminalPicturePresenter::wait_key() {
    show();
    if (!keys_) return kEnterKey;
    // Input that is not a terminal is read directly, without watching for resizes.
    if (::isatty(link_.in_fd) != 1) return keys_->wait_key();
    for (;;) {
        if (std::optional<Key> k = keys_->poll_key()) return *k;
        pollfd p{link_.in_fd, POLLIN, 0};
        // A timeout or an interrupted wait falls through to the redraw checks; a typed key ends
        // the wait early and is fetched at the top of the next turn.
        const int r = ::poll(&p, 1, kWaitStepMs);
        // A terminal that hung up: the key reader says what its end gives.
        if (r > 0 && !(p.revents & POLLIN)) return keys_->wait_key();
        // After a resize, or a stop that took the screen away: drawn anew.
        if (terminal::take_resumed()) on_screen_.reset();
        if (!on_screen_ || !(geometry() == on_screen_geometry_)) show();
    }
}

// Within kPollInterval of the last look the answer is no key, without asking; a waiting key is
// left for a later call. wait_key asks keys_ directly and is not held back by this.
std::optional<Key> TerminalPicturePresenter::poll_key() {
    if (!keys_) return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_poll_ < kPollInterval) return std::nullopt;
    last_poll_ = now;
    return keys_->poll_key();
}

void TerminalPicturePresenter::discard_typeahead() {
    if (keys_) keys_->discard_typeahead();
}

// A resize during the sleep is not followed until the next show.
void TerminalPicturePresenter::pause(std::chrono::milliseconds time) {
    show();
    std::this_thread::sleep_for(time);
}

std::unique_ptr<Presenter> open_terminal_presenter(ScreenChoice choice, const TerminalLink& given, KeySource* keys,
                                                   PictureShape shape, const EnvLookup& env) {
    TerminalLink link = given;
    // Whatever the caller put in link.tmux is replaced.
    link.tmux = inside_tmux(env);
    const bool can_ask = may_probe(link.in_fd, link.out_fd, env);
    if (choice == ScreenChoice::automatic && !can_ask) return nullptr;
    TerminalGeometry g;
    const bool pixels_known = window_size(link.out_fd, g) && g.width_px > 0 && g.height_px > 0;
    TerminalAnswers answers;
    // A protocol chosen by name is probed only for missing pixels. With sixel chosen and pixels
    // known, no limit is asked for and the constructor takes kSixelLimit.
    if (can_ask && (choice == ScreenChoice::automatic || !pixels_known))
        answers = probe_terminal(link.in_fd, link.out_fd, choice != ScreenChoice::kitty, !pixels_known, link.tmux);
    // kitty wins when the terminal answers to both.
    if (choice == ScreenChoice::automatic) {
        if (answers.kitty)
            choice = ScreenChoice::kitty;
        else if (answers.sixel)
            choice = ScreenChoice::sixel;
        else
            return nullptr;
    }
    return std::make_unique<TerminalPicturePresenter>(choice, link, keys, shape, answers);
}

}  // namespace tb::video
