// The raster driver's record of a page: the clipped vectors in device dots
// in "vector.dat", grouped into chunks whose range along the paper feed is
// indexed in "vector.map", so that each strip reads only the chunks that
// can reach into it.
//
// vector.dat holds records of two 16-bit little-endian integers:
//   (-2, 0) a chunk starts; its index entry is the next record of vector.map
//   (-1, p) a polyline drawn with pen attribute p starts; its first point follows
//   (-4, 0) the page ends
//   (x, y)  a point, x >= 0; every point after a polyline's first ends a line
// vector.map holds one 8-byte record per chunk: smallest x, largest x (16-bit)
// and the position in vector.dat just after the chunk's last record (32-bit).
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace tb {

// A work file in the current directory. It is created under a private name
// and its name removed at once: no file of the user's is ever opened or
// replaced, and nothing is left behind on any way out of the program, a
// crash included. NAME is what messages call it.
class WorkFile {
public:
    explicit WorkFile(std::string name) : name_(std::move(name)) {}
    ~WorkFile() { close(); }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // A new empty file open for reading and writing (the old one, if any, is
    // closed first). False when it cannot be created.
    bool create();
    void close();
    bool is_open() const { return f_ != nullptr; }
    std::FILE* file() const { return f_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::FILE* f_ = nullptr;
};

inline constexpr int16_t kChunkStart = -2;
inline constexpr int16_t kPolylineStart = -1;
inline constexpr int16_t kPageEndMark = -4;

// Records the vectors of one page.
class VectorWriter {
public:
    static constexpr int kChunkRecords = 100;  // a new chunk once one holds more
    static constexpr int32_t kNoPoint = -2000000;

    VectorWriter(WorkFile& dat, WorkFile& map) : dat_(dat), map_(map) {}

    // A fresh writer state and the page's first chunk start.
    void start_page();
    void move_to(int32_t x, int32_t y);
    void draw_to(int32_t x, int32_t y, int16_t attribute);
    // The next line starts a new polyline.
    void break_polyline() { last_x_ = last_y_ = kNoPoint; }
    // Closes the last chunk and marks the page end; flushes vector.dat.
    void finish_page();

    // False once a write to either file has failed; failed_file() names it.
    bool ok() const { return failed_ == nullptr; }
    const std::string& failed_file() const;

private:
    void put(int32_t a, int32_t b);
    void close_chunk();
    void include(int32_t x);

    WorkFile& dat_;
    WorkFile& map_;
    int32_t start_x_ = 0, start_y_ = 0;  // where the next line starts
    int32_t last_x_ = kNoPoint, last_y_ = kNoPoint;  // the open polyline's last point
    int count_ = 0;  // records of the chunk
    int32_t min_x_ = 32767, max_x_ = 0;
    const WorkFile* failed_ = nullptr;
};

// One line of a page, ends in device dots, and its pen attribute.
struct VectorLine {
    int32_t x1, y1, x2, y2;
    int16_t attribute;
};

// Reads the page from the start and hands over every line of the chunks
// that can reach rows FIRST .. FIRST + LINES of the paper (LINES + 1 rows).
// True when a chunk lies wholly beyond them: another strip is needed.
bool read_strip_lines(WorkFile& dat, WorkFile& map, int32_t first, int32_t lines,
                      const std::function<void(const VectorLine&)>& line);

}  // namespace tb
