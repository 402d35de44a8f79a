// A key as the PC keyboard reports it: a scan code and a character code
// (0 for the extended keys: function keys, cursor keys, Home, End, ...).
#pragma once
#include <cstdint>

namespace tb {

struct Key {
    uint8_t scan = 0;
    uint8_t ch = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

// Scan codes of the keys the programs look at.
namespace scan {
constexpr uint8_t kEsc = 1;
constexpr uint8_t kBackspace = 14;
constexpr uint8_t kTab = 15;
constexpr uint8_t kEnter = 28;
constexpr uint8_t kSpace = 57;
constexpr uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr uint8_t kF10 = 68;
constexpr uint8_t kF11 = 133;
constexpr uint8_t kF12 = 134;
constexpr uint8_t kHome = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kPgUp = 73;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPgDn = 81;
constexpr uint8_t kIns = 82;
constexpr uint8_t kDel = 83;
}  // namespace scan

constexpr Key kEnterKey{scan::kEnter, 13};
constexpr Key kEscKey{scan::kEsc, 27};

}  // namespace tb
