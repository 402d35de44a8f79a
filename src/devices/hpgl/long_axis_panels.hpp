// What the later panels of a long-axis page draw, sorted by panel while the
// page is interpreted, so that each panel's playback reads only its own
// drawing. One private work file (work_file.hpp) holds blocks of records,
// each block of one panel; a panel's blocks are listed in memory in the
// order written, its last block stays in memory until playback.
//
// Records are little-endian int32:
//   (0, pen)             select the pen
//   (1, x1, y1, x2, y2)  a pen-up move to (x1, y1), a pen-down line to (x2, y2)
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/le.hpp"
#include "devices/work_file.hpp"

namespace tb {

class LongAxisPanels {
public:
    static constexpr const char* kWorkFileName = "longaxis.work";
    // Block buffers of all panels together stay near this (more panels get
    // smaller blocks).
    static constexpr std::size_t kBufferBudget = 16u << 20;
    static constexpr std::size_t kSmallestBlock = 4096, kLargestBlock = 256u << 10;

    // Starts an empty page in a fresh work file; false when the file cannot
    // be created.
    bool start_page();
    // Sizes the blocks for a page of up to PANELS panels (more only cost
    // memory); takes effect only while nothing is stored.
    void plan(std::size_t panels);
    // Closes the work file; the page's records are gone.
    void close();
    bool is_open() const { return file_.is_open(); }

    // False when a block could not be written.
    bool add_pen(std::size_t panel, int32_t pen);
    bool add_line(std::size_t panel, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // Hands PANEL's records over in the order they were added: pen(p) and
    // line(x1, y1, x2, y2). False when a block could not be read.
    template <class Pen, class Line>
    bool play(std::size_t panel, Pen&& pen, Line&& line);

private:
    static constexpr std::size_t kPenBytes = 8, kLineBytes = 20;
    enum : int32_t { kPenTag = 0, kLineTag = 1 };
    struct Block {
        int64_t pos;
        uint32_t len;
    };
    struct Panel {
        std::vector<Block> blocks;
        std::unique_ptr<unsigned char[]> buffer;  // the block being filled
        std::size_t used = 0;
    };
    // Room for N more bytes in PANEL's block, written out first when full;
    // nullptr when that write failed.
    unsigned char* room(std::size_t panel, std::size_t n);
    // Hands the records of BYTES over; false on a record that is cut short.
    template <class Pen, class Line>
    static bool parse(const unsigned char* p, std::size_t n, Pen& pen, Line& line);

    WorkFile file_{kWorkFileName};
    std::vector<Panel> panels_;
    std::size_t block_bytes_ = kLargestBlock;
    int64_t end_ = 0;  // the length of the work file
    std::vector<unsigned char> scratch_;
};

// ---- template members ------------------------------------------------------

template <class Pen, class Line>
bool LongAxisPanels::parse(const unsigned char* p, std::size_t n, Pen& pen, Line& line) {
    std::size_t i = 0;
    while (i + kPenBytes <= n) {
        const int32_t tag = get_le32(p + i);
        if (tag == kPenTag) {
            pen(get_le32(p + i + 4));
            i += kPenBytes;
        } else if (tag == kLineTag && i + kLineBytes <= n) {
            const unsigned char* q = p + i + 4;
            line(get_le32(q), get_le32(q + 4), get_le32(q + 8),
                 get_le32(q + 12));
            i += kLineBytes;
        } else {
            return false;
        }
    }
    return i == n;
}

template <class Pen, class Line>
bool LongAxisPanels::play(std::size_t panel, Pen&& pen, Line&& line) {
    if (panel >= panels_.size()) return true;
    Panel& pn = panels_[panel];
    if (!pn.blocks.empty() && std::fflush(file_.file()) != 0) return false;
    scratch_.resize(block_bytes_);
    for (const Block& b : pn.blocks) {
        if (b.len > scratch_.size() || !file_.read_at(scratch_.data(), b.len, b.pos)) return false;
        if (!parse(scratch_.data(), b.len, pen, line)) return false;
    }
    return !pn.buffer || parse(pn.buffer.get(), pn.used, pen, line);
}

}  // namespace tb
