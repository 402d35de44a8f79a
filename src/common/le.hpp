// Little-endian reading and writing of the 16- and 32-bit integers that
// every binary file of the system uses.
#pragma once
#include <cstdint>
#include <string>

namespace tb {

// The bytes are joined unsigned and only then taken as signed, so 0xFE 0xFF gives 0xFFFE, which is
// -2. p needs two readable bytes but no alignment.
inline int16_t get_le16(const unsigned char* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline int32_t get_le32(const unsigned char* p) {
    // Each byte is widened to uint32_t before its shift; left as an int, a top byte of 0x80 or
    // more shifted by 24 would not fit.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

inline void put_le16(unsigned char* p, int16_t v) {
    auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<unsigned char>(u & 0xff);
    p[1] = static_cast<unsigned char>(u >> 8);
}

inline void put_le32(unsigned char* p, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u & 0xff);
    p[1] = static_cast<unsigned char>((u >> 8) & 0xff);
    p[2] = static_cast<unsigned char>((u >> 16) & 0xff);
    p[3] = static_cast<unsigned char>(u >> 24);
}

// The length is passed to append explicitly, so zero bytes are kept.
inline void append_le16(std::string& out, int16_t v) {
    unsigned char b[2];
    put_le16(b, v);
    out.append(reinterpret_cast<const char*>(b), 2);
}

inline void append_le32(std::string& out, int32_t v) {
    unsigned char b[4];
    put_le32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

}  // namespace tb
