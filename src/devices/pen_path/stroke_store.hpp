// The strokes of one page as they were drawn: each a pen, the frame of a
// roll it starts on, a start point and the points it is drawn through.
// Zero-length chords are dropped as the points come, except that a stroke
// of nothing else keeps one (a dot). Points beyond the memory budget go
// to a private work file; the strokes' index stays in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/work_file.hpp"

namespace tb {

struct PathPoint {
    int32_t x, y;
    bool operator==(const PathPoint&) const = default;
};

struct Stroke {
    uint64_t first;  // the index of its start point
    uint32_t count;  // points, the start included: 2 at least
    int16_t pen;
    int32_t frame;
    PathPoint start, end;
    // False for a stroke that runs over more than one frame of a roll: the
    // frames' cuts are reckoned from its start, so it keeps its direction.
    bool reversible = true;
};

class StrokeStore {
public:
    static constexpr std::size_t kMemoryBytes = 16u << 20;

    explicit StrokeStore(std::size_t memory_bytes = kMemoryBytes);

    // Forgets every stroke (the work file, if any, is closed).
    void clear();
    // A stroke starts at START, drawn with PEN; the open one is finished.
    void begin(int16_t pen, int32_t frame, PathPoint start);
    // The open stroke goes on to P. False when the work file failed.
    bool add(PathPoint p);
    // Finishes the open stroke (a stroke that was never drawn is dropped).
    bool finish();
    bool open() const { return open_; }
    // The open stroke keeps its direction.
    void keep_direction() { current_.reversible = false; }

    const std::vector<Stroke>& strokes() const { return strokes_; }
    // The points of S into OUT; false when they cannot be read back.
    bool points(const Stroke& s, std::vector<PathPoint>& out);
    bool spilled() const { return spilled_points_ > 0; }
    bool empty() const { return strokes_.empty() && !open_; }

private:
    bool put(PathPoint p);

    std::size_t memory_points_;
    std::vector<PathPoint> memory_;  // the points after the spilled ones
    uint64_t spilled_points_ = 0;
    WorkFile file_{"strokes.work"};
    std::vector<Stroke> strokes_;
    bool open_ = false;
    bool dot_pending_ = false;  // drawn only to its start point so far
    Stroke current_{};
    PathPoint last_{0, 0};
};

}  // namespace tb
