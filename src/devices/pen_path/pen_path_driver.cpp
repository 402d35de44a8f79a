/*
 * Sits between the engine and a wrapped driver, counting each move and draw that reaches that
 * driver. Without optimising, calls pass straight through the pass_ methods. With it, move_to,
 * draw_to and select_pen only build strokes in the store, and release_strokes later feeds them in
 * a new order through the same pass_ methods. Two pen positions are therefore kept: the engine's,
 * and the one the inner driver has really reached.
 */
#include "devices/pen_path/pen_path_driver.hpp"

#include <algorithm>
#include <cmath>

#include "common/exit_request.hpp"
#include "common/plotter_codes.hpp"
#include "devices/pen_path/stroke_order.hpp"
#include "devices/plot_outputs.hpp"
#include "platform/console.hpp"

namespace tb {

namespace {

// Strokes handed on between two looks at the keyboard.
constexpr std::size_t kStrokesPerKeyCheck = 1024;

}  // namespace

PenPathDriver::PenPathDriver(std::unique_ptr<DeviceDriver> inner, DeviceContext ctx)
    : DeviceDriver(ctx), inner_(std::move(inner)) {}

void PenPathDriver::open_device() {
    inner_->open_device();
    // Read after the inner driver has opened; a driver without extras leaves optimising off.
    const PlotterExtras* x = inner_->plotter_extras();
    optimize_ = x && x->optimize;
    stats_.start_page();
}

void PenPathDriver::set_scaling() {
    // Held strokes are in the old scaling's device units: they go first.
    if (optimize_ && !store_.empty()) release_strokes();
    inner_->set_scaling();
    // Read after the inner driver's set_scaling, which may fill in the matrix. With M11 = -4 and
    // M12 = 0 the length is 4 device units per 0.1 mm, so one unit is 0.0001 / 4 = 0.000025 m.
    const DeviceDescription& d = ctx_.desc;
    // Device units per 0.1 mm of paper.
    const double per_plot_unit = std::max(std::hypot(d.M11, d.M12), std::hypot(d.M21, d.M22));
    // The first usable scaling fixes the unit and time model for the statistics; an all-zero
    // matrix is passed over, as it would divide by zero.
    if (!scaled_ && per_plot_unit > 0) {
        const PlotterExtras* x = inner_->plotter_extras();
        stats_.start(0.0001 / per_plot_unit, x ? PlotTimeModel::from(*x) : std::nullopt);
        scaled_ = true;
    }
}

// ---- the driver's calls ------------------------------------------------------

void PenPathDriver::pass_move(int32_t x, int32_t y) {
    inner_->move_to(x, y);
    stats_.move_to(x, y);
    inner_at_ = {x, y};
    inner_at_known_ = true;
}

void PenPathDriver::pass_draw(int32_t x, int32_t y) {
    inner_->draw_to(x, y);
    // The draw is counted under the pen last handed to the inner driver, so pass_pen has to come
    // before the draws it applies to.
    stats_.draw_to(x, y, static_cast<int16_t>(inner_pen_), inner_->carousel_pen(static_cast<int16_t>(inner_pen_)));
    inner_at_ = {x, y};
    inner_at_known_ = true;
}

void PenPathDriver::pass_pen(int16_t pen) {
    inner_->select_pen(pen);
    inner_pen_ = pen;
}

// ---- the engine's calls ------------------------------------------------------

void PenPathDriver::move_to(int32_t x, int32_t y) {
    if (!optimize_) return pass_move(x, y);
    // The engine moves to the start of every vector: a move to where the
    // pen stands goes on with the stroke.
    if (store_.open() && at_ == PathPoint{x, y}) return;
    if (store_.open()) store_.finish();
    // Only the position is noted. A stroke begins at the next draw, so moves with no draw between
    // them leave nothing in the store.
    at_ = {x, y};
}

void PenPathDriver::draw_to(int32_t x, int32_t y) {
    if (!optimize_) return pass_draw(x, y);
    if (!store_.open()) {
        stroke_frame_ = inner_->frame_of(at_.x, at_.y);
        store_.begin(pen_, stroke_frame_, at_);
    }
    // The frame is compared with the one the stroke started on, so a stroke reaching into another
    // frame is marked before the point is added.
    if (inner_->frame_of(x, y) != stroke_frame_) store_.keep_direction();
    if (!store_.add({x, y})) work_file_failure();
    at_ = {x, y};
}

void PenPathDriver::select_pen(int16_t pen) {
    if (!optimize_) return pass_pen(pen);
    // A stroke has a single pen, so the open one ends here; the inner driver hears of the new pen
    // when a stroke using it is released.
    if (store_.open()) store_.finish();
    pen_ = pen;
}

void PenPathDriver::end_page(int16_t kind) {
    // Held strokes must go out before the statistics close the page, or they would be counted on
    // the next one. The page just closed is then the last in pages().
    if (optimize_) release_strokes();
    stats_.end_page();
    if (ctx_.outputs) ctx_.outputs->pen_plotter_pages.push_back(stats_.pages().back());
    inner_->end_page(kind);
    inner_at_known_ = false;
}

void PenPathDriver::close_device() {
    if (optimize_ && !store_.empty()) release_strokes();
    inner_->close_device();
}

void PenPathDriver::release_strokes() {
    if (!store_.finish()) work_file_failure();
    const std::vector<OrderedStroke> order =
        order_strokes(store_.strokes(), inner_at_known_ ? inner_at_ : PathPoint{0, 0});
    std::size_t handed = 0;
    for (const OrderedStroke& o : order) {
        // The count goes up before the test, so the first check comes at stroke 1024, after 1023
        // have been drawn. On an interrupt that stroke and the rest are dropped by the clear
        // below.
        if (++handed % kStrokesPerKeyCheck == 0 && ctx_.engine.interrupted()) {
            ctx_.request.page_action = kPageActionAbort;
            break;
        }
        const Stroke& s = store_.strokes()[o.index];
        if (!store_.points(s, points_)) work_file_failure();
        if (o.reversed) std::reverse(points_.begin(), points_.end());
        if (s.pen != inner_pen_) pass_pen(s.pen);
        // A stroke that starts where the last one ended goes on from it.
        if (!inner_at_known_ || points_.front() != inner_at_) pass_move(points_.front().x, points_.front().y);
        // Starts at 1 because the pen already stands on the first point.
        for (std::size_t i = 1; i < points_.size(); ++i) pass_draw(points_[i].x, points_[i].y);
    }
    store_.clear();
}

void PenPathDriver::work_file_failure() {
    Console& con = ctx_.console;
    con.write("Error writing to stroke work file.\n");
    con.write("Plot aborted.\n");
    throw ExitRequest{2};
}

std::unique_ptr<DeviceDriver> wrap_pen_plotter(int device_type, std::unique_ptr<DeviceDriver> inner,
                                               DeviceContext ctx) {
    const auto is = [device_type](DeviceType t) { return device_type == static_cast<int>(t); };
    if (!inner || !(is(DeviceType::Hpgl) || is(DeviceType::CalComp) || is(DeviceType::Zeta))) return inner;
    return std::make_unique<PenPathDriver>(std::move(inner), ctx);
}

}  // namespace tb
