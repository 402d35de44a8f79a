/*
 * Draws the plot into the framebuffer of the chosen adapter, which a presenter shows, and talks
 * with the user at each page end. open_device has to run first, since it builds the graphics, the
 * overlay and the presenter that the other methods use; until then drawing leaves no pixels.
 * end_page waits for keys until one settles what comes next and passes the choice on through
 * ctx_.request. Zooming is a part of that wait: it picks two corners, by mouse or by keys, with
 * figures drawn over the finished picture in the same framebuffer.
 */
#include "devices/screen/screen_driver.hpp"

#include <algorithm>
#include <utility>

#include "common/exit_request.hpp"
#include "devices/screen/screen_messages.hpp"
#include "platform/console.hpp"
#include "platform/video/text_font.hpp"

namespace tb::screen {

ScreenSetup screen_setup_from_environment(Console& console) {
    const video::VideoSettings settings = video::read_video_settings();
    ScreenSetup setup;
    setup.adapter_kind = video::adapter_kind(settings.adapter);
    setup.open_presenter = presenter_from_settings(settings, console);
    setup.help_in_pictures = settings.help_in_pictures;
    return setup;
}

ScreenDriver::ScreenDriver(DeviceContext ctx, std::optional<ScreenSetup> setup)
    : DeviceDriver(ctx), setup_(std::move(setup)) {}

ScreenDriver::~ScreenDriver() = default;

void ScreenDriver::open_device() {
    // A setup given to the constructor wins; one read from the environment is kept, so opening
    // again does not read it anew.
    if (!setup_) setup_ = screen_setup_from_environment(ctx_.console);
    kind_ = setup_->adapter_kind;
    const std::optional<AdapterInfo> info = adapter_info(kind_);
    // A kind without a table row ends the run before any graphics exist. The key wait keeps the
    // message readable until the user has seen it.
    if (!info) {
        kind_ = kNoAdapter;
        Console& con = ctx_.console;
        con.clear_text_screen();
        con.write(text::kNoAdapter);
        con.write(text::kPlotAborted);
        con.write(text::kPressAnyKey);
        con.wait_key();
        throw ExitRequest{2};
    }
    info_ = *info;

    graphics_ = make_screen_graphics(kind_);
    // Only EGA and VGA have planar graphics, and they are also the kinds with text_overlay set. So
    // help_state_ >= 0 means overlay_ exists, and the overlay methods rely on their callers having
    // checked that.
    if (auto* planar = dynamic_cast<PlanarGraphics*>(graphics_.get()))
        overlay_ = std::make_unique<TextOverlay>(planar->planar());
    console_keys_ = std::make_unique<ConsoleKeys>(ctx_.console);
    if (setup_->open_presenter) presenter_ = setup_->open_presenter(*console_keys_);
    if (!presenter_) throw Error("the screen preview has no screen to show its pictures on");
    presenter_->present(graphics_->framebuffer());

    help_state_ = info_.text_overlay ? 1 : -1;
    // The last whole text row, counted from 0. If cells are 16 pixels high, 480 lines hold 30 rows
    // and this is 29; the upper help line goes one row above.
    help_row_ = (info_.last_y + 1) / video::kCellHeight - 1;
    cursor_step_ = 32;
    view_saved_ = false;
    cur_x_ = cur_y_ = 0;

    DeviceDescription& d = ctx_.desc;
    d.hatch_base_spacing = info_.hatch_base_spacing;
    d.solid_fill_spacing = 1;
    d.solid_default = info_.solid_default ? 1 : 0;
    d.orientation = 0;  // the preview never turns the plot

    // The whole page, fitted and centred, once, without windows.
    DeviceSettings& s = ctx_.settings;
    s.copies = 1;
    s.scale = 0.0;
    s.placement = 5;
    s.rotation = 0;
    s.window_mode = 0;

    mouse_present_ = presenter_->mouse().reset();
}

void ScreenDriver::set_scaling() {
    DeviceDescription& d = ctx_.desc;
    if (d.scaling_done == 1) return;
    const double w = info_.last_x, h = info_.last_y;
    const double sw = info_.screen_w_mm, sh = info_.screen_h_mm;
    // Maps tenths of a millimetre to pixels, leaving pixel 0 free on both axes. On VGA the width
    // is 2100 units and the factor 638 / 2100, so with the origin at 1 unit 0 falls on pixel 1 and
    // unit 2100 on pixel 639.
    d.M11 = (w - 1) / (10 * sw);
    d.M12 = 0;
    d.M21 = 0;
    d.M22 = (h - 1) / (10 * sh);
    d.origin_x = 1;
    d.origin_y = 1;
    d.plot_width = 10 * sw;
    d.plot_height = 10 * sh;
    d.limit_x0 = 1;
    d.limit_y0 = 1;
    d.limit_x1 = info_.last_x;
    d.limit_y1 = info_.last_y;
    d.scaling_done = 1;
}

void ScreenDriver::move_to(int32_t x, int32_t y) {
    cur_x_ = x;
    cur_y_ = y;
}

void ScreenDriver::draw_to(int32_t x, int32_t y) {
    if (graphics_) draw_line(*graphics_, cur_x_, cur_y_, x, y);
    cur_x_ = x;
    cur_y_ = y;
}

void ScreenDriver::select_pen(int16_t pen) {
    if (graphics_) graphics_->select_pen(pen);
}

void ScreenDriver::fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (graphics_) graphics_->fill_box(x1, y1, x2, y2);
}

