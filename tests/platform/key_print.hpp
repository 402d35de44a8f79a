// Readable keys in test failure messages.
#pragma once
#include <ostream>

#include "platform/key.hpp"

namespace tb {
inline void PrintTo(const Key& k, std::ostream* os) {
    *os << "{scan " << int(k.scan) << ", char " << int(k.ch) << "}";
}
}  // namespace tb
