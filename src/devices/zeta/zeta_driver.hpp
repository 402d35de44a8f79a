// The driver for Bruning ZETA plotters (device type 4).
//
// The plot is a stream of printable characters: pen codes and relative
// moves, each displacement a header letter followed by base-32 digits in a
// variable-length two's-complement form. The stream goes out in records of
// 64 characters plus CR LF. 20 steps per mm; sheet sizes A4..A0 and roll
// paper. Its own settings are fixed; a device configuration file named in
// the plotter table is read only for the pen-plotter extras
// (plotter_extras.hpp).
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

struct ZetaOptions {
    PortOptions port;
};

class ZetaDriver : public DeviceDriver {
public:
    static constexpr const char* kOutputFile = "zetagml.out";
    static constexpr std::size_t kRecordChars = 64;
    static constexpr double kStepsPerMm = 20;

    explicit ZetaDriver(DeviceContext ctx, ZetaOptions options = {});
    ~ZetaDriver() override;

    void open_device() override;
    void set_scaling() override;
    void move_to(int32_t x, int32_t y) override;
    void draw_to(int32_t x, int32_t y) override;
    void select_pen(int16_t pen) override;
    void end_page(int16_t kind) override;
    void close_device() override;
    const PlotterExtras* plotter_extras() const override { return &extras_; }

    // The digits of V (|v| <= 32767): 1 to 4 base-32 digits, the sign in the
    // top bit of the first.
    static std::string number_digits(int32_t v);
    // The header letter and digits of a displacement (|dx|, |dy| <= 32767);
    // empty for (0, 0).
    static std::string vector_code(int32_t dx, int32_t dy);
    // The pen character of an engine pen: "A1234567A1234567".
    static char pen_character(int16_t pen);

    // State read by tests.
    double paper_width() const { return paper_width_; }
    double paper_height() const { return paper_height_; }
    double margin_x() const { return margin_x_; }
    double margin_y() const { return margin_y_; }

private:
    void put(std::string_view text);
    void write_record();
    void finish_plot();
    void add_vectors(int32_t x, int32_t y);
    void read_extras();

    ZetaOptions options_;
    std::unique_ptr<OutputPort> port_;
    std::array<char, kRecordChars + 2> record_{};
    std::size_t count_ = 0;

    double paper_width_ = 0, paper_height_ = 0;  // mm
    double margin_x_ = 0, margin_y_ = 0;         // mm
    bool roll_ = false;
    int32_t x_ = 0, y_ = 0;
    bool zeta_pen_down_ = false;
    char pen_char_ = '1';
    PlotterExtras extras_;
};

}  // namespace tb
