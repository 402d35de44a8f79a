// tb-plot on a printer/plotter as a user runs it: a small plot with lines,
// a rectangle, a wide pen, text and a solid area, printed with the shipped
// PCL set-up and the sixel set-up (whose picture an independent sixel
// reader must show dot for dot), then failures and their exit statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "devices/device_test_support.hpp"
#include "platform/video/png_file.hpp"
#include "raster/raster_test_support.hpp"
#include "support/device_nodes.hpp"

namespace tb {
namespace {

namespace fs = std::filesystem;
using test::decode_pages;
using test::Dots;
using test::read_file;
using test::ScratchDir;
using test::write_file;

const std::string kDist = TB_DIST_DIR;

const char* const kPlot = R"(1000 23 1 0 0 0 1 100 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
17 1 1
21 2 1000 1000
11 1 1
1 4 0 0 1000 1000
7 4 100 100 400 300
11 1 2
1 4 600 100 900 100
11 1 3
12 6 100 80 10 0 0 1
2 3 100 800 2 "AB"
15 2 9 3
1 10 500 500 800 500 800 800 500 800 500 500
16 0
29 1 1
)";

// Runs COMMAND in the current directory; its exit status.
int run(const std::string& command) {
    const int s = std::system(command.c_str());
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
}

class RasterPlot : public ::testing::Test {
protected:
    void SetUp() override {
        write_file("tb-plot.cfg", "1\n5 5 0 tb-prpl.cfg\n");
        write_file("job.txt", kPlot);
        ASSERT_EQ(run(kDist + "/dadtool asm job.txt job.dad"), 0);
    }
    // Plots job.dad with the trace on; tb-plot's exit status.
    int plot(const std::string& env = "") {
        return run(env + " TB_TRACE=trace.txt " + kDist + "/tb-plot job </dev/null >out.txt 2>&1");
    }
    // The ends of every line the driver was given.
    std::vector<std::array<int, 2>> line_ends() {
        std::vector<std::array<int, 2>> ends;
        std::istringstream in(read_file("trace.txt"));
        std::string call;
        int x = 0, y = 0, cx = 0, cy = 0;
        for (std::string line; std::getline(in, line);) {
            std::istringstream l(line);
            l >> call;
            if (call != "move_to" && call != "draw_to") continue;
            l >> x >> y;
            if (call == "draw_to") {
                ends.push_back({cx, cy});
                ends.push_back({x, y});
            }
            cx = x;
            cy = y;
        }
        return ends;
    }
    void expect_ends_printed(const Dots& page) {
        const auto ends = line_ends();
        EXPECT_GT(ends.size(), 100u);  // lines, text strokes and the fill
        for (const auto& e : ends) {
            ASSERT_LT(static_cast<std::size_t>(e[0]), page.size());
            ASSERT_LT(static_cast<std::size_t>(e[1]), page[0].size());
            EXPECT_TRUE(page[static_cast<std::size_t>(e[0])][static_cast<std::size_t>(e[1])])
                << "no dot at " << e[0] << "," << e[1];
        }
    }
    std::set<std::string> files() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
        return names;
    }
    const std::set<std::string> kInputs = {"tb-plot.cfg", "job.txt", "job.dad"};
    ScratchDir dir;
};

TEST_F(RasterPlot, ShippedPclSetUp) {
    ASSERT_EQ(plot(), 0) << read_file("out.txt");
    std::set<std::string> want = kInputs;
    want.insert({"raster.out", "trace.txt", "out.txt"});
    EXPECT_EQ(files(), want);  // no work file is left

    const std::string start = std::string("\x1b" "E" "\x1b&l26A\x1b*t300R\x1b*p0x0Y\x1b*r0F\x1b*r1A");
    const std::string stop = std::string("\x1b*rB\x0c\x1b" "E");
    const auto pages = decode_pages(read_file("raster.out"), start, stop, "\x1b*b288W", "", 288, 0);
    ASSERT_EQ(pages.size(), 1u);
    // 100 mm of plot at 300 dots per inch, in whole strips of 128 lines.
    EXPECT_EQ(pages[0].size(), 1280u);
    expect_ends_printed(pages[0]);
}

TEST_F(RasterPlot, SixelPictureReadsBackDotForDot) {
    fs::copy_file(kDist + "/tb-prpl.six", "tb-prpl.cfg");
    ASSERT_EQ(plot(), 0) << read_file("out.txt");
    const std::string out = read_file("raster.out");
    const auto pages = decode_pages(out, "\x1bPq\"1;1#1;2;100;100;100#1", "\x1b\\", "", "-", 560, 6);
    ASSERT_EQ(pages.size(), 1u);
    const Dots& page = pages[0];
    EXPECT_EQ(page.size(), 480u);  // 100 mm at 4 dots per mm, whole strips of 120
    expect_ends_printed(page);
    // The wide pen's line (plot y 100 is device y 560 - 2 - 40) is two dots
    // wide; text and the solid area in pen 3 are one dot wide.
    EXPECT_TRUE(page[300][518] && page[300][519]);

    if (run("command -v sixel2png >/dev/null") != 0) GTEST_SKIP() << "sixel2png is not installed";
    ASSERT_EQ(run("sixel2png -i raster.out -o raster.png"), 0);
    const video::RgbImage png = video::read_png("raster.png");
    // The reader leaves out blank columns and rows at the end of the picture.
    ASSERT_GE(png.width, 520);
    ASSERT_LE(png.width, 560);
    ASSERT_GE(png.height, 390);
    ASSERT_LE(png.height, 480);
    int differences = 0;
    for (int x = 0; x < 480; ++x)
        for (int y = 0; y < 560; ++y) {
            bool dot = false;
            if (y < png.width && x < png.height) {
                const video::Rgb c = png.at(y, x);
                dot = c.r == 255 && c.g == 255 && c.b == 255;
            }
            if (dot != page[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]) ++differences;
        }
    EXPECT_EQ(differences, 0);
}

TEST_F(RasterPlot, FailuresEndWithStatusTwoAndLeaveNoWorkFiles) {
    {
        SCOPED_TRACE("configuration error");
        write_file("tb-prpl.cfg", "SIZE 100 100 NIBS 400 400 STRIP 100\n");
        EXPECT_EQ(plot(), 2);
        EXPECT_EQ(read_file("out.txt"), "Error in configuration file tb-prpl.cfg\nNo BYTES given\nPlot aborted\n");
    }
    {
        SCOPED_TRACE("printer that takes nothing");
        fs::copy_file(kDist + "/tb-prpl.cfg", "tb-prpl.cfg", fs::copy_options::overwrite_existing);
        write_file("tb-plot.cfg", "1\n5 0 0 tb-prpl.cfg\n");
        const test::DeviceNode full((fs::current_path() / "full").string(), test::kFullMinor);
        if (!full) GTEST_SKIP() << "device nodes cannot be made here";
        EXPECT_EQ(plot("TB_LPT1=" + full.path()), 2);
        // The box, and on standard error the device and the reason.
        EXPECT_EQ(read_file("out.txt"),
                  "tb-plot: cannot write " + full.path() + ": No space left on device\n"
                  "Error writing to output device\nPlot aborted\nCheck device is online and has paper\n"
                  "loaded then replot\n");
    }
    std::set<std::string> want = kInputs;
    want.insert({"tb-prpl.cfg", "trace.txt", "out.txt"});
    EXPECT_EQ(files(), want);
}

}  // namespace
}  // namespace tb
