// Between the engine and a pen plotter's driver (HP-GL, CalComp, ZETA): the
// plot's statistics, counted from what the driver is given, and with
// OPTIMIZE ON in the device file, each page's strokes drawn in an order
// with less pen-up travel (stroke_order.hpp).
//
// Optimising, the strokes of a page are held (stroke_store.hpp) until the
// page ends, or until the engine sets up the scaling again, and then handed
// on: one pen selection per pen and frame, a move only where the next
// stroke does not start where the pen stands, zero-length chords left out
// but dots kept. What is drawn stays the same set of pen-down segments per
// pen. Without OPTIMIZE every call goes straight on, as it came.
#pragma once
#include <memory>
#include <vector>

#include "devices/device.hpp"
#include "devices/pen_path/plot_statistics.hpp"
#include "devices/pen_path/stroke_store.hpp"

namespace tb {

class PenPathDriver : public DeviceDriver {
public:
    PenPathDriver(std::unique_ptr<DeviceDriver> inner, DeviceContext ctx);

    void open_device() override;
    void set_scaling() override;
    void move_to(int32_t x, int32_t y) override;
    void draw_to(int32_t x, int32_t y) override;
    void select_pen(int16_t pen) override;
    void end_page(int16_t kind) override;
    void close_device() override;
    void fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { inner_->fill_box(x1, y1, x2, y2); }
    std::optional<Key> key_check() override { return inner_->key_check(); }
    const PlotterExtras* plotter_extras() const override { return inner_->plotter_extras(); }
    int carousel_pen(int16_t pen) const override { return inner_->carousel_pen(pen); }
    int32_t frame_of(int32_t x, int32_t y) const override { return inner_->frame_of(x, y); }

    DeviceDriver& inner() { return *inner_; }
    bool optimizing() const { return optimize_; }
    const PlotStatistics& statistics() const { return stats_; }

private:
    // The driver's calls, counted.
    void pass_move(int32_t x, int32_t y);
    void pass_draw(int32_t x, int32_t y);
    void pass_pen(int16_t pen);
    // Hands the held strokes on in their new order.
    void release_strokes();
    [[noreturn]] void work_file_failure();

    std::unique_ptr<DeviceDriver> inner_;
    bool optimize_ = false;
    bool scaled_ = false;
    PlotStatistics stats_;
    StrokeStore store_;
    int32_t stroke_frame_ = 0;  // the frame the open stroke started on
    std::vector<PathPoint> points_;
    // The engine's view: its pen and where its pen stands.
    int16_t pen_ = 0;
    PathPoint at_{0, 0};
    // The driver's view: the pen it was given last (-1 none) and where
    // its pen stands.
    int32_t inner_pen_ = -1;
    PathPoint inner_at_{0, 0};
    bool inner_at_known_ = false;  // not at the start, nor after a page end
};

// INNER wrapped in a PenPathDriver for the pen plotters' device types;
// other drivers (and nullptr) as they are.
std::unique_ptr<DeviceDriver> wrap_pen_plotter(int device_type, std::unique_ptr<DeviceDriver> inner,
                                               DeviceContext ctx);

}  // namespace tb
