// Little-endian words from a stdio stream, for the data file loaders.
#pragma once
#include <cstdint>
#include <cstdio>

#include "common/le.hpp"

namespace tb::render {

inline bool read_le16(std::FILE* f, int16_t& v) {
    unsigned char b[2];
    if (std::fread(b, 1, 2, f) != 2) return false;
    v = get_le16(b);
    return true;
}

inline bool read_le32(std::FILE* f, int32_t& v) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    v = get_le32(b);
    return true;
}

}  // namespace tb::render
