#include "zavi/placement_transform.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "common/arith.hpp"
#include "zavi/units.hpp"

namespace tb::zavi {

namespace {

int32_t magnitude(int32_t v) { return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(v); }

int32_t map_row(const FixedRow& r, int32_t x, int32_t y) {
    const int32_t sum = add32(mul32(r.a, x), mul32(r.b, y));
    // An arithmetic shift of 32 or more leaves only the sign.
    const int32_t shifted = r.shift >= 32 ? (sum < 0 ? -1 : 0) : wrap32(sar(sum, r.shift));
    return add32(shifted, r.t);
}

// A coefficient (P.a - P.b) / (s0 - s1), the differences taken in 32 bits.
// A source side of zero length gives 0 (and the drawing is degenerate).
double coefficient(int32_t pa, int32_t pb, int32_t s0, int32_t s1) {
    const int32_t den = sub32(s0, s1);
    return den == 0 ? 0.0 : static_cast<double>(sub32(pa, pb)) / den;
}

}  // namespace

bool placement_has_no_area(int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, PlotPoint p1, PlotPoint p2,
                           PlotPoint p3) {
    if (sx0 == sx1 || sy0 == sy1) return true;
    // Each product of two 32-bit differences fits 64 bits.
    const int64_t ax = sub32(p2.x, p3.x), ay = sub32(p2.y, p3.y);
    const int64_t bx = sub32(p1.x, p2.x), by = sub32(p1.y, p2.y);
    return ax * by == ay * bx;
}

FixedRow fixed_row(double a, double b, double t, int32_t bound, bool* out_of_range) {
    FixedRow row;
    row.t = trunc32(t);
    if (!std::isfinite(a)) a = 0.0;
    if (!std::isfinite(b)) b = 0.0;
    if (a == 0.0 && b == 0.0) return row;

    int eb_bound = 0;
    std::frexp(static_cast<double>(bound), &eb_bound);
    const double f = std::ldexp(1.0, 30 - eb_bound);

    int ea = 0, eb = 0;
    double fa = std::frexp(a, &ea);
    double fb = std::frexp(b, &eb);
    int e = 0;
    if (ea < eb) {
        fa = std::ldexp(fa, ea - eb);
        e = eb;
    } else {
        fb = std::ldexp(fb, eb - ea);
        e = ea;
    }
    const double q = std::fabs(fa) < std::fabs(fb) ? f / fb : f / fa;
    int k = 0;
    std::frexp(q, &k);
    const double scale = std::ldexp(1.0, k - 1);
    row.a = trunc32(fa * scale);
    row.b = trunc32(fb * scale);
    int shift = (k - 1) - e;
    if (shift < 0) {
        if (out_of_range) *out_of_range = true;
        shift = 0;
    }
    row.shift = static_cast<int16_t>(shift > 32 ? 32 : shift);
    return row;
}

void PlacementTransform::reset() {
    level_ = 0;
    saved_.clear();
    affine_ = Affine{};
    fixed_ = FixedForm{};
    hidden_ = false;
}

PlotPoint PlacementTransform::nested_map(int32_t x, int32_t y) const {
    return {map_row(fixed_.x, x, y), map_row(fixed_.y, x, y)};
}

PlaceOutcome PlacementTransform::place(int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t bound,
                                       PlotPoint p1, PlotPoint p2, PlotPoint p3) {
    PlaceOutcome outcome;
    int32_t b = magnitude(bound);
    for (int32_t v : {sx0, sx1, sy0, sy1}) b = std::max(b, magnitude(v));

    // Above level 1 the enclosing transform is saved. With no room to save it
    // (or a level that would not fit its 16 bits) the level stays as it was,
    // and the new map is still built: composed with the enclosing one at a
    // deeper level, replacing it at level 1.
    if (level_ >= 1) {
        bool room = saved_.size() < capacity_ && level_ < std::numeric_limits<int16_t>::max();
        if (room) {
            try {
                saved_.push_back({affine_, fixed_, hidden_});
            } catch (const std::bad_alloc&) {
                room = false;
            }
        }
        if (room) ++level_;
        outcome.saved = room;
    } else {
        level_ = 1;
    }

    Affine local;
    local.m00 = coefficient(p2.x, p3.x, sx0, sx1);
    local.m01 = coefficient(p1.x, p2.x, sy0, sy1);
    local.tx = p1.x - sx0 * local.m00 - sy0 * local.m01;
    local.m10 = coefficient(p2.y, p3.y, sx0, sx1);
    local.m11 = coefficient(p1.y, p2.y, sy0, sy1);
    local.ty = p1.y - sx0 * local.m10 - sy0 * local.m11;
    outcome.degenerate = placement_has_no_area(sx0, sy0, sx1, sy1, p1, p2, p3);

    const bool composed = level_ >= 2;
    if (composed) {
        const Affine c = affine_;
        affine_.m00 = c.m00 * local.m00 + c.m01 * local.m10;
        affine_.m01 = c.m00 * local.m01 + c.m01 * local.m11;
        affine_.tx = c.m00 * local.tx + c.m01 * local.ty + c.tx;
        affine_.m10 = c.m10 * local.m00 + c.m11 * local.m10;
        affine_.m11 = c.m10 * local.m01 + c.m11 * local.m11;
        affine_.ty = c.m10 * local.tx + c.m11 * local.ty + c.ty;
    } else {
        affine_ = local;
    }
    fixed_.x = fixed_row(affine_.m00, affine_.m01, affine_.tx, b, &outcome.out_of_range);
    fixed_.y = fixed_row(affine_.m10, affine_.m11, affine_.ty, b, &outcome.out_of_range);
    // A drawing inside a hidden one stays hidden.
    hidden_ = (composed && hidden_) || outcome.degenerate || outcome.out_of_range;
    return outcome;
}

void PlacementTransform::end() {
    if (level_ <= 0) {
        level_ = 0;
        return;
    }
    --level_;
    if (level_ == 0) {
        hidden_ = false;
    } else if (!saved_.empty()) {
        affine_ = saved_.back().affine;
        fixed_ = saved_.back().fixed;
        hidden_ = saved_.back().hidden;
        saved_.pop_back();
    }
}

}  // namespace tb::zavi
