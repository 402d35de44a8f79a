/*
 * Turns a pattern number into the directions and spacing factors of its passes, or into a mark for
 * solid fill. The named passes carry factor 0 until one() or two() puts it in, and hatch_pattern()
 * hands out a copy of the table entry.
 */
#include "devices/shading/hatch_patterns.hpp"

#include <array>

namespace tb {

namespace {

constexpr int32_t kDiag = 23170;   // 32768 * cos 45 degrees
constexpr int32_t kFull = 32768;
constexpr int32_t kSteep = 7092;   // 32768 * cos 77.5 degrees
// 32768 * sin 77.5 degrees, equally cos 12.5. The squares of a pass's cos and sin must add up to
// about 32768 squared, or the turn into the hatch frame would scale the area too.
constexpr int32_t kShallow = 31991;

constexpr HatchPass kDown45{0, kDiag, -kDiag};   // -45 degrees
constexpr HatchPass kUp45{0, kDiag, kDiag};      // 45 degrees
constexpr HatchPass kVertical{0, 0, kFull};      // 90 degrees
constexpr HatchPass kHorizontal{0, kFull, 0};    // 0 degrees
constexpr HatchPass kSteep77{0, kSteep, kShallow};     // 77.5 degrees
constexpr HatchPass kShallow12{0, kShallow, -kSteep};  // -12.5 degrees

constexpr HatchPass with(HatchPass p, int32_t factor) {
    p.factor = factor;
    return p;
}

struct Entry {
    bool solid;
    HatchPass first;
    bool has_second;
    HatchPass second;
};

constexpr Entry one(int32_t factor, HatchPass p) { return {false, with(p, factor), false, {}}; }
constexpr Entry two(int32_t factor, HatchPass p, int32_t factor2, HatchPass q) {
    return {false, with(p, factor), true, with(q, factor2)};
}

constexpr std::array<Entry, 20> kPatterns{{
    one(4, kDown45),                          // 1
    one(4, kUp45),                            // 2
    two(4, kUp45, 4, kDown45),                // 3
    one(2, kDown45),                          // 4
    one(2, kUp45),                            // 5
    two(2, kUp45, 2, kDown45),                // 6
    one(2, kVertical),                        // 7
    one(2, kHorizontal),                      // 8
    {true, {}, false, {}},                    // 9 solid fill
    two(2, kVertical, 2, kHorizontal),        // 10
    one(4, kVertical),                        // 11
    one(4, kHorizontal),                      // 12
    two(4, kVertical, 4, kHorizontal),        // 13
    two(4, kDown45, 2, kHorizontal),          // 14
    two(4, kUp45, 2, kHorizontal),            // 15
    two(2, kDown45, 4, kVertical),            // 16
    two(2, kUp45, 4, kVertical),              // 17
    one(3, kSteep77),                         // 18
    one(3, kShallow12),                       // 19
    two(3, kSteep77, 3, kShallow12),          // 20
}};

}  // namespace

std::optional<HatchPattern> hatch_pattern(int pattern) {
    // Without this check pattern 0 would give index -1, which the cast turns into a huge one.
    if (pattern < 1 || pattern > static_cast<int>(kPatterns.size())) return std::nullopt;
    const Entry& e = kPatterns[static_cast<std::size_t>(pattern - 1)];
    HatchPattern p;
    p.solid = e.solid;
    p.first = e.first;
    if (e.has_second) p.second = e.second;
    return p;
}

}  // namespace tb
