/*
 * Keeps running totals of travel, pen changes and segments for the current page, and of time when
 * a model is set. Consecutive draws in one pen form a run whose time is added only when a real
 * move, a pen change or the page end closes it.
 */
#include "devices/pen_path/plot_statistics.hpp"

#include <cmath>

namespace tb {

double move_seconds(double d_cm, double v, double a) {
    // Also keeps the divisions below from meeting a zero speed or acceleration.
    if (d_cm <= 0 || v <= 0 || a <= 0) return 0;
    // Accelerating to V and braking from it takes V^2 / A of the way.
    if (d_cm >= v * v / a) return d_cm / v + v / a;
    // With V = 40 and A = 400 the limit is 4 cm: a 10 cm move takes 10/40 + 40/400 = 0.35 s, a 1
    // cm move 2 * sqrt(1/400) = 0.1 s.
    return 2 * std::sqrt(d_cm / a);
}

std::optional<PlotTimeModel> PlotTimeModel::from(const PlotterExtras& x) {
    if (!x.times_plots()) return std::nullopt;
    PlotTimeModel m;
    m.speed = *x.speed;
    m.acceleration = *x.acceleration;
    m.pen_change = *x.pen_change;
    for (std::size_t p = 1; p < m.pen_speed.size(); ++p) m.pen_speed[p] = x.pens[p].speed.value_or(0);
    return m;
}

void PlotStatistics::start_page() {
    page_ = PageStatistics{};
    seconds_ = 0;
    pen_down_ = false;
    last_pen_ = -1;
}

double PlotStatistics::cm(int32_t x, int32_t y) const {
    // Subtracting as doubles avoids 32-bit overflow between far-apart points.
    const double dx = static_cast<double>(x) - x_, dy = static_cast<double>(y) - y_;
    return std::sqrt(dx * dx + dy * dy) * unit_m_ * 100;
}

void PlotStatistics::close_run() {
    if (!pen_down_) return;
    pen_down_ = false;
    // The whole run is timed as one straight move, without slowing at its corners.
    if (model_) seconds_ += move_seconds(run_cm_, run_speed_, model_->acceleration) + kPenLiftSeconds;
}

void PlotStatistics::move_to(int32_t x, int32_t y) {
    if (x == x_ && y == y_) return;  // the pen stays where it is, down or up
    close_run();
    const double d = cm(x, y);
    page_.pen_up_m += d / 100;
    if (model_) seconds_ += move_seconds(d, model_->speed, model_->acceleration);
    x_ = x;
    y_ = y;
}

void PlotStatistics::draw_to(int32_t x, int32_t y, int16_t pen, int carousel_pen) {
    if (pen != last_pen_) {
        close_run();
        ++page_.pen_changes;
        if (model_) seconds_ += model_->pen_change;
        last_pen_ = pen;
    }
    if (!pen_down_) {
        pen_down_ = true;
        run_cm_ = 0;
        // The top speed holds unless the carousel pen is in range and has a speed of its own.
        run_speed_ = model_ ? model_->speed : 0;
        if (model_ && carousel_pen >= 1 && carousel_pen <= kCarouselPens &&
            model_->pen_speed[static_cast<std::size_t>(carousel_pen)] > 0)
            run_speed_ = model_->pen_speed[static_cast<std::size_t>(carousel_pen)];
        if (model_) seconds_ += kPenLiftSeconds;
    }
    const double d = cm(x, y);
    run_cm_ += d;
    page_.pen_down_m += d / 100;
    ++page_.segments;
    x_ = x;
    y_ = y;
}

void PlotStatistics::end_page() {
    // Closed first, so that the last run's time is in the total before it is stored.
    close_run();
    if (model_) page_.seconds = seconds_;
    pages_.push_back(page_);
    start_page();
}

}  // namespace tb
