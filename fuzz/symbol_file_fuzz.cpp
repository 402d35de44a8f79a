// Arbitrary bytes as the symbol file tb-plot.dat, loaded for a plot with
// symbols 1 to 3 and 9 on the HP-GL plotter.
#include <cstdint>
#include <string_view>

#include "plot_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tb::fuzz::plot_with_file("tb-plot.dat", std::string_view(reinterpret_cast<const char*>(data), size),
                             tb::fuzz::kHpglPlotter);
    return 0;
}
