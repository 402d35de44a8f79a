/*
 * Gathers each panel's records in its own memory block and appends full blocks to one shared work
 * file; the add methods only encode, while room decides when to write and notes where.
 */
#include "devices/hpgl/long_axis_panels.hpp"

#include <algorithm>

namespace tb {

bool LongAxisPanels::start_page() {
    panels_.clear();
    end_ = 0;
    return file_.create();
}

void LongAxisPanels::plan(std::size_t panels) {
    // Buffers already allocated keep their old size, so a larger one here would let room write
    // past their ends.
    if (!panels_.empty()) return;
    // For 100 panels each block is 167772 bytes; 64 or fewer get the largest.
    block_bytes_ = std::clamp(kBufferBudget / std::max<std::size_t>(panels, 1), kSmallestBlock, kLargestBlock);
}

void LongAxisPanels::close() {
    file_.close();
    panels_.clear();
    panels_.shrink_to_fit();
}

unsigned char* LongAxisPanels::room(std::size_t panel, std::size_t n) {
    if (panel >= panels_.size()) panels_.resize(panel + 1);
    Panel& pn = panels_[panel];
    if (!pn.buffer) {
        // Left uninitialised: only what is filled is ever read.
        pn.buffer.reset(new unsigned char[block_bytes_]);
        pn.used = 0;
    }
    // A record that does not fit starts the next block, so playback can parse each block alone.
    if (pn.used + n > block_bytes_) {
        if (!file_.is_open() || std::fwrite(pn.buffer.get(), 1, pn.used, file_.file()) != pn.used) return nullptr;
        pn.blocks.push_back({end_, static_cast<uint32_t>(pn.used)});
        end_ += static_cast<int64_t>(pn.used);
        pn.used = 0;
    }
    unsigned char* p = pn.buffer.get() + pn.used;
    pn.used += n;
    return p;
}

bool LongAxisPanels::add_pen(std::size_t panel, int32_t pen) {
    unsigned char* p = room(panel, kPenBytes);
    if (!p) return false;
    put_le32(p, kPenTag);
    put_le32(p + 4, pen);
    return true;
}

bool LongAxisPanels::add_line(std::size_t panel, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    unsigned char* p = room(panel, kLineBytes);
    if (!p) return false;
    put_le32(p, kLineTag);
    put_le32(p + 4, x1);
    put_le32(p + 8, y1);
    put_le32(p + 12, x2);
    put_le32(p + 16, y2);
    return true;
}

}  // namespace tb
