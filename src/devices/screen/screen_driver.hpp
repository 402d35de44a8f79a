// Device type 0: the screen preview on a CGA, MCGA, EGA or VGA adapter. It
// shows one page at a time and at each page end lets the user step on, look
// at the whole page again, zoom into a rectangle chosen with the mouse or
// the cursor keys, save a view and come back to it, or abort the plot.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "devices/device.hpp"
#include "devices/screen/screen_adapter.hpp"
#include "devices/screen/screen_graphics.hpp"
#include "devices/screen/screen_presenter.hpp"
#include "devices/screen/text_overlay.hpp"

namespace tb::screen {

// What the driver finds in place of the PC's adapter detection.
struct ScreenSetup {
    int adapter_kind = kVga;  // AdapterKind
    PresenterOpener open_presenter;
    std::chrono::milliseconds message_time{3000};  // the timed messages
    bool help_in_pictures = true;  // false: png pictures never show the help lines
};

// TB_ADAPTER gives the adapter, TB_SCREEN, TB_SCREEN_DIR and TB_SCREEN_ASPECT
// the presenter, TB_SCREEN_HELP the help lines in pictures.
// Throws tb::Error for a value that names nothing.
ScreenSetup screen_setup_from_environment(Console& console);

class ScreenDriver final : public DeviceDriver {
public:
    // Without a setup, open_device takes it from the environment.
    explicit ScreenDriver(DeviceContext ctx, std::optional<ScreenSetup> setup = std::nullopt);
    ~ScreenDriver() override;

    void open_device() override;
    void set_scaling() override;
    void move_to(int32_t x, int32_t y) override;
    void draw_to(int32_t x, int32_t y) override;
    void select_pen(int16_t pen) override;
    void end_page(int16_t kind) override;
    void close_device() override;
    void fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    std::optional<Key> key_check() override;

    // For tests.
    int adapter_kind() const { return kind_; }
    int16_t help_state() const { return help_state_; }
    int cursor_step() const { return cursor_step_; }
    bool mouse_present() const { return mouse_present_; }
    bool view_saved() const { return view_saved_; }
    ScreenGraphics* graphics() { return graphics_.get(); }

private:
    struct Corner {
        int x = 0, y = 0;
    };

    void show_help();
    void hide_help();
    // A message on the upper overlay row (and a blank bar below it) for the
    // message time; then what was under it comes back.
    void timed_message(std::string_view upper, bool blank_below, uint8_t colour);
    void prompt(std::string_view upper, std::string_view lower);

    // The zoom rectangle in pixels, smaller coordinates first; nothing when
    // Escape (or closing the window) gives up the zoom.
    std::optional<std::array<int32_t, 4>> zoom();
    std::optional<Corner> first_corner_by_mouse();
    std::optional<Corner> second_corner_by_mouse(Corner first);
    std::optional<Corner> first_corner_by_keys();
    std::optional<Corner> second_corner_by_keys(Corner first);
    Corner middle() const;
    // The second corner's start: the middle of the screen, moved by 10
    // pixels on an axis where it meets the first corner.
    Corner second_start(Corner first) const;
    bool escape_waiting();
    // Moves P by the cursor key K; F4 switches the speed. False for other keys.
    bool cursor_key(Key k, Corner& p);

    void cross_hair(Corner p);
    void rubber_band(Corner a, Corner b);
    void wait_for_buttons_up();

    Key next_key();

    std::optional<ScreenSetup> setup_;
    int kind_ = kNoAdapter;
    AdapterInfo info_{};
    std::unique_ptr<ScreenGraphics> graphics_;
    std::unique_ptr<TextOverlay> overlay_;  // EGA and VGA only
    std::unique_ptr<ConsoleKeys> console_keys_;
    std::unique_ptr<video::Presenter> presenter_;

    int16_t help_state_ = -1;  // -1 no overlay, 1 help lines shown, 0 hidden
    bool mouse_present_ = true;
    int cursor_step_ = 32;
    int help_row_ = 0;
    std::array<int32_t, 4> saved_view_{};
    bool view_saved_ = false;
    std::array<std::unique_ptr<SavedRow>, 2> help_background_;
    int cur_x_ = 0, cur_y_ = 0;
};

}  // namespace tb::screen
