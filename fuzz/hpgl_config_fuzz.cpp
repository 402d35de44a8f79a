// Arbitrary bytes as the HP-GL plotter's device configuration file (PAGE
// STREAM: long-axis mode), read at the plotter's opening and used for a plot
// of two pages.
#include <cstdint>
#include <string_view>

#include "plot_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tb::fuzz::plot_with_file(tb::fuzz::kDeviceConfig, std::string_view(reinterpret_cast<const char*>(data), size),
                             tb::fuzz::kHpglPlotter);
    return 0;
}
