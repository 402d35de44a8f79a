// Arbitrary bytes typed into tb-vaze's command window: the command language
// with its options and limits, the file selection and the hand-over.
#include <cstdint>
#include <string_view>

#include "vaze_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > tb::fuzz::kMaxKeyBytes) return 0;
    tb::fuzz::run_vaze({}, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
