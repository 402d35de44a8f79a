// The placement transform of nested drawings.
//
// A symbol drawing (BU..EU) or an embedded drawing (DE..EOF) has its own
// coordinates; the transform maps them to plot units of the main drawing.
// It is kept as a double-precision affine map for composing nested levels
// and as a fixed-point form (two 32-bit coefficients, a translation and a
// shift per output coordinate) for mapping the many coordinates of the
// drawing with integer arithmetic only. A stack keeps the transforms of the
// enclosing drawings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace tb::zavi {

struct PlotPoint {
    int32_t x = 0, y = 0;
    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// X' = m00 X + m01 Y + tx, Y' = m10 X + m11 Y + ty, in plot units.
struct Affine {
    double m00 = 1, m01 = 0, tx = 0;
    double m10 = 0, m11 = 1, ty = 0;
};

// One output coordinate: ((a X + b Y) >> shift) + t, in wrapping 32-bit
// arithmetic.
struct FixedRow {
    int32_t a = 0, b = 0, t = 0;
    int16_t shift = 0;
};

struct FixedForm {
    FixedRow x, y;
};

// What place() had to work around; the converter reports these. A
// degenerate or out-of-range drawing is hidden: nothing of it is drawn.
struct PlaceOutcome {
    bool saved = true;          // false: no room to save the enclosing transform
    bool degenerate = false;    // a source side of zero length, or a target of no area
    bool out_of_range = false;  // mapped values beyond 2^30 (no fixed-point form exists)
};

// The fixed-point form of one row for coordinates of magnitude up to bound.
// A row whose coefficients are both 0 (or not finite) maps everything to t.
FixedRow fixed_row(double a, double b, double t, int32_t bound, bool* out_of_range = nullptr);

// Whether placing the source rectangle (sx0, sy0)-(sx1, sy1) onto P1, P2, P3
// (as place() does) has no area: a source side of length 0, or target sides
// P2-P3 and P1-P2 that are parallel or of length 0, so that the drawing
// would fall onto a line or a point. Exact, in integers.
bool placement_has_no_area(int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, PlotPoint p1, PlotPoint p2,
                           PlotPoint p3);

class PlacementTransform {
public:
    // CAPACITY limits the saved transforms (no room beyond it behaves as an
    // allocation failure); the default is unlimited.
    explicit PlacementTransform(std::size_t capacity = std::numeric_limits<std::size_t>::max())
        : capacity_(capacity) {}

    // Nesting level 0: the identity.
    void reset();

    int level() const { return level_; }

    PlotPoint map(int32_t x, int32_t y) const { return level_ == 0 ? PlotPoint{x, y} : nested_map(x, y); }
    PlotPoint map(PlotPoint p) const { return map(p.x, p.y); }

    // Opens a nested drawing whose source rectangle (sx0, sy0)-(sx1, sy1) is
    // mapped with (sx0, sy0) to p1, (sx0, sy1) to p2 and (sx1, sy1) to p3;
    // bound is a magnitude no source coordinate exceeds.
    PlaceOutcome place(int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t bound, PlotPoint p1,
                       PlotPoint p2, PlotPoint p3);

    // Closes the innermost nested drawing. At level 0 nothing happens.
    void end();

    // True inside a drawing whose placement (or an enclosing one) was
    // degenerate or out of range: the writer draws nothing there, and the
    // conversion goes on after the drawing ends.
    bool hidden() const { return hidden_; }

    const Affine& affine() const { return affine_; }
    const FixedForm& fixed() const { return fixed_; }

private:
    PlotPoint nested_map(int32_t x, int32_t y) const;

    struct Saved {
        Affine affine;
        FixedForm fixed;
        bool hidden;
    };

    int16_t level_ = 0;
    Affine affine_;
    FixedForm fixed_;
    bool hidden_ = false;
    std::vector<Saved> saved_;  // newest last
    std::size_t capacity_;
};

}  // namespace tb::zavi
