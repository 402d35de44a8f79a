// Device type 1: a monochrome preview on a Hercules graphics card, 720 x 348
// dots, one page at a time; any key shows the next page. No colours, no
// zoom and no solid boxes.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "devices/device.hpp"
#include "devices/hercules/hercules_card.hpp"
#include "devices/screen/screen_presenter.hpp"

namespace tb::hercules {

class HerculesDriver final : public DeviceDriver {
public:
    // Without an opener, open_device opens what TB_SCREEN asks for.
    explicit HerculesDriver(DeviceContext ctx, screen::PresenterOpener open_presenter = nullptr);
    ~HerculesDriver() override;

    void open_device() override;
    void set_scaling() override;
    void move_to(int32_t x, int32_t y) override;
    void draw_to(int32_t x, int32_t y) override;
    void select_pen(int16_t pen) override;
    void end_page(int16_t kind) override;
    void close_device() override;
    std::optional<Key> key_check() override;

    const HerculesCard& card() const { return *card_; }

private:
    void set_dot(int x, int y);
    void clear_memory();

    screen::PresenterOpener open_presenter_;
    std::unique_ptr<HerculesCard> card_ = std::make_unique<HerculesCard>();
    std::unique_ptr<screen::ConsoleKeys> console_keys_;
    std::unique_ptr<video::Presenter> presenter_;
    int cur_x_ = 0, cur_y_ = 0;
};

// The dots of the line from (x1, y1) to (x2, y2), both ends included, by the
// Bresenham algorithm stepping from the first end towards the second.
template <typename Plot>
void bresenham_line(int x1, int y1, int x2, int y2, Plot&& plot) {
    const int dx = x2 > x1 ? x2 - x1 : x1 - x2;
    const int dy = y2 > y1 ? y2 - y1 : y1 - y2;
    const int sx = x2 >= x1 ? 1 : -1;
    const int sy = y2 >= y1 ? 1 : -1;
    int x = x1, y = y1, e = 0;
    plot(x, y);
    if (dx >= dy) {
        while (x != x2) {
            x += sx;
            e += 2 * dy;
            if (e >= dx) {
                y += sy;
                e -= 2 * dx;
            }
            plot(x, y);
        }
    } else {
        while (y != y2) {
            y += sy;
            e += 2 * dx;
            if (e >= dy) {
                x += sx;
                e -= 2 * dy;
            }
            plot(x, y);
        }
    }
}

}  // namespace tb::hercules
