// Arbitrary bytes as a plot file, plotted by tb-plot's start-up onto the
// plotters of the fuzz plotter table (or whatever device its spool header
// names), writing to files.
#include <cstdint>
#include <string_view>

#include "plot_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tb::fuzz::enter_plot_directory();
    tb::fuzz::plot_job(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
