// Helpers for APS tests: encoding and decoding in memory.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aps/convert.hpp"
#include "aps/decoder.hpp"
#include "aps/encoder.hpp"
#include "dad/byte_source.hpp"
#include "dad/writer.hpp"

namespace tb::aps::test {

// The APS text of DAD bytes, as bin2aps writes it.
inline std::string to_aps(const std::string& dad_bytes) {
    std::string out, why;
    dad::MemorySource src(dad_bytes);
    Encoder e(out);
    EncodeResult r = encode_dad(src, e);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(e.finish(why)) << why;
    return out;
}

struct Decoded {
    bool opened = false;
    ConvertResult result;
    std::string dad;  // the DAD bytes written
    DecodeFault fault = DecodeFault::none;
};

inline Decoded from_aps(const std::string& aps, bool insert_spool_header = false) {
    Decoded d;
    MemoryInput in(aps);
    Decoder decoder(in);
    d.opened = decoder.open();
    if (d.opened) {
        dad::RecordWriter w(d.dad);
        d.result = decode_to_dad(decoder, w, insert_spool_header);
    } else {
        d.result.message = decoder.error().message;
    }
    d.fault = decoder.error().fault;
    return d;
}

// Splits APS text into its lines (without line ends).
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = nl + 1;
    }
    return lines;
}

}  // namespace tb::aps::test
