// The key decoder on arbitrary bytes: never fails, and how the bytes are cut
// into reads never changes the keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/key_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<tb::Key> whole = tb::decode_keys(bytes);
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    tb::KeyDecoder d;
    d.feed(bytes.substr(0, cut));
    d.feed(bytes.substr(cut));
    d.flush();
    std::vector<tb::Key> split;
    while (auto k = d.next()) split.push_back(*k);
    if (split != whole) std::abort();
    return 0;
}
