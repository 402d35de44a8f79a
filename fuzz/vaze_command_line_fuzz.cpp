// Arbitrary bytes as tb-vaze's command line and keys: the words up to the
// first NUL, one per line, are the arguments (the mode word first: START,
// RESTART, TBXLINK, BATCH or none); the rest is typed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vaze_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = std::min(bytes.find('\0'), bytes.size());
    const std::string_view keys = nul < bytes.size() ? bytes.substr(nul + 1) : std::string_view{};
    if (keys.size() > tb::fuzz::kMaxKeyBytes) return 0;
    std::vector<std::string> args;
    for (std::string_view words = bytes.substr(0, nul); !words.empty();) {
        const std::size_t end = std::min(words.find('\n'), words.size());
        args.emplace_back(words.substr(0, end));
        words.remove_prefix(std::min(end + 1, words.size()));
    }
    tb::fuzz::run_vaze(args, keys);
    return 0;
}
