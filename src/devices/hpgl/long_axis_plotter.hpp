// Long-axis plotting on roll-fed HP-GL plotters (page mode STREAM).
//
// The plot is laid out along the plotter's x axis, from P1x towards smaller
// x, up to 4000000 plotter units (100 m), and cut into panels of the frame
// length P1x - P2x. The first panel is drawn while the page is interpreted.
// A piece of a line beyond the panel's edge (x < P2x) is what the next
// panel, shifted by one panel length, draws or passes on: it is taken
// through every later panel at once, each cutting it at the edge again, and
// what each panel draws is stored for that panel (long_axis_panels.hpp). At
// the page end the panels are played back in turn, each after "FR;" has
// advanced the paper by one frame. Each panel keeps the writer state of
// the pieces it passes on (polylines, pens), so the plotter gets exactly
// the instructions of a panel-by-panel replay, in one pass over the page.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/hpgl/hpgl_long_axis.hpp"
#include "devices/hpgl/long_axis_panels.hpp"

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
    static constexpr int32_t kAxisLength = 4000000;  // 100 m of roll
    static constexpr int32_t kRollMargin = 600;      // 15 mm kept free at both edges
    // Shorter frames would make the roll's length into millions of panels.
    static constexpr int32_t kMinPanelLength = 400;  // 10 mm

    explicit LongAxisPlotter(HpglDriver& driver);

    void set_up() override;
    void set_scaling() override;
    void move_to(int32_t x, int32_t y) override;
    void draw_to(int32_t x, int32_t y) override;
    void end_page(int16_t kind) override;
    int32_t panel_of(int32_t x) const override;

    int32_t panel_length() const { return panel_length_; }
    int32_t panel_edge() const { return panel_edge_; }
    // The panels the page has reached so far (1 while it fits the first).
    std::size_t panels_reached() const;

private:
    // One panel: what it last passed on to the next panel. (The next panel's
    // playback then stands at that end point, shifted, with that pen.)
    static constexpr int32_t kNoEndPoint = -20000000;
    struct Panel {
        int32_t last_end_x = kNoEndPoint, last_end_y = kNoEndPoint;  // the last piece passed on ends here
        int32_t last_pen = -1;           // and was drawn in this pen
        bool passes_on = false;          // a piece has been passed on
    };
    // P1x >= P2x, P1y <= P2y, then the margins taken off the roll's width.
    void take_scaling_points(std::array<int32_t, 4> p);
    void keep_placement_at_axis_start();
    void start_page();
    // The line S -> E beyond panel INDEX, drawn in PEN: taken through the
    // later panels until none passes it on.
    void pass_on(std::size_t index, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t pen);
    void play_back_panel(std::size_t index);
    [[noreturn]] void work_file_failure(const char* what);
    [[noreturn]] void no_room_failure();

    HpglDriver& driver_;
    LongAxisPanels store_;
    std::vector<Panel> panels_;  // [0] is the panel drawn directly
    int32_t current_x_ = 0, current_y_ = 0;
    int32_t panel_length_ = 0;
    int32_t panel_edge_ = 0;
};

}  // namespace tb
