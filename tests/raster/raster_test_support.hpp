// Shared by the raster tests: pictures of dots written and shown as text.
#pragma once
#include <string>
#include <vector>

#include "support/decoders/raster.hpp"

namespace tb::test {

// A picture written as rows of '#' (dot) and '.' (none).
inline Dots dots_from(const std::vector<std::string>& rows) {
    Dots d;
    for (const std::string& r : rows) {
        std::vector<bool> row;
        for (char c : r) row.push_back(c == '#');
        d.push_back(row);
    }
    return d;
}

inline std::string picture(const Dots& d) {
    std::string s;
    for (const auto& row : d) {
        for (bool b : row) s += b ? '#' : '.';
        s += '\n';
    }
    return s;
}

}  // namespace tb::test
