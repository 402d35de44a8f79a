// tb-plot itself on a screen plotter in png mode: keys piped in step through
// the pages, the pictures are written and named on the console, and the
// lines of the plot are where they belong in them.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dad/text_form.hpp"
#include "devices/device_test_support.hpp"
#include "platform/video/png_file.hpp"
#include "platform/video/png_presenter.hpp"
#include "support/dead_display.hpp"

namespace tb::screen {
namespace {

namespace fs = std::filesystem;

// Two pages of 1000 x 1000: a horizontal line across the first, a vertical
// one down the second. The header names plotter 1 of TB-PLOT.CFG.
constexpr const char* kPlot =
    "1000 23 1 0 0 0 1 0 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "17 1 1\n21 2 1000 1000\n11 1 2\n1 4 0 500 1000 500\n29 1 0\n"
    "17 1 2\n21 2 1000 1000\n11 1 1\n1 4 500 0 500 1000\n29 1 1\n";

class PreviewProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        tb::test::write_file("tb-plot.cfg", "1\n0 -1 0\n");
        std::string bytes;
        dad::AssembleError err;
        ASSERT_TRUE(dad::assemble(kPlot, bytes, err)) << err.message;
        tb::test::write_file("job.dad", bytes);
    }

    // Runs tb-plot on job.dad with KEYS (printf form) as its input; the
    // exit status, with the console output in output_.
    // SETTINGS: more variables, "NAME=VALUE ..." as the shell takes them.
    int run(const std::string& keys, const std::string& adapter = "vga", const std::string& settings = "TB_SCREEN=png") {
        const std::string cmd = "printf '" + keys + "' | PATH='" TB_DIST_DIR "':\"$PATH\" TB_ADAPTER=" + adapter +
                                " " + settings + " TB_SCREEN_DIR='" + pictures().string() +
                                "' tb-plot job.dad > console.out 2>&1";
        const int status = std::system(cmd.c_str());
        output_ = tb::test::read_file("console.out");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path pictures() const { return dir_.path() / "pictures"; }
    std::vector<std::string> pictures_written() const {
        std::vector<std::string> v;
        if (fs::exists(pictures()))
            for (const auto& e : fs::directory_iterator(pictures())) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
    video::RgbImage picture(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "screen-%03d.png", n);
        return video::read_png(pictures() / name);
    }
    std::string saved_line(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "screen-%03d.png", n);
        return "Screen saved: " + (pictures() / name).string() + "\n";
    }

    tb::test::ScratchDir dir_;
    std::string output_;
};

const video::Rgb kBlack{0, 0, 0};

TEST_F(PreviewProgramTest, WithoutKeysEveryPageIsWrittenAndThePlotEnds) {
    ASSERT_EQ(run(""), 0) << output_;
    EXPECT_EQ(pictures_written(), (std::vector<std::string>{"screen-001.png", "screen-002.png"}));
    EXPECT_EQ(output_, saved_line(1) + saved_line(2) + "tb-plot: plotter table tb-plot.cfg\n");

    // Page 1: pen 2 (light red) on row 239 from x 82 to 558.
    const video::RgbImage p1 = picture(1);
    ASSERT_EQ(p1.width, 640);
    ASSERT_EQ(p1.height, 480);
    const video::Rgb red{0xFF, 0x55, 0x55};
    for (int x : {82, 300, 558}) EXPECT_EQ(p1.at(x, 239), red) << x;
    EXPECT_EQ(p1.at(81, 239), kBlack);
    EXPECT_EQ(p1.at(559, 239), kBlack);
    EXPECT_EQ(p1.at(300, 238), kBlack);
    EXPECT_EQ(p1.at(300, 240), kBlack);
    // Page 2: pen 1 (white) down column 320; the first page is gone.
    const video::RgbImage p2 = picture(2);
    const video::Rgb white{0xFF, 0xFF, 0xFF};
    for (int y : {1, 100, 400}) EXPECT_EQ(p2.at(320, y), white) << y;
    EXPECT_EQ(p2.at(300, 239), kBlack);
}

