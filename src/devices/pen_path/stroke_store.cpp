/*
 * Gathers a page's pen movements into strokes and keeps their points in one growing sequence, the
 * older part in a work file and the rest in memory. Calls run begin, add, finish, and put stores
 * each point. A stroke holds only the index of its first point, so points can read it back from
 * either part or across both.
 */
#include "devices/pen_path/stroke_store.hpp"

#include <algorithm>
#include <cstdio>

namespace tb {

StrokeStore::StrokeStore(std::size_t memory_bytes)
    : memory_points_(std::max<std::size_t>(memory_bytes / sizeof(PathPoint), 16)) {}

void StrokeStore::clear() {
    memory_.clear();
    spilled_points_ = 0;
    file_.close();
    strokes_.clear();
    open_ = dot_pending_ = false;
}

bool StrokeStore::put(PathPoint p) {
    if (memory_.size() == memory_points_) {
        if (!file_.is_open() && !file_.create()) return false;
        const std::size_t n = memory_.size();
        if (std::fwrite(memory_.data(), sizeof(PathPoint), n, file_.file()) != n) return false;
        spilled_points_ += n;
        memory_.clear();
    }
    memory_.push_back(p);
    return true;
}

void StrokeStore::begin(int16_t pen, int32_t frame, PathPoint start) {
    finish();
    // The start is not stored yet: add or finish puts it first, so this index stays right and an
    // undrawn stroke takes no room.
    current_ = Stroke{spilled_points_ + memory_.size(), 0, pen, frame, start, start};
    open_ = true;
    dot_pending_ = false;
    last_ = start;
}

bool StrokeStore::add(PathPoint p) {
    if (!open_) begin(current_.pen, current_.frame, last_);
    if (p == last_) {
        // A chord of no length: a dot while the stroke has nothing else.
        if (current_.count == 0) dot_pending_ = true;
        return true;
    }
    if (current_.count == 0 && !put(current_.start)) return false;
    if (current_.count == 0) current_.count = 1;
    dot_pending_ = false;
    if (!put(p)) return false;
    ++current_.count;
    current_.end = last_ = p;
    return true;
}

bool StrokeStore::finish() {
    if (!open_) return true;
    open_ = false;
    if (current_.count == 0 && dot_pending_) {
        if (!put(current_.start) || !put(current_.start)) return false;
        current_.count = 2;
    }
    dot_pending_ = false;
    // A count of 1 is left when the start was stored but the next point was not.
    if (current_.count >= 2) strokes_.push_back(current_);
    return true;
}

bool StrokeStore::points(const Stroke& s, std::vector<PathPoint>& out) {
    out.resize(s.count);
    uint64_t i = s.first;
    std::size_t k = 0;
    if (i < spilled_points_) {
        // With 32 points spilled, a stroke of 5 from index 30 takes 2 from the file and then
        // memory_[0] to memory_[2].
        const auto from_file = static_cast<std::size_t>(std::min<uint64_t>(spilled_points_ - i, s.count));
        // Points may still sit in the stdio buffer, so they are flushed before the read.
        if (std::fflush(file_.file()) != 0 ||
            !file_.read_at(reinterpret_cast<unsigned char*>(out.data()), from_file * sizeof(PathPoint),
                           static_cast<int64_t>(i * sizeof(PathPoint))))
            return false;
        k = from_file;
        i += from_file;
    }
    for (; k < s.count; ++k, ++i) out[k] = memory_[static_cast<std::size_t>(i - spilled_points_)];
    return true;
}

}  // namespace tb
