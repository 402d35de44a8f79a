/*
 * Splits a page's lines into per-band chains of blocks on disk and reads one band's chain back.
 * draw_to picks the bands a line can reach and record appends it to each band's buffer; a full
 * buffer goes to the data file through flush_block, linked to that band's previous block.
 * finish_page writes the partly filled buffers and then the index holding each chain's newest
 * block. read_strip_lines starts from that index and follows the links backwards. For each page
 * the calls run set_layout, start_page, the moves and draws, then finish_page.
 */
#include "devices/raster/vector_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "common/le.hpp"

namespace tb {

// ---- writing -----------------------------------------------------------

namespace {

// Points are clipped to the device by the engine; this only keeps a stray
// one from being read back as a mark (negative x) or from wrapping.
int16_t to_x(int32_t x) { return static_cast<int16_t>(std::clamp<int32_t>(x, 0, 32767)); }
// Y may stay negative, because the reader tells a mark from a point by a record's first value
// alone.
int16_t to_y(int32_t y) { return static_cast<int16_t>(std::clamp<int32_t>(y, -32768, 32767)); }

constexpr std::size_t kMapHeader = 16, kMapEntry = 16;

void put_le64(unsigned char* p, int64_t v) {
    put_le32(p, static_cast<int32_t>(static_cast<uint64_t>(v) & 0xffffffffu));
    put_le32(p + 4, static_cast<int32_t>(static_cast<uint64_t>(v) >> 32));
}

int64_t get_le64(const unsigned char* p) {
    // The low half passes through uint32_t so that its top bit, when set, does not spread into the
    // high half.
    return static_cast<int64_t>(static_cast<uint32_t>(get_le32(p)) |
                                (static_cast<uint64_t>(static_cast<uint32_t>(get_le32(p + 4))) << 32));
}

// A chain link: a block's position and length.
void put_link(unsigned char* p, int64_t pos, uint32_t len) {
    put_le64(p, pos);
    put_le32(p + 8, static_cast<int32_t>(len));
    put_le32(p + 12, 0);
}

// A file that is not open counts as a failed write.
bool write_bytes(WorkFile& f, const unsigned char* p, std::size_t n) {
    return f.is_open() && std::fwrite(p, 1, n, f.file()) == n;
}

}  // namespace

const std::string& VectorWriter::failed_file() const {
    static const std::string none;
    return failed_ ? failed_->name() : none;
}

void VectorWriter::set_layout(int32_t strip_lines, int32_t rows) {
    strip_lines_ = std::max(strip_lines, 1);
    rows_ = std::clamp(rows, 0, 32767);
    const int32_t strips = rows_ / strip_lines_ + 2;
    // Above kMaxBands strips, several share a band: 5000 rows in strips of 100 give 52 strips, 32
    // bands and (52 + 31) / 32 = 2 strips per band.
    band_count_ = std::min(strips, kMaxBands);
    strips_per_band_ = (strips + band_count_ - 1) / band_count_;
}

void VectorWriter::start_page() {
    start_x_ = start_y_ = 0;
    break_polyline();
    bands_.assign(static_cast<std::size_t>(band_count_), Band{});
    if (buffer_bands_ < bands_.size()) {
        // Left uninitialised: a band's pages are touched only once it is used.
        buffers_.reset(new unsigned char[bands_.size() * kBlockBytes]);
        buffer_bands_ = bands_.size();
    }
    pos_ = 0;
    reach_ = -1;
    seq_ = 0;
}

void VectorWriter::move_to(int32_t x, int32_t y) {
    start_x_ = x;
    start_y_ = y;
}

// The link goes into the header before the write, while prev_pos still names the older block; only
// then does this block become the band's newest. pos_ is counted here rather than asked of the
// file, so blocks must be written one after another from the file's start.
void VectorWriter::flush_block(std::size_t index) {
    Band& band = bands_[index];
    unsigned char* b = block(index);
    put_link(b, band.prev_pos, band.prev_len);
    if (!write_bytes(dat_, b, band.used) && !failed_) failed_ = &dat_;
    band.prev_pos = pos_;
    band.prev_len = static_cast<uint32_t>(band.used);
    pos_ += static_cast<int64_t>(band.used);
    band.used = kBlockHeader;
}

void VectorWriter::put(Band& band, std::size_t index, int16_t a, int16_t b) {
    unsigned char* p = block(index) + band.used;
    put_le16(p, a);
    put_le16(p + 2, b);
    band.used += 4;
}

void VectorWriter::record(std::size_t index, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    Band* band = &bands_[index];
    bool runs_on = band->last_seq + 1 == seq_;
    // Continuing a polyline costs one 4-byte record, starting one costs three: mark, first point,
    // end point. After a flush the line starts afresh with its own mark, so each block can be
    // decoded alone.
    if (band->used + (runs_on ? 4 : 12) > kBlockBytes) {
        flush_block(index);
        runs_on = false;
    }
    if (!runs_on) {
        put(*band, index, kPolylineStart, polyline_attribute_);
        put(*band, index, x1, y1);
    }
    put(*band, index, x2, y2);
    band->last_seq = seq_;
}

void VectorWriter::draw_to(int32_t x, int32_t y, int16_t attribute) {
    // A move to the point where the last line ended does not break the polyline. The comparison
    // uses unclamped coordinates. Skipping a number makes last_seq + 1 miss seq_ in every band, so
    // each writes a new mark.
    if (start_x_ != last_x_ || start_y_ != last_y_) {
        // A new polyline keeps the attribute it starts with.
        seq_ += 2;
        polyline_attribute_ = attribute;
    } else {
        seq_ += 1;
    }
    const int16_t x1 = to_x(start_x_), y1 = to_y(start_y_), x2 = to_x(x), y2 = to_y(y);
    const int32_t lo = std::min(x1, x2), hi = std::max(x1, x2);
    // Strip k holds rows k * L .. k * L + L: the strips from the one ending
    // at or after LO to the one starting at or before HI.
    const int32_t first_strip = std::max<int32_t>(0, (lo + strip_lines_ - 1) / strip_lines_ - 1);
    const int32_t last_strip = hi / strip_lines_;
    // Strips past the layout fall into the last band; the reader clamps in the same way.
    const int32_t b0 = std::min(first_strip / strips_per_band_, band_count_ - 1);
    const int32_t b1 = std::min(last_strip / strips_per_band_, band_count_ - 1);
    for (int32_t b = b0; b <= b1; ++b) record(static_cast<std::size_t>(b), x1, y1, x2, y2);
    // Tests the polyline's recorded attribute, not the argument, which may differ in mid-polyline.
    reach_ = std::max(reach_, hi + (polyline_attribute_ == 2 ? 1 : 0));
    last_x_ = start_x_ = x;
    last_y_ = start_y_ = y;
}

// Buffers are flushed before the index is built, since flushing sets the links it stores. An
// unused band keeps length 0, which the reader takes as an empty chain.
void VectorWriter::finish_page() {
    for (std::size_t i = 0; i < bands_.size(); ++i)
        if (bands_[i].used > kBlockHeader) flush_block(i);
    std::vector<unsigned char> index(kMapHeader + kMapEntry * bands_.size(), 0);
    put_le32(index.data(), strip_lines_);
    put_le32(index.data() + 4, strips_per_band_);
    put_le32(index.data() + 8, band_count_);
    put_le32(index.data() + 12, reach_);
    for (std::size_t i = 0; i < bands_.size(); ++i)
        put_link(index.data() + kMapHeader + kMapEntry * i, bands_[i].prev_pos, bands_[i].prev_len);
    if (!write_bytes(map_, index.data(), index.size()) && !failed_) failed_ = &map_;
    if (dat_.is_open() && std::fflush(dat_.file()) != 0 && !failed_) failed_ = &dat_;
    if (map_.is_open() && std::fflush(map_.file()) != 0 && !failed_) failed_ = &map_;
}

// ---- reading -----------------------------------------------------------


bool read_strip_lines(WorkFile& dat, WorkFile& map, int32_t first, int32_t lines,
                      const std::function<void(const VectorLine&)>& line) {
    unsigned char head[kMapHeader];
    // An unusable index returns false without handing over a line, the same result as when no
    // further strip is needed.
    if (lines < 1 || first < 0 || !map.read_at(head, sizeof head, 0)) return false;
    const int32_t strips_per_band = get_le32(head + 4), band_count = get_le32(head + 8);
    const int32_t reach = get_le32(head + 12);
    if (strips_per_band < 1 || band_count < 1 || band_count > VectorWriter::kMaxBands) return false;
    const int32_t band = std::min(first / lines / strips_per_band, band_count - 1);
    unsigned char link[kMapEntry];
    if (!map.read_at(link, sizeof link, static_cast<int64_t>(kMapHeader + kMapEntry * static_cast<std::size_t>(band))))
        return false;
    int64_t pos = get_le64(link);
    auto len = static_cast<uint32_t>(get_le32(link + 8));
    std::vector<unsigned char> buf(VectorWriter::kBlockBytes);
    VectorLine l{0, 0, 0, 0, 0};
    // Written blocks only ever point back, so the chain ends.
    int64_t limit = pos;
    // The oldest block's link has length 0, which ends the loop here.
    while (len >= VectorWriter::kBlockHeader && len <= buf.size() && pos <= limit) {
        if (!dat.read_at(buf.data(), len, pos)) break;
        bool have_point = false;
        for (std::size_t i = VectorWriter::kBlockHeader; i + 4 <= len; i += 4) {
            const int16_t a = get_le16(&buf[i]);
            const int16_t b = get_le16(&buf[i + 2]);
            if (a == kPolylineStart) {
                l.attribute = b;
                have_point = false;
            } else if (a >= 0) {
                // Each point shifts the previous end into the start. Records (-1, 1), (10, 5),
                // (20, 5), (30, 8) give the lines (10, 5)-(20, 5) and (20, 5)-(30, 8); the first
                // point only sets the end.
                l.x1 = l.x2;
                l.y1 = l.y2;
                l.x2 = a;
                l.y2 = b;
                if (have_point) line(l);
                have_point = true;
            } else {
                break;  // not a record this driver writes
            }
        }
        // The next block must lie strictly before this one, so even a damaged link cannot make the
        // loop run in circles.
        limit = pos - 1;
        pos = get_le64(buf.data());
        len = static_cast<uint32_t>(get_le32(buf.data() + 8));
    }
    // Widened to 64 bits so that the sum cannot overflow.
    return reach >= static_cast<int64_t>(first) + lines;
}

}  // namespace tb
