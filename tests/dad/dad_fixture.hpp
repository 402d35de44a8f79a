// Small helpers for building DAD byte streams in tests.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "dad/writer.hpp"

namespace tb::dad::test {

struct Rec {
    int16_t opcode;
    int16_t count;
    std::vector<int32_t> items;
    std::string text;  // stored trailing bytes
};

inline void append(std::string& out, const Rec& r) {
    std::string why;
    ASSERT_TRUE(encode_record(out, r.opcode, r.count, r.items, r.text, &why)) << why;
}

inline std::string stream(std::initializer_list<Rec> recs) {
    std::string out;
    for (const Rec& r : recs) append(out, r);
    return out;
}

}  // namespace tb::dad::test
