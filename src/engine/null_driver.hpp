// A device that draws nothing: an A1 sheet at 0.025 mm per device unit. For
// measuring the engine alone and for running plots whose output nobody reads.
#pragma once
#include <cstdint>

#include "devices/device.hpp"

namespace tb::engine {

// Accepts the driver calls without output, counting the draws and folding the coordinates of moves
// and draws into a 32-bit sum by which two runs can be compared. open_device sets the fill
// spacings and set_scaling the sheet, matrix and limits in the shared device description, the
// latter only while scaling_done is 0.
class NullDriver final : public DeviceDriver {
public:
    explicit NullDriver(DeviceContext ctx) : DeviceDriver(ctx) {}

    void open_device() override {
        ctx_.desc.hatch_base_spacing = 300;
        ctx_.desc.solid_fill_spacing = 10;
    }
    void set_scaling() override {
        DeviceDescription& d = ctx_.desc;
        if (d.scaling_done) return;
        const double w = 8410, h = 5940;  // plot units
        if (d.orientation == 0) {
            d.M11 = 4, d.M12 = 0, d.M21 = 0, d.M22 = -4;
            // The y axis is flipped: plot y 0 lands on device 23760 and 5940 on 0, hence limit_y0
            // above limit_y1.
            d.origin_x = 0, d.origin_y = 4 * h;
            d.plot_width = w, d.plot_height = h;
            d.limit_x0 = 0, d.limit_y0 = static_cast<int32_t>(4 * h);
            d.limit_x1 = static_cast<int32_t>(4 * w), d.limit_y1 = 0;
        } else {
            d.M11 = 0, d.M12 = 4, d.M21 = 4, d.M22 = 0;
            d.origin_x = 0, d.origin_y = 0;
            d.plot_width = h, d.plot_height = w;
            d.limit_x0 = 0, d.limit_y0 = 0;
            d.limit_x1 = static_cast<int32_t>(4 * w), d.limit_y1 = static_cast<int32_t>(4 * h);
        }
        d.scaling_done = 1;
    }
    void move_to(int32_t x, int32_t y) override { sum_ += static_cast<uint32_t>(x) ^ static_cast<uint32_t>(y); }
    void draw_to(int32_t x, int32_t y) override {
        // Added here but XORed in move_to, so the same point counts differently: (1, 1) adds 2
        // when drawn, 0 when moved to.
        sum_ += static_cast<uint32_t>(x) + static_cast<uint32_t>(y);
        ++draws_;
    }
    void select_pen(int16_t) override {}
    void end_page(int16_t) override {}
    void close_device() override {}

    uint64_t draws() const { return draws_; }
    uint32_t checksum() const { return sum_; }

private:
    uint64_t draws_ = 0;
    uint32_t sum_ = 0;
};

}  // namespace tb::engine
