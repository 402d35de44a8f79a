// The driver for HP-GL pen plotters (device type 2).
//
// It mirrors the plotter's pen and position and sends an instruction only
// when one of them changes. On a port that answers (a serial line, a socket) it asks the plotter for its
// model, its scaling points and its pen state; elsewhere those come from the
// device configuration file (see hpgl_config.hpp). Output goes through a
// 256-byte buffer to the port layer, paced as the file's HANDSHAKE says.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "devices/device.hpp"
#include "devices/hpgl/hpgl_config.hpp"
#include "devices/plotter_extras.hpp"
#include "devices/port.hpp"

namespace tb {

class HpglLongAxis;

struct HpglOptions {
    PortOptions port;
};

class HpglDriver : public DeviceDriver {
public:
    static constexpr int32_t kNoPosition = 2000000000;
    static constexpr std::size_t kBufferSize = 256;
    static constexpr const char* kDefaultConfigFile = "tb-hpgl.cfg";

    explicit HpglDriver(DeviceContext ctx, HpglOptions options = {});
    ~HpglDriver() override;

    void open_device() override;
    void set_scaling() override;
    void move_to(int32_t x, int32_t y) override;
    void draw_to(int32_t x, int32_t y) override;
    void select_pen(int16_t pen) override;
    void end_page(int16_t kind) override;
    void close_device() override;
    const PlotterExtras* plotter_extras() const override { return &extras_; }
    int32_t frame_of(int32_t x, int32_t y) const override;
    int carousel_pen(int16_t pen) const override { return pen_digit(pens_, pen) - '0'; }

    // The physical pen for an engine pen: "8123456781234567", or with six
    // pens "6123456123456123".
    static char pen_digit(int16_t pens, int16_t pen);
    // "hpgl01.out", "hpgl02.out", ... for file-per-page output.
    static std::string output_file_name(int number);

    // State read by tests and by the long-axis mode.
    int16_t pens() const { return pens_; }
    int16_t page_mode() const { return page_mode_; }
    int16_t pen_number() const { return pen_number_; }
    bool p1p2_known() const { return p1p2_known_; }
    std::array<int32_t, 4> p1p2() const { return {p1x_, p1y_, p2x_, p2y_}; }
    int file_number() const { return file_number_; }
    int read_limit() const { return read_limit_; }
    DeviceContext& context() { return ctx_; }
    HpglLongAxis* long_axis() { return long_axis_.get(); }

    // Plotter primitives for the long-axis mode: the plain pen-up move and
    // pen-down draw, buffered output, and the plotter queries.
    void hpgl_move_to(int32_t x, int32_t y);
    void hpgl_draw_to(int32_t x, int32_t y);
    void reserve(std::size_t n);
    void append(std::string_view bytes);
    void flush() { reserve(1000); }
    // Forgets position, open PD and selected pen (the next draw re-selects).
    void forget_plotter_state();
    // Sends QUERY followed by DC1 and reads the answer line (commas read as
    // blanks), keeping at most CAP characters of it.
    std::string query(std::string_view query, std::size_t cap = 128);
    // The first COUNT integers of an answer; nullopt when it has fewer.
    static std::optional<std::array<int32_t, 4>> parse_numbers(std::string_view line, int count);
    void set_p1p2(const std::array<int32_t, 4>& p);

private:
    struct LoadedConfig {
        bool found = false;
        HpglConfig cfg;
        PlotterExtras extras;
    };
    LoadedConfig load_configuration(const std::string& name);
    void read_configuration(const std::string& name, const LoadedConfig& loaded);
    // WHY (lines ending in \n), "Plot aborted.", a key, then status 2.
    [[noreturn]] void plot_aborted(const std::string& why);
    static bool within_reach(const std::array<int32_t, 4>& p);
    [[noreturn]] void scaling_points_refused(const std::string& answer);
    void identify_plotter();
    void wait_for_pen_down();
    void next_page_file();
    std::string read_reply_line(std::size_t cap);
    std::string pen_motion(char digit);
    void write_buffer();
    // Writing into room a reserve has made: the free end of the buffer, text
    // and a number in decimal (at most kMaxNumber characters).
    static constexpr std::size_t kMaxNumber = 11;
    char* room();
    void put_text(std::string_view text);
    void put_number(int32_t v);

    HpglOptions options_;
    std::unique_ptr<OutputPort> port_;
    std::array<uint8_t, kBufferSize> buffer_{};
    std::size_t used_ = 0;

    int16_t pens_ = 0;
    int16_t page_mode_ = kPagePrompt;
    bool p1p2_known_ = false;
    int32_t p1x_ = 0, p1y_ = 0, p2x_ = 0, p2y_ = 0;
    int32_t last_x_ = kNoPosition, last_y_ = kNoPosition;
    bool pen_is_down_ = false;
    int16_t pen_number_ = 0;
    char pen_digit_ = '\0';   // digit of the current pen; '\0' none
    char sent_digit_ = '\0';  // digit of the last SP sent; '\0' none
    int read_limit_ = 30;
    int file_number_ = 1;
    std::unique_ptr<HpglLongAxis> long_axis_;
    PlotterExtras extras_;
    // VS and FS last sent; none since the plotter's state was forgotten,
    // kDefaultSent after "VS;" or "FS;" (no pen's value is 0).
    static constexpr double kDefaultSent = 0;
    std::optional<double> sent_speed_;
    std::optional<int> sent_force_;
};

}  // namespace tb