std::optional<Key> ScreenDriver::key_check() { return poll_presenter_key(presenter_.get()); }

void ScreenDriver::close_device() {
    // Back to the text screen: the picture goes away.
    presenter_.reset();
}

// The overlay.

void ScreenDriver::show_help() {
    // Set before the early return so that F1 keeps toggling the state even when no lines are
    // drawn; hide_help then finds no saved rows and only changes the state.
    help_state_ = 1;
    // Left out of png pictures when asked; F1 still switches them on and off.
    if (!setup_->help_in_pictures && presenter_->kind() == video::ScreenChoice::png) return;
    help_background_[0] = overlay_->show(help_row_ - 1, text::kHelp1, kHelpColour);
    help_background_[1] = overlay_->show(help_row_, text::kHelp2, kHelpColour);
}

void ScreenDriver::hide_help() {
    // Rows come back in the reverse order of saving. A row that was never saved is null and is
    // skipped.
    for (auto it = help_background_.rbegin(); it != help_background_.rend(); ++it) {
        if (*it) overlay_->restore(**it);
        it->reset();
    }
    help_state_ = 0;
}

// Saves whatever the rows show at the moment, be it picture, help lines or a prompt, so the same
// text is back after the pause. Needs the overlay: call it only with help_state_ >= 0.
void ScreenDriver::timed_message(std::string_view upper, bool blank_below, uint8_t colour) {
    std::unique_ptr<SavedRow> a = overlay_->show(help_row_ - 1, upper, colour);
    std::unique_ptr<SavedRow> b = blank_below ? overlay_->show(help_row_, "", colour) : nullptr;
    presenter_->pause(setup_->message_time);
    if (b) overlay_->restore(*b);
    if (a) overlay_->restore(*a);
}

// Unlike show_help this saves nothing of what it covers. That is enough because a zoom, finished
// or given up, always ends the page, and end_page then clears the picture.
void ScreenDriver::prompt(std::string_view upper, std::string_view lower) {
    overlay_->draw(help_row_ - 1, upper, kPromptColour);
    overlay_->draw(help_row_, lower, kPromptColour);
}

// The page end.

Key ScreenDriver::next_key() { return wait_for_key(*presenter_); }

void ScreenDriver::end_page(int16_t kind) {
    (void)kind;  // the last page ends like any other
    if (!graphics_) return;
    PageRequest& req = ctx_.request;
    // The picture was cleared after the previous page, so the help lines must be drawn again. The
    // state itself lasts from page to page: help hidden with F1 stays hidden.
    if (help_state_ == 1) show_help();
    for (;;) {
        const Key k = next_key();
        if (k.scan == scan::kF1) {
            if (help_state_ == 1)
                hide_help();
            else if (help_state_ == 0)
                show_help();
            continue;
        }
        if (k.scan == scan::kF1 + 3) {  // F4
            saved_view_ = req.current_window;
            view_saved_ = true;
            if (help_state_ >= 0) timed_message(text::kViewSaved, true, kPromptColour);
            continue;
        }
        if (k.scan == scan::kEsc || k.scan == scan::kF10) {
            req.page_action = kPageActionAbort;
        } else if (k.scan == scan::kF1 + 1) {  // F2
            req.page_action = kPageActionReplay;
        } else if (k.scan == scan::kF1 + 4) {  // F5
            // A zoom given up does not return to the key loop: it aborts the plot, as Escape does
            // at the page end.
            if (std::optional<std::array<int32_t, 4>> z = zoom()) {
                req.zoom_window = *z;
                req.page_action = kPageActionZoom;
            } else {
                req.page_action = kPageActionAbort;
            }
        } else if (k.scan == scan::kF1 + 5) {  // F6
            // Without a saved view F6 falls back to the whole plot, from 0, 0 to the plot extent.
            req.zoom_window = view_saved_ ? saved_view_
                                          : std::array<int32_t, 4>{0, 0, req.plot_extent[0], req.plot_extent[1]};
            req.page_action = kPageActionRestore;
        }
        // Any other key (F3, Enter, ...) leaves the engine's request.
        break;
    }
    // Replay and the actions numbered above it keep the saved view for a later F6; a lower one
    // forgets it.
    if (req.page_action < kPageActionReplay) view_saved_ = false;
    graphics_->clear();
    // Dropped without restoring: the picture is already cleared, and putting the old pixels back
    // would leave them on the next page.
    for (auto& b : help_background_) b.reset();
}

