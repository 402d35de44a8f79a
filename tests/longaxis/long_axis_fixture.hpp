// Shared pieces of the long-axis tests: a STREAM plotter on port "file" and
// a check that the lines read back from each frame of each page cover the
// plot.
#pragma once
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "devices/device_test_support.hpp"
#include "devices/hpgl/hpgl_driver.hpp"
#include "devices/hpgl/long_axis_plotter.hpp"
#include "support/decoders/hpgl.hpp"

namespace tb::test {

constexpr int kFilePort = 5;

// No file of the current directory has a name of long-axis work files.
inline bool no_work_files() {
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename().string().rfind("longaxis", 0) == 0) return false;
    return true;
}

// The long-axis work files this process holds open: private, so their
// names are gone already.
inline int open_work_files() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        if (target.find("/longaxis.work.") != std::string::npos && target.find("(deleted)") != std::string::npos) ++n;
    }
    return n;
}

inline LongAxisPlotter& long_axis_of(HpglDriver& d) {
    auto* p = dynamic_cast<LongAxisPlotter*>(d.long_axis());
    if (!p) throw std::runtime_error("driver is not in STREAM mode");
    return *p;
}

// A line the plot asked for, in device units before it was cut into frames.
struct PlotLine {
    char pen;  // carousel digit
    int32_t x1, y1, x2, y2;
};

// The frames of PAGE, each moved back by the frames before it, must draw
// every line of the plot once, in its pen, on the line itself (each cut
// may truncate by a unit), and only on the sheet: x from EDGE to EDGE +
// LENGTH, y from Y0 to Y1. Each frame draws in the order of the plot, at
// most one piece of each line.
inline void expect_frames_cover(const HpglReading& r, int page, const std::vector<PlotLine>& plot, int32_t edge,
                                int32_t length, int32_t y0, int32_t y1) {
    std::vector<int64_t> covered(plot.size(), 0);
    int frame = -1;
    std::size_t next = 0;
    auto on_line = [](const PlotLine& s, int32_t x, int32_t y) {
        if (x < std::min(s.x1, s.x2) || x > std::max(s.x1, s.x2)) return false;
        if (s.x1 == s.x2) return y >= std::min(s.y1, s.y2) - 1 && y <= std::max(s.y1, s.y2) + 1;
        const double at = s.y1 + (static_cast<double>(x) - s.x1) * (s.y2 - s.y1) / (s.x2 - s.x1);
        return std::abs(at - y) <= 8;
    };
    for (const DrawnLine& l : r.lines) {
        if (l.page != page) continue;
        for (int32_t v : {l.x1, l.x2}) ASSERT_TRUE(v >= edge && v <= edge + length) << "x " << v;
        for (int32_t v : {l.y1, l.y2}) ASSERT_TRUE(v >= y0 && v <= y1) << "y " << v;
        if (l.frame != frame) frame = l.frame, next = 0;
        if (l.x1 == l.x2 && l.y1 == l.y2) continue;  // a point on the edge
        const int32_t ax = l.x1 - length * l.frame, bx = l.x2 - length * l.frame;
        while (next < plot.size() &&
               !(plot[next].pen == l.pen && on_line(plot[next], ax, l.y1) && on_line(plot[next], bx, l.y2)))
            ++next;
        ASSERT_LT(next, plot.size()) << "frame " << l.frame << ": " << l.x1 << "," << l.y1 << " -> " << l.x2 << ","
                                     << l.y2 << " lies on no line of the plot";
        covered[next] += std::abs(static_cast<int64_t>(bx) - ax);
        ++next;  // a frame draws at most one piece of each line
    }
    for (std::size_t k = 0; k < plot.size(); ++k)
        EXPECT_EQ(covered[k], std::abs(static_cast<int64_t>(plot[k].x2) - plot[k].x1))
            << "line " << k << ": " << plot[k].x1 << "," << plot[k].y1 << " -> " << plot[k].x2 << "," << plot[k].y2;
}

// A driver in STREAM mode on port "file" with CONFIG as tb-hpgl.cfg, in the
// current directory.
struct StreamPlotter {
    explicit StreamPlotter(const std::string& config, int16_t orientation = 0, const std::string& keys = "")
        : h(kFilePort, keys) {
        write_file("tb-hpgl.cfg", config);
        h.desc.orientation = orientation;
    }
    DriverHarness h;
    HpglDriver d{h.ctx()};
};

}  // namespace tb::test
