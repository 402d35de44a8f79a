// Arbitrary bytes as the font file tb-plot.fnt, loaded for a plot with
// texts in both fonts on the HP-GL plotter.
#include <cstdint>
#include <string_view>

#include "plot_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tb::fuzz::plot_with_file("tb-plot.fnt", std::string_view(reinterpret_cast<const char*>(data), size),
                             tb::fuzz::kHpglPlotter);
    return 0;
}
