// The driver for printers and raster plotters (device type 5).
//
// A page of dots does not fit in memory, so the page is made in two passes:
// while the plot is interpreted the driver only records the clipped vectors
// in device dots (vector_file.hpp); at the page end it rasterises the page
// strip by strip (strip_buffer.hpp) and sends each output line wrapped in
// the printer's own control bytes, all from the device configuration file
// (raster_config.hpp, default "tb-prpl.cfg").
//
// Device x runs along the paper feed (one raster line per dot), device y
// across it (8 * line_bytes dots per raster line).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/device.hpp"
#include "devices/port.hpp"
#include "devices/raster/raster_config.hpp"
#include "devices/raster/vector_file.hpp"

namespace tb {

class StripBuffer;

struct RasterOptions {
    PortOptions port;
};

class RasterDriver : public DeviceDriver {
public:
    static constexpr const char* kOutputFile = "raster.out";
    static constexpr const char* kDefaultConfigFile = "tb-prpl.cfg";
    static constexpr const char* kVectorFile = "vector.dat";
    static constexpr const char* kIndexFile = "vector.map";

    explicit RasterDriver(DeviceContext ctx, RasterOptions options = {});
    ~RasterDriver() override;

    void open_device() override;
    void set_scaling() override;
    void move_to(int32_t x, int32_t y) override;
    void draw_to(int32_t x, int32_t y) override;
    void select_pen(int16_t pen) override;
    void end_page(int16_t kind) override;
    void close_device() override;

    // State read by tests.
    const RasterConfig& config() const { return cfg_; }
    int port_index() const { return port_ ? port_->port() : -1; }

private:
    [[noreturn]] void configuration_failure(const std::string& name, const std::string& why);
    [[noreturn]] void work_file_failure(const char* what, const std::string& name);
    void read_configuration(const std::string& name);
    void create_work_files();
    int16_t pen_attribute() const;
    void write(const uint8_t* bytes, std::size_t count);
    void write(const std::vector<uint8_t>& bytes) {
        if (!bytes.empty()) write(bytes.data(), bytes.size());
    }
    // Rasterises the recorded page; false when the user aborted it.
    bool print_page();

    RasterOptions options_;
    RasterConfig cfg_;
    WorkFile dat_{kVectorFile};
    WorkFile map_{kIndexFile};
    VectorWriter writer_{dat_, map_};
    std::unique_ptr<StripBuffer> strip_;
    std::unique_ptr<OutputPort> port_;
    std::vector<uint8_t> line_;  // pre, data, post
    int16_t pen_ = 0;
};

}  // namespace tb