TEST_F(PreviewProgramTest, PipedKeysZoomStepAndAbort) {
    // Page 1: F5, first corner 2 left and 1 up of the middle, second corner
    // 2 right and 1 down, each with Enter; the zoomed page: Enter (next page);
    // page 2: F10.
    const std::string keys = "\\033[15~\\033[D\\033[D\\033[A\\r\\033[C\\033[C\\033[B\\r\\r\\033[21~";
    ASSERT_EQ(run(keys), 0) << output_;
    // The page, 4 + 4 pictures while zooming, the zoomed page, page 2.
    ASSERT_EQ(pictures_written().size(), 11u);
    // The zoom (255, 207)-(383, 271) is (363, 431)-(631, 565) in plot units:
    // fitted to the width (scale 2100 / 268), the line crosses the whole
    // screen on row 1 + (260 + 69 * 2100 / 268) * 478 / 1570, truncated.
    const video::RgbImage zoomed = picture(10);
    const video::Rgb red{0xFF, 0x55, 0x55};
    int row = -1;
    for (int y = 0; y < 440 && row < 0; ++y)
        if (zoomed.at(320, y) == red) row = y;
    EXPECT_EQ(row, 244);
    EXPECT_EQ(zoomed.at(2, row), red);
    EXPECT_EQ(zoomed.at(637, row), red);
    EXPECT_EQ(zoomed.at(320, row + 2), kBlack);

    // F10 on the first page: only that page.
    fs::remove_all(pictures());
    ASSERT_EQ(run("\\033[21~"), 0);
    EXPECT_EQ(pictures_written(), (std::vector<std::string>{"screen-001.png"}));
}

// A DISPLAY whose server does not answer: auto says so once and writes the
// pictures; a window asked for is refused with its message and status 2.
TEST_F(PreviewProgramTest, DeadDisplayNeverHangsThePlot) {
    tb::test::DeadDisplay dead(tb::test::DeadDisplay::silent);
    ASSERT_TRUE(dead.ok());
    // TB_SCREEN_WAIT: the display is given up after a fifth of a second, not 3.
    const std::string display = "DISPLAY=" + dead.display() + " WAYLAND_DISPLAY= SDL_VIDEODRIVER= TB_SCREEN_WAIT=200 ";
    ASSERT_EQ(run("", "vga", display + "TB_SCREEN=auto"), 0);
    EXPECT_EQ(output_, "tb-plot: TB_SCREEN=auto: no window on DISPLAY=" + dead.display() +
                           " (the display did not answer within 0.2 seconds); the screen is written as png pictures\n" +
                           saved_line(1) + saved_line(2) + "tb-plot: plotter table tb-plot.cfg\n");
    EXPECT_EQ(pictures_written(), (std::vector<std::string>{"screen-001.png", "screen-002.png"}));

    fs::remove_all(pictures());
    EXPECT_EQ(run("", "vga", display + "TB_SCREEN=window"), 2);
    EXPECT_EQ(output_, "tb-plot: cannot open the preview window on DISPLAY=" + dead.display() +
                           ": the display did not answer within 0.2 seconds\n");
    EXPECT_TRUE(pictures_written().empty());
}

// TB_SCREEN_HELP=off keeps the help bar out of the pictures, and F1 is still
// the help key: it does not end the page. TB_SCREEN_ASPECT=display writes
// EGA's 640 x 350 at 640 x 480, rows repeated.
TEST_F(PreviewProgramTest, HelpLinesAndPictureShape) {
    const int bar_y = 33 * 14 + 1;  // in the lower help line of VGA
    ASSERT_EQ(run("\\r\\r"), 0);
    EXPECT_EQ(picture(1).at(0, bar_y), (video::Rgb{0xAA, 0xAA, 0xAA}));
    fs::remove_all(pictures());
    ASSERT_EQ(run("\\r\\r", "vga", "TB_SCREEN=png TB_SCREEN_HELP=off"), 0);
    EXPECT_EQ(picture(1).at(0, bar_y), (video::Rgb{0, 0, 0}));
    fs::remove_all(pictures());
    ASSERT_EQ(run("\\033OP\\r\\r", "vga", "TB_SCREEN=png TB_SCREEN_HELP=off"), 0);
    EXPECT_EQ(pictures_written().size(), 3u);
    EXPECT_EQ(picture(1).at(0, bar_y), (video::Rgb{0, 0, 0}));
    EXPECT_EQ(picture(2).at(0, bar_y), (video::Rgb{0, 0, 0}));

    fs::remove_all(pictures());
    ASSERT_EQ(run("\\r\\r", "ega"), 0);
    const video::RgbImage grid = picture(1);
    EXPECT_EQ(grid.height, 350);
    fs::remove_all(pictures());
    ASSERT_EQ(run("\\r\\r", "ega", "TB_SCREEN=png TB_SCREEN_ASPECT=display"), 0);
    EXPECT_EQ(picture(1), video::to_display_shape(grid, 4, 3));
    EXPECT_EQ(picture(1).height, 480);
}

TEST_F(PreviewProgramTest, NoAdapterEndsWithItsMessage) {
    ASSERT_EQ(run("", "none"), 2);
    EXPECT_EQ(output_, "No graphics apaptor detected.\nPlot aborted.\n\nPress any key to continue....\n");
    EXPECT_TRUE(pictures_written().empty());
}

}  // namespace
}  // namespace tb::screen