// Zoom.

std::optional<std::array<int32_t, 4>> ScreenDriver::zoom() {
    const bool mouse = mouse_present_;
    std::optional<Corner> a = mouse ? first_corner_by_mouse() : first_corner_by_keys();
    if (!a) return std::nullopt;
    if (help_state_ > 0) {
        if (mouse)
            prompt(text::kMouseCorner2, "");
        else
            prompt(text::kKeysCorner2, text::kKeysSpeed);
    }
    // Picking the first corner ends with exclusive-or off, and the second corner's methods expect
    // it on. They also use the pen 1 and, with the mouse, the ranges that the first corner set.
    graphics_->set_xor(true);
    for (;;) {
        std::optional<Corner> b = mouse ? second_corner_by_mouse(*a) : second_corner_by_keys(*a);
        if (!b) return std::nullopt;
        // The corners must differ on both axes. (300, 200) and (100, 50) give {100, 50, 300, 200};
        // (100, 50) and (100, 200) have no width, so the second corner is asked for again while
        // the first stays.
        if (b->x != a->x && b->y != a->y)
            return std::array<int32_t, 4>{std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x),
                                          std::max(a->y, b->y)};
        if (help_state_ >= 0) timed_message(text::kInvalidPosition, false, kErrorColour);
        graphics_->set_xor(true);
    }
}

ScreenDriver::Corner ScreenDriver::middle() const { return {info_.last_x / 2, info_.last_y / 2}; }

// On VGA the middle is (319, 239). With the first corner at (319, 100) the second starts at (329,
// 239), so the rectangle has some width and height from the beginning.
ScreenDriver::Corner ScreenDriver::second_start(Corner first) const {
    Corner c = middle();
    if (c.x == first.x) c.x += 10;
    if (c.y == first.y) c.y += 10;
    return c;
}

bool ScreenDriver::escape_waiting() {
    std::optional<Key> k = presenter_->poll_key();
    return k && k->scan == scan::kEsc;
}

// Without this wait the press that chose the first corner would still be down when the second
// corner's loop starts, and would choose that one too.
void ScreenDriver::wait_for_buttons_up() {
    while (presenter_->mouse().state().buttons != 0) {
    }
}

std::optional<ScreenDriver::Corner> ScreenDriver::first_corner_by_mouse() {
    video::Mouse& m = presenter_->mouse();
    m.set_horizontal_range(0, info_.last_x);
    m.set_vertical_range(0, info_.last_y);
    if (help_state_ > 0) prompt(text::kMouseCorner1, "");
    graphics_->set_xor(true);
    graphics_->select_pen(1);
    Corner p = middle();
    m.set_position(p.x, p.y);
    cross_hair(p);
    for (;;) {
        if (escape_waiting()) {
            // The figure has to go while exclusive-or is still on; in replace mode the same call
            // would paint it over the picture for good.
            cross_hair(p);
            graphics_->set_xor(false);
            return std::nullopt;
        }
        const video::MouseState s = m.state();
        if (s.x != p.x || s.y != p.y) {
            // Erase at the old position, then move, then draw. Changing p first would leave the
            // old cross hair behind.
            cross_hair(p);
            p = {s.x, s.y};
            cross_hair(p);
        }
        if (s.buttons != 0) break;
    }
    // The corner is the position read together with the press; moves made while the button is held
    // are not followed.
    wait_for_buttons_up();
    cross_hair(p);
    graphics_->set_xor(false);
    return p;
}

