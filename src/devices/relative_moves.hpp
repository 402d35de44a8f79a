// What the incremental plotters (CalComp, ZETA) share: displacements cut
// into pieces that fit their 16-bit vectors, and the placement of a plot at
// the start of a roll.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "common/arith.hpp"

namespace tb {

constexpr int64_t kLargestVectorStep = 32767;

// One piece of a long displacement: the longer axis (whichever is beyond
// the limit) is cut to the limit and the other scaled with it, rounded half
// away from zero.
struct Displacement {
    int64_t dx, dy;
};
inline Displacement largest_piece(Displacement d) {
    const int64_t m = kLargestVectorStep;
    while (std::llabs(d.dx) > m || std::llabs(d.dy) > m) {
        if (d.dx < -m) {
            d = {-m, round_half_away(static_cast<double>(d.dy) * -static_cast<double>(m) / static_cast<double>(d.dx))};
        } else if (d.dx > m) {
            d = {m, round_half_away(static_cast<double>(d.dy) * static_cast<double>(m) / static_cast<double>(d.dx))};
        } else if (d.dy < -m) {
            d = {round_half_away(static_cast<double>(d.dx) * -static_cast<double>(m) / static_cast<double>(d.dy)), -m};
        } else {
            d = {round_half_away(static_cast<double>(d.dx) * static_cast<double>(m) / static_cast<double>(d.dy)), m};
        }
    }
    return d;
}

// Calls EMIT(dx, dy) for each piece of (DX, DY), each within +-32767 on
// both axes, until the whole displacement is covered. (0, 0) emits nothing.
template <typename Emit>
void for_each_vector(int64_t dx, int64_t dy, Emit&& emit) {
    while (dx != 0 || dy != 0) {
        const Displacement p = largest_piece({dx, dy});
        emit(static_cast<int32_t>(p.dx), static_cast<int32_t>(p.dy));
        dx -= p.dx;
        dy -= p.dy;
    }
}

// A paper code of 100 or more is roll paper.
constexpr bool is_roll_paper(int paper_code) { return paper_code >= 100; }

// On a roll the plot starts at the beginning of the paper: upright it keeps
// its row and goes to the left column, turned it keeps its column and goes
// to the top row (placements numbered column by column, 1 top left).
constexpr int16_t roll_placement(int16_t placement, int16_t orientation) {
    if (orientation == 0) {
        const int row = placement % 3;
        return static_cast<int16_t>(row == 0 ? 3 : row);
    }
    return static_cast<int16_t>((placement - 1) / 3 * 3 + 1);
}

}  // namespace tb
