// Arbitrary bytes as the subroutine library tb-plot.lib, loaded for a plot
// that calls subroutines 0 to 7 on the HP-GL plotter.
#include <cstdint>
#include <string_view>

#include "plot_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tb::fuzz::plot_with_file("tb-plot.lib", std::string_view(reinterpret_cast<const char*>(data), size),
                             tb::fuzz::kHpglPlotter);
    return 0;
}