std::optional<ScreenDriver::Corner> ScreenDriver::second_corner_by_mouse(Corner first) {
    video::Mouse& m = presenter_->mouse();
    Corner p = second_start(first);
    m.set_position(p.x, p.y);
    rubber_band(first, p);
    for (;;) {
        if (escape_waiting()) {
            rubber_band(first, p);
            graphics_->set_xor(false);
            return std::nullopt;
        }
        const video::MouseState s = m.state();
        if (s.x != p.x || s.y != p.y) {
            rubber_band(first, p);
            p = {s.x, s.y};
            rubber_band(first, p);
        }
        if (s.buttons != 0) break;
    }
    wait_for_buttons_up();
    rubber_band(first, p);
    graphics_->set_xor(false);
    return p;
}

std::optional<ScreenDriver::Corner> ScreenDriver::first_corner_by_keys() {
    if (help_state_ > 0) prompt(text::kKeysCorner1, text::kKeysSpeed);
    graphics_->set_xor(true);
    graphics_->select_pen(1);
    Corner p = middle();
    cross_hair(p);
    for (;;) {
        const Key k = next_key();
        if (k.scan == scan::kEnter) break;
        if (k.scan == scan::kEsc) {
            cross_hair(p);
            graphics_->set_xor(false);
            return std::nullopt;
        }
        // cursor_key works on a copy, because p must still hold the drawn position for the erasing
        // call below. F4 and unknown keys return false and cause no redraw.
        Corner n = p;
        if (!cursor_key(k, n)) continue;
        cross_hair(p);
        p = n;
        cross_hair(p);
    }
    cross_hair(p);
    graphics_->set_xor(false);
    return p;
}

std::optional<ScreenDriver::Corner> ScreenDriver::second_corner_by_keys(Corner first) {
    Corner p = second_start(first);
    rubber_band(first, p);
    for (;;) {
        const Key k = next_key();
        if (k.scan == scan::kEnter) break;
        if (k.scan == scan::kEsc) {
            rubber_band(first, p);
            graphics_->set_xor(false);
            return std::nullopt;
        }
        Corner n = p;
        if (!cursor_key(k, n)) continue;
        rubber_band(first, p);
        p = n;
        rubber_band(first, p);
    }
    rubber_band(first, p);
    graphics_->set_xor(false);
    return p;
}

// Moves stop at the screen edges, so a step may come out shorter. From row 239 seven steps up of
// 32 reach 15, and the eighth gives 0 instead of -17. The step chosen with F4 stays in force for
// the second corner and later zooms.
bool ScreenDriver::cursor_key(Key k, Corner& p) {
    switch (k.scan) {
        case scan::kUp: p.y = std::max(p.y - cursor_step_, 0); return true;
        case scan::kDown: p.y = std::min(p.y + cursor_step_, info_.last_y); return true;
        case scan::kLeft: p.x = std::max(p.x - cursor_step_, 0); return true;
        case scan::kRight: p.x = std::min(p.x + cursor_step_, info_.last_x); return true;
        case scan::kF1 + 3: cursor_step_ = cursor_step_ == 32 ? 1 : 32; return false;  // F4
        default: return false;
    }
}

// Both drawn in exclusive-or, each pixel once, so that drawing the same
// figure again removes it.

void ScreenDriver::cross_hair(Corner p) {
    ScreenGraphics& g = *graphics_;
    g.vertical_run(p.x, 0, info_.last_y);
    // The vertical run has already drawn the crossing pixel, so the horizontal parts leave it out.
    // The edge checks matter because horizontal_run swaps reversed ends: at p.x = 0 a run from 0
    // to -1 would draw pixel 0 a second time and cancel it.
    if (p.x > 0) g.horizontal_run(0, p.x - 1, p.y);
    if (p.x < info_.last_x) g.horizontal_run(p.x + 1, info_.last_x, p.y);
}

void ScreenDriver::rubber_band(Corner a, Corner b) {
    ScreenGraphics& g = *graphics_;
    const int x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
    const int y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
    g.horizontal_run(x1, x2, y1);
    if (y2 != y1) g.horizontal_run(x1, x2, y2);
    // The sides leave out the corner pixels, which belong to the horizontal runs. For rows 10 and
    // 11 a side would run from 11 to 10, which vertical_run swaps, hitting the corners twice and
    // wiping them; hence more than one row of difference is needed.
    if (y2 - y1 > 1) {
        g.vertical_run(x1, y1 + 1, y2 - 1);
        if (x2 != x1) g.vertical_run(x2, y1 + 1, y2 - 1);
    }
}

}  // namespace tb::screen
