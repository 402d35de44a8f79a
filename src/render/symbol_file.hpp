// The symbol file (tb-plot.dat): the circle table used by every circle and
// arc, and the commands of up to 64 symbols; little-endian.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "render/load_failure.hpp"

namespace tb::render {

inline constexpr const char* kSymbolFileName = "tb-plot.dat";
inline constexpr int kMaxSymbols = 64;
inline constexpr int32_t kCircleRadius = 10000;  // radius of the circle table

// Symbol command words.
enum SymbolCommand : int16_t {
    kSymPolyline = -1,  // count = 2 x points, then x1, y1, x2, y2, ...
    kSymCircle = -2,    // count = radius, then x, y
    kSymArea = -3,      // count 1 = area start (solid), other = area end
    kSymEnd = -4,
    kSymOrigin = -5,    // count ignored, then x, y: the origin becomes (x, y)
    kSymMove = -6,      // count ignored, then dx, dy: the origin moves
};

struct SymbolFile {
    // Points (x, y) on a circle of radius 10000 in drawing order, as
    // x0, y0, x1, y1, ...; a closed circle ends on its first point.
    std::vector<int32_t> circle;
    // Words 0..63 start symbols 1..64 (<= 0: not defined); commands follow.
    std::vector<int16_t> words;
};

// Reads a whole symbol file; a file that ends early is refused.
std::optional<LoadFailure> read_symbols(std::FILE* file, SymbolFile& symbols);

// The start-up's load: PATH search for tb-plot.dat, then read_symbols.
std::optional<LoadFailure> load_symbols(SymbolFile& symbols);

// The bytes of a symbol file (the symbol builder's output).
std::string encode_symbols(const SymbolFile& symbols);

}  // namespace tb::render
