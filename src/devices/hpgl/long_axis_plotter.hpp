// Long-axis plotting on roll-fed HP-GL plotters (page mode STREAM).
//
// The plot is laid out along the plotter's x axis, from P1x towards smaller
// x, up to 4000000 plotter units (100 m), and cut into panels of the frame
// length P1x - P2x. The first panel is drawn while the page is interpreted;
// every piece of a line beyond the panel's edge (x < P2x) goes to a work
// file. At the page end the work file is played back shifted by one panel
// length, which draws the next panel and writes what is still beyond into
// the other work file, after "FR;" has advanced the paper by one frame; the
// two files longaxis.w01 and longaxis.w02 alternate until nothing is left.
//
// Work file records are pairs of little-endian int32:
//   (10000000, pen)  pen change and new polyline: the next record is its start
//   (10000001, 0)    end of the panel's data
//   (x, y)           a line from the previous point to (x, y)
//
// Both work files are deleted at the end of each page, and by the
// destructor when the plot ends early.
#pragma once
#include <array>
#include <cstdint>

#include "devices/hpgl/hpgl_long_axis.hpp"
#include "devices/hpgl/long_axis_work_file.hpp"

namespace tb {

// A line A -> B cut where it crosses the panel edge. code: 1 when A lies
// beyond the edge (and was moved onto it), 2 when B does (and was moved), 0
// when both are inside, 3 when both are beyond (both left as they are).
struct PanelSplit {
    int code;
    int32_t x1, y1, x2, y2;
};
PanelSplit split_at_panel_edge(int32_t edge, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

class LongAxisPlotter final : public HpglLongAxis {
public:
    static constexpr int32_t kPenRecord = 10000000;
    static constexpr int32_t kEndRecord = 10000001;
    static constexpr int32_t kAxisLength = 4000000;  // 100 m of roll
    static constexpr int32_t kRollMargin = 600;      // 15 mm kept free at both edges
    // Shorter frames would make the roll's length into millions of panels.
    static constexpr int32_t kMinPanelLength = 400;  // 10 mm
    static constexpr const char* kWorkFileNames[2] = {"longaxis.w01", "longaxis.w02"};

    explicit LongAxisPlotter(HpglDriver& driver);

    void set_up() override;
    void set_scaling() override;
    void move_to(int32_t x, int32_t y) override;
    void draw_to(int32_t x, int32_t y) override;
    void end_page(int16_t kind) override;

    int32_t panel_length() const { return panel_length_; }
    int32_t panel_edge() const { return panel_edge_; }
    LongAxisWorkFile& writing_file() { return files_[static_cast<std::size_t>(work_index_)]; }

private:
    // P1x >= P2x, P1y <= P2y, then the margins taken off the roll's width.
    void take_scaling_points(std::array<int32_t, 4> p);
    void keep_placement_at_axis_start();
    void open_work_file();
    void write_line(int32_t sx, int32_t sy, int32_t ex, int32_t ey);
    void write_record(int32_t x, int32_t y);
    void play_back_panel();
    [[noreturn]] void work_file_failure(const char* what);
    [[noreturn]] void no_room_failure();

    HpglDriver& driver_;
    std::array<LongAxisWorkFile, 2> files_{LongAxisWorkFile(kWorkFileNames[0]),
                                           LongAxisWorkFile(kWorkFileNames[1])};
    int work_index_ = 0;  // the file being written
    int32_t current_x_ = 0, current_y_ = 0;
    // Writer state of the file being written.
    int32_t last_end_x_ = 0, last_end_y_ = 0;
    int32_t last_pen_ = -1;
    bool has_content_ = false;
    int32_t panel_length_ = 0;
    int32_t panel_edge_ = 0;
};

}  // namespace tb
