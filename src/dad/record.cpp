#include "dad/record.hpp"

namespace tb::dad {

namespace {

// The stored length is the item at `index`, or for a computed record the
// pair at `index` when its mode is 0 (a plain value).
int32_t length_item(int16_t raw_count, const int32_t* items, int index) {
    int32_t len = 0;
    if (raw_count > index) {
        len = items[index];
    } else if (raw_count < 0 && -static_cast<int>(raw_count) >= 2 * (index + 1)) {
        if (items[2 * index] == mode::kValue) len = items[2 * index + 1];
    }
    return len > 0 ? len : 0;
}

}  // namespace

int32_t stored_text_length(int16_t opcode, int16_t raw_count, const int32_t* items) {
    if (opcode == kText) return length_item(raw_count, items, 2);
    if (opcode == kTextArgument) return length_item(raw_count, items, 0);
    return 0;
}

}  // namespace tb::dad
