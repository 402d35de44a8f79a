/*
 * Draws a plot dot by dot into the memory of a modelled Hercules card and shows each page until a
 * key is pressed. open_device comes first: it sets up the card, the page settings and the
 * presenter. A move only records a position; a draw steps along the line from there and sets one
 * bit per dot. end_page waits for the key and blanks the page, and close_device puts the card back
 * into text mode.
 */
#include "devices/hercules/hercules_driver.hpp"

#include <algorithm>

#include "common/exit_request.hpp"
#include "platform/console.hpp"

namespace tb::hercules {

using video::HerculesFramebuffer;

HerculesDriver::HerculesDriver(DeviceContext ctx, screen::PresenterOpener open_presenter)
    : DeviceDriver(ctx), open_presenter_(std::move(open_presenter)) {}

HerculesDriver::~HerculesDriver() = default;

void HerculesDriver::clear_memory() {
    auto m = card_->memory.memory();
    std::fill(m.begin(), m.end(), uint8_t{0});
}

void HerculesDriver::open_device() {
    cur_x_ = cur_y_ = 0;

    card_->mode_control = kGraphicsDisplayOff;
    card_->load_controller(kGraphicsTable);
    clear_memory();
    card_->mode_control = kGraphicsPage0On;

    DeviceDescription& d = ctx_.desc;
    d.solid_fill_spacing = 1;
    d.hatch_base_spacing = 25;
    d.orientation = 0;
    DeviceSettings& s = ctx_.settings;
    s.scale = 0.0;
    s.placement = 5;
    s.rotation = 0;
    // Every window of window mode 1 is shown once, each on a screen of its own.
    const int64_t windows = static_cast<int64_t>(s.windows_across) * s.windows_down;
    // Three windows across and two down give 6 copies. The product is taken in 64 bits and capped,
    // since copies is stored as 16 bits; no windows, or another window mode, gives 1.
    s.copies = s.window_mode == 1 && windows > 0 ? static_cast<int16_t>(std::min<int64_t>(windows, INT16_MAX)) : 1;

    if (!open_presenter_) open_presenter_ = screen::presenter_from_settings(video::read_video_settings(), ctx_.console);
    console_keys_ = std::make_unique<screen::ConsoleKeys>(ctx_.console);
    presenter_ = open_presenter_(*console_keys_);
    if (!presenter_) throw Error("the Hercules preview has no screen to show its pictures on");
    presenter_->present(card_->memory);
}

void HerculesDriver::set_scaling() {
    DeviceDescription& d = ctx_.desc;
    if (d.scaling_done == 1) return;
    d.M11 = 719.0 / 2540.0;
    d.M12 = 0;
    d.M21 = 0;
    d.M22 = 347.0 / 1690.0;
    d.origin_x = 0;
    d.origin_y = 0;
    d.plot_width = 2540;
    d.plot_height = 1690;
    d.limit_x0 = 0;
    d.limit_y0 = 0;
    d.limit_x1 = 719;
    d.limit_y1 = 347;
    d.scaling_done = 1;
}

void HerculesDriver::move_to(int32_t x, int32_t y) {
    cur_x_ = x;
    cur_y_ = y;
}

void HerculesDriver::set_dot(int x, int y) {
    // draw_to does no clipping of its own, so dots off the page arrive here and are dropped before
    // an offset is worked out for them.
    if (!card_->memory.contains(x, y)) return;
    card_->memory.memory()[HerculesFramebuffer::byte_offset(x, y)] |= HerculesFramebuffer::bit_mask(x);
}

void HerculesDriver::draw_to(int32_t x, int32_t y) {
    bresenham_line(cur_x_, cur_y_, x, y, [this](int px, int py) { set_dot(px, py); });
    cur_x_ = x;
    cur_y_ = y;
}

void HerculesDriver::select_pen(int16_t pen) { (void)pen; }  // all pens draw alike

void HerculesDriver::end_page(int16_t kind) {
    (void)kind;
    // The wait has to come before the clearing, or the page would be wiped before it had been
    // seen.
    if (presenter_) screen::wait_for_key(*presenter_);
    clear_memory();
}

std::optional<Key> HerculesDriver::key_check() { return screen::poll_presenter_key(presenter_.get()); }

void HerculesDriver::close_device() {
    card_->mode_control = kTextDisplayOff;
    card_->load_controller(kTextTable);
    auto m = card_->memory.memory();
    for (int i = 0; i < kTextCells; ++i) {
        // Low byte first: 0x0720 is stored as 0x20, then 0x07, the order text_cell reads back.
        m[2 * i] = static_cast<uint8_t>(kBlankCell & 0xFF);
        m[2 * i + 1] = static_cast<uint8_t>(kBlankCell >> 8);
    }
    card_->mode_control = kTextOnBlinking;
    presenter_.reset();  // the text screen is back
}

}  // namespace tb::hercules
