// The seam for the HP-GL driver's STREAM page mode (long-axis plotting on
// roll paper). In that mode the driver hands set_scaling, move_to, draw_to
// and the page-end playback to this object; select_pen and close_device stay
// the driver's own.
#pragma once
#include <cstdint>
#include <memory>

namespace tb {

class HpglDriver;

class HpglLongAxis {
public:
    virtual ~HpglLongAxis() = default;
    // From open_device, once the configuration is read.
    virtual void set_up() = 0;
    virtual void set_scaling() = 0;
    virtual void move_to(int32_t x, int32_t y) = 0;
    virtual void draw_to(int32_t x, int32_t y) = 0;
    // Plays the page's panels back; the driver has already put the pen away
    // and appends nothing of its own for this mode.
    virtual void end_page(int16_t kind) = 0;
    // The panel that draws device x, from 0 for the first.
    virtual int32_t panel_of(int32_t x) const = 0;
};

// The long-axis plotter of long_axis_plotter.hpp.
std::unique_ptr<HpglLongAxis> make_hpgl_long_axis(HpglDriver& driver);

}  // namespace tb
