// The driver for CalComp 104x plotters (device type 3) in incremental mode.
//
// Every move and draw goes to the plotter as a relative displacement in
// plotter steps, packed into framed blocks of printable characters (0x02,
// 0x20, at most 125 code bytes, 0x03). Sheet sizes A4..A0 and roll paper;
// the step size, paper size, shading spacings, pen map and pen selection
// dialect come from the device configuration file (calcomp_config.hpp).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "devices/device.hpp"
#include "devices/plotter_extras.hpp"
#include "devices/port.hpp"

namespace tb {

struct CalcompOptions {
    PortOptions port;
};

class CalcompDriver : public DeviceDriver {
public:
    static constexpr const char* kOutputFile = "calcomp.out";
    static constexpr std::size_t kBlockLimit = 127;  // bytes before the closing 0x03
    static constexpr double kDefaultStepsPerMm = 80;
    static constexpr std::array<int16_t, 16> kDefaultPenMap = {8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7};

    explicit CalcompDriver(DeviceContext ctx, CalcompOptions options = {});
    ~CalcompDriver() override;

    void open_device() override;
    void set_scaling() override;
    void move_to(int32_t x, int32_t y) override;
    void draw_to(int32_t x, int32_t y) override;
    void select_pen(int16_t pen) override;
    void end_page(int16_t kind) override;
    void close_device() override;
    const PlotterExtras* plotter_extras() const override { return &extras_; }

    // The code bytes of one vector (|dx|, |dy| <= 32767): the sign code and
    // both magnitudes in three base-95 digits each.
    static std::string vector_bytes(int32_t dx, int32_t dy);
    // N (0..857374) as three base-95 digits, each + 32.
    static std::string base95(uint32_t n);

    // State read by tests.
    double steps_per_mm() const { return steps_per_mm_; }
    double paper_width() const { return paper_width_; }
    double paper_height() const { return paper_height_; }
    bool pcix_mode() const { return pcix_mode_; }
    const std::array<int16_t, 16>& pen_map() const { return pen_map_; }

private:
    void read_configuration(const std::string& name, bool& coefs_given);
    void start_block();
    void write_block();  // closes the block, sends it and starts the next
    void reserve(std::size_t n);
    void flush() { reserve(1000); }
    void add(std::string_view bytes);
    void add_vectors(int32_t x, int32_t y);
    void write(std::string_view bytes);

    CalcompOptions options_;
    std::unique_ptr<OutputPort> port_;
    std::array<uint8_t, kBlockLimit + 1> block_{};
    std::size_t count_ = 0;

    double steps_per_mm_ = kDefaultStepsPerMm;
    double paper_width_ = 0, paper_height_ = 0;  // mm
    bool roll_ = false;
    bool pcix_mode_ = false;
    std::array<int16_t, 16> pen_map_ = kDefaultPenMap;
    PlotterExtras extras_;
    int32_t x_ = 0, y_ = 0;
    bool pen_lowered_ = false;
};

}  // namespace tb
