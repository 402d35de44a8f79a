#include "devices/raster/vector_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "common/le.hpp"

namespace tb {

// ---- work files --------------------------------------------------------

bool WorkFile::create() {
    close();
    std::string templ = name_ + ".XXXXXX";
    const int fd = mkstemp(templ.data());
    if (fd < 0) return false;
    ::unlink(templ.c_str());
    f_ = fdopen(fd, "w+b");
    if (!f_) {
        ::close(fd);
        return false;
    }
    return true;
}

void WorkFile::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

// ---- writing -----------------------------------------------------------

namespace {

// Points are clipped to the device by the engine; this only keeps a stray
// one from being read back as a mark (negative x) or from wrapping.
int16_t to_x(int32_t x) { return static_cast<int16_t>(std::clamp<int32_t>(x, 0, 32767)); }
int16_t to_y(int32_t y) { return static_cast<int16_t>(std::clamp<int32_t>(y, -32768, 32767)); }

bool write_bytes(WorkFile& f, const unsigned char* p, std::size_t n) {
    return f.is_open() && std::fwrite(p, 1, n, f.file()) == n;
}

}  // namespace

const std::string& VectorWriter::failed_file() const {
    static const std::string none;
    return failed_ ? failed_->name() : none;
}

void VectorWriter::put(int32_t a, int32_t b) {
    unsigned char rec[4];
    put_le16(rec, static_cast<int16_t>(a));
    put_le16(rec + 2, static_cast<int16_t>(b));
    if (!write_bytes(dat_, rec, sizeof rec) && !failed_) failed_ = &dat_;
}

void VectorWriter::include(int32_t x) {
    min_x_ = std::min(min_x_, x);
    max_x_ = std::max(max_x_, x);
}

void VectorWriter::close_chunk() {
    unsigned char rec[8];
    put_le16(rec, static_cast<int16_t>(min_x_));
    put_le16(rec + 2, static_cast<int16_t>(max_x_));
    const long pos = dat_.is_open() ? std::ftell(dat_.file()) : -1;
    put_le32(rec + 4, static_cast<int32_t>(pos));
    if ((pos < 0 || !write_bytes(map_, rec, sizeof rec)) && !failed_) failed_ = &map_;
    count_ = 0;
    min_x_ = 32767;
    max_x_ = 0;
}

void VectorWriter::start_page() {
    start_x_ = start_y_ = 0;
    break_polyline();
    count_ = 0;
    min_x_ = 32767;
    max_x_ = 0;
    put(kChunkStart, 0);
}

void VectorWriter::move_to(int32_t x, int32_t y) {
    start_x_ = x;
    start_y_ = y;
}

void VectorWriter::draw_to(int32_t x, int32_t y, int16_t attribute) {
    if (start_x_ != last_x_ || start_y_ != last_y_) {
        if (count_ > kChunkRecords) {
            close_chunk();
            put(kChunkStart, 0);
        }
        put(kPolylineStart, attribute);
        put(to_x(start_x_), to_y(start_y_));
        count_ += 2;
        include(to_x(start_x_));
    }
    put(to_x(x), to_y(y));
    ++count_;
    include(to_x(x));
    last_x_ = start_x_ = x;
    last_y_ = start_y_ = y;
}

void VectorWriter::finish_page() {
    close_chunk();
    put(kPageEndMark, 0);
    if (dat_.is_open() && std::fflush(dat_.file()) != 0 && !failed_) failed_ = &dat_;
    if (map_.is_open() && std::fflush(map_.file()) != 0 && !failed_) failed_ = &map_;
}

// ---- reading -----------------------------------------------------------

bool read_strip_lines(WorkFile& dat, WorkFile& map, int32_t first, int32_t lines,
                      const std::function<void(const VectorLine&)>& line) {
    std::FILE* d = dat.file();
    std::FILE* m = map.file();
    if (!d || !m) return false;
    std::rewind(d);
    std::rewind(m);
    const int64_t end_row = static_cast<int64_t>(first) + lines;
    bool more = false;
    bool have_point = false;
    VectorLine l{0, 0, 0, 0, 0};
    unsigned char rec[4];
    while (std::fread(rec, 1, sizeof rec, d) == sizeof rec) {
        const int16_t a = get_le16(rec);
        const int16_t b = get_le16(rec + 2);
        if (a == kChunkStart) {
            unsigned char idx[8];
            if (std::fread(idx, 1, sizeof idx, m) != sizeof idx) break;
            const int16_t min_x = get_le16(idx);
            const int16_t max_x = get_le16(idx + 2);
            const int32_t after = get_le32(idx + 4);
            have_point = false;
            // A chunk that holds no line (the page had none) asks for no strip.
            const bool empty = min_x > max_x;
            const bool beyond = min_x >= end_row;
            if (empty || max_x < first || beyond) {
                if (beyond && !empty) more = true;
                if (std::fseek(d, after, SEEK_SET) != 0) break;
            }
        } else if (a == kPolylineStart) {
            l.attribute = b;
            have_point = false;
        } else if (a == kPageEndMark) {
            break;
        } else if (a >= 0) {
            if (have_point) {
                l.x1 = l.x2;
                l.y1 = l.y2;
                l.x2 = a;
                l.y2 = b;
                line(l);
            } else {
                l.x2 = a;
                l.y2 = b;
            }
            have_point = true;
        } else {
            break;  // not a record this driver writes
        }
    }
    return more;
}

}  // namespace tb
