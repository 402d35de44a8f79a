// The raster driver's record of a page: the clipped vectors in device dots,
// laid out along the paper feed in bands of strips, so that each strip reads
// only the vectors of its own band. A line is recorded in every band whose
// strips it can reach.
//
// vector.dat is made of blocks of at most 64 KiB, each holding vectors of
// one band. A block starts with a 16-byte header: the position (64-bit) and
// length (32-bit) of the band's previous block, length 0 when there is
// none, and 4 zero bytes. Records of two 16-bit little-endian integers follow:
//   (-1, p) a polyline drawn with pen attribute p starts; its first point follows
//   (x, y)  a point, x >= 0; every point after a polyline's first ends a line
// A polyline never runs on from one block to the next.
//
// vector.map, written at the page end: strip lines, strips per band, bands
// and the reach of the page (the last row a line touches, the second dot of
// the wide pen 2 included; -1 when there is none), 32-bit each; then per
// band the position (64-bit) and length (32-bit) of its last block and 4
// zero bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/work_file.hpp"

namespace tb {

inline constexpr int16_t kPolylineStart = -1;

// Records the vectors of one page.
class VectorWriter {
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    static constexpr std::size_t kBlockHeader = 16;
    static constexpr int32_t kMaxBands = 32;  // the write buffers: 2 MiB at most
    static constexpr int32_t kNoPoint = -2000000;

    VectorWriter(WorkFile& dat, WorkFile& map) : dat_(dat), map_(map) {}

    // The page geometry: STRIP_LINES rows per strip, ROWS rows along the
    // paper (more rows only make the last band longer). Takes effect at the
    // next start_page.
    void set_layout(int32_t strip_lines, int32_t rows);
    // A fresh writer state for a page recorded into freshly created files.
    void start_page();
    void move_to(int32_t x, int32_t y);
    void draw_to(int32_t x, int32_t y, int16_t attribute);
    // The next line starts a new polyline.
    void break_polyline() { last_x_ = last_y_ = kNoPoint; }
    // Writes the bands' last blocks and the index; flushes both files.
    void finish_page();

    // False once a write to either file has failed; failed_file() names it.
    bool ok() const { return failed_ == nullptr; }
    const std::string& failed_file() const;

private:
    struct Band {
        std::size_t used = kBlockHeader;  // bytes of the block buffer in use
        int64_t prev_pos = 0;             // the band's last block written
        uint32_t prev_len = 0;
        uint64_t last_seq = 0;  // the line last recorded here
    };
    unsigned char* block(std::size_t band) { return buffers_.get() + band * kBlockBytes; }
    void put(Band& band, std::size_t index, int16_t a, int16_t b);
    void record(std::size_t band, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void flush_block(std::size_t band);

    WorkFile& dat_;
    WorkFile& map_;
    int32_t strip_lines_ = 1, rows_ = 0;
    int32_t strips_per_band_ = 1, band_count_ = 1;
    std::vector<Band> bands_;
    std::unique_ptr<unsigned char[]> buffers_;  // one block per band
    std::size_t buffer_bands_ = 0;
    int64_t pos_ = 0;  // the length of vector.dat
    int32_t reach_ = -1;
    // Lines are numbered as they come, a new polyline skipping one number,
    // so a band continues its polyline when it holds the line just before.
    uint64_t seq_ = 0;
    int16_t polyline_attribute_ = 0;
    int32_t start_x_ = 0, start_y_ = 0;  // where the next line starts
    int32_t last_x_ = kNoPoint, last_y_ = kNoPoint;  // the open polyline's last point
    const WorkFile* failed_ = nullptr;
};

// One line of a page, ends in device dots, and its pen attribute.
struct VectorLine {
    int32_t x1, y1, x2, y2;
    int16_t attribute;
};

// Hands over every line recorded in the band of the strip of rows FIRST ..
// FIRST + LINES (LINES + 1 rows; FIRST a multiple of LINES), in no
// particular order and some perhaps beyond the strip. True when a line
// reaches row FIRST + LINES or beyond: another strip is needed.
bool read_strip_lines(WorkFile& dat, WorkFile& map, int32_t first, int32_t lines,
                      const std::function<void(const VectorLine&)>& line);

}  // namespace tb
