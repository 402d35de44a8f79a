// What a pen plotter does on each page, counted from the calls its driver
// gets: pen-down and pen-up travel, pen changes (a draw in another pen than
// the page's draw before, the page's first draw included) and pen-down
// segments; and, where the device file gives the plotter's speed,
// acceleration and pen change time, an estimate of the plotting time.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "devices/plotter_extras.hpp"

namespace tb {

struct PageStatistics {
    double pen_down_m = 0, pen_up_m = 0;
    uint64_t pen_changes = 0;
    uint64_t segments = 0;
    std::optional<double> seconds;  // the estimated plot time
};

// The plotting time of one straight move of D cm from standstill to
// standstill at top speed V cm/s and acceleration A cm/s^2: accelerate,
// cruise, brake; a move too short to reach V accelerates half way and
// brakes the other half.
double move_seconds(double d_cm, double v, double a);

// The time the pen takes to go down, or up, once.
inline constexpr double kPenLiftSeconds = 0.03;

// The time model of a plotter: its speed, acceleration and pen change time
// from the device file, the pen-down speed per carousel pen where given.
struct PlotTimeModel {
    double speed = 0, acceleration = 0, pen_change = 0;
    std::array<double, kCarouselPens + 1> pen_speed{};  // 0: the top speed

    static std::optional<PlotTimeModel> from(const PlotterExtras& x);
};

// Counts one page at a time; positions in device units of UNIT_M metres.
class PlotStatistics {
public:
    void start(double unit_m, std::optional<PlotTimeModel> model) {
        unit_m_ = unit_m;
        model_ = model;
    }
    // A page begins: the pen stands where it stood, no pen is in use.
    void start_page();
    void move_to(int32_t x, int32_t y);
    // CAROUSEL_PEN 1..8 chooses the pen-down speed; 0 the top speed.
    void draw_to(int32_t x, int32_t y, int16_t pen, int carousel_pen);
    // The page's figures, added to pages().
    void end_page();
    const std::vector<PageStatistics>& pages() const { return pages_; }

private:
    double unit_m_ = 0;
    std::optional<PlotTimeModel> model_;
    std::vector<PageStatistics> pages_;
    PageStatistics page_;
    double seconds_ = 0;
    int32_t x_ = 0, y_ = 0;
    bool pen_down_ = false;
    int32_t last_pen_ = -1;
    double run_cm_ = 0, run_speed_ = 0;  // the pen-down run being drawn

    void close_run();
    double cm(int32_t x, int32_t y) const;
};

}  // namespace tb
