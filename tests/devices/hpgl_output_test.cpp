// HP-GL output on the file and printer ports, where the scaling points and
// the page mode come from the configuration file.
#include "devices/hpgl/hpgl_driver.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "common/exit_request.hpp"
#include "device_test_support.hpp"
#include "support/device_nodes.hpp"

namespace tb {
namespace {

using test::DriverHarness;
using test::kHpglPrefix;
using test::read_file;
using test::ScopedEnv;
using test::ScratchDir;
using test::write_file;

// Whole plots are run through an HpglDriver that writes to a file or a printer port, and the bytes
// sent, the driver's state and the console text are compared with what is expected. A test writes
// its configuration file first, because open_device reads it, then builds a DriverHarness and a
// driver on its context. Calls follow the order of a plot: open_device, set_scaling where scaling
// matters, pens and strokes, end_page, close_device. Driver and test share h.desc, through which
// the orientation goes in and the scaling comes out.
constexpr int kFile = 5;
constexpr int kLpt1 = 0;

// Each test gets a new fixture, so nothing is left over from the one before. The relative file
// names in the tests resolve inside dir.
class HpglFileTest : public ::testing::Test {
protected:
    ScratchDir dir;
    ScopedEnv path{"PATH", std::nullopt};  // only the current directory is searched
};

// A short plot: repeated points, pen changes with and without a new digit.
void draw_sample(HpglDriver& d) {
    // Sends nothing by itself: the SP for pen 1 goes out with the first draw_to, after the move's
    // own PU.
    d.select_pen(1);
    d.move_to(100, 200);
    d.move_to(100, 200);
    d.draw_to(300, 200);
    d.draw_to(300, -400);
    d.move_to(500, 500);
    d.select_pen(9);  // the same carousel pen as 1
    d.draw_to(600, 600);
    d.select_pen(2);
    d.move_to(700, 700);
    d.draw_to(800, 800);
}

// What draw_sample gives with a carousel of 8. Successive draws share one PD and are joined by
// commas, which makes PD300,200,300,-400. Pen 9 maps to digit 1, so the stroke to 600,600 has a
// bare PD, while pen 2 brings PU;SP2;PA; before its PD.
const std::string kSampleBytes =
    "PU100,200PU;SP1;PA;PD300,200,300,-400PU500,500PD600,600PU700,700PU;SP2;PA;PD800,800";

struct OrientationCase {
    int16_t orientation;
    double m11, m12, m21, m22, ox, oy, width, height;
    int32_t lx0, ly0, lx1, ly1;
};

TEST_F(HpglFileTest, WritesTheSampleAndScalesForBothOrientations) {
    // P1 given as the upper right corner: the points are put in order.
    write_file("tb-hpgl.cfg", "P1-P2 10080 7520 80 320\nEND\n");
    // The sorted points are 80,320 and 10080,7520, and a device unit is 4 plotter units: 10000 / 4
    // = 2500 and 7200 / 4 = 1800. Orientation 0 counts y downwards from the top, hence the origin
    // 80,7520 and M22 = -4. Orientation 1 exchanges the axes, so the 4s move to M12 and M21, the
    // origin is 80,320 and width and height change places.
    const OrientationCase cases[] = {
        {0, 4, 0, 0, -4, 80, 7520, 2500, 1800, 80, 7520, 10080, 320},
        {1, 0, 4, 4, 0, 80, 320, 1800, 2500, 80, 320, 10080, 7520},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        DriverHarness h(kFile);
        h.desc.orientation = c.orientation;
        HpglDriver d(h.ctx());
        d.open_device();
        EXPECT_EQ(h.desc.hatch_base_spacing, 300);
        EXPECT_EQ(h.desc.solid_fill_spacing, 10);
        d.set_scaling();
        const auto& s = h.desc;
        EXPECT_EQ(s.scaling_done, 1);
        EXPECT_EQ((std::array{s.M11, s.M12, s.M21, s.M22}), (std::array{c.m11, c.m12, c.m21, c.m22}));
        EXPECT_EQ((std::array{s.origin_x, s.origin_y, s.plot_width, s.plot_height}),
                  (std::array{c.ox, c.oy, c.width, c.height}));
        EXPECT_EQ((std::array{s.limit_x0, s.limit_y0, s.limit_x1, s.limit_y1}),
                  (std::array{c.lx0, c.ly0, c.lx1, c.ly1}));
        draw_sample(d);
        d.end_page(kEndPageLast);
        d.close_device();
        EXPECT_EQ(read_file("hpgl01.out"), kHpglPrefix + kSampleBytes + "PU;SP0;\x1b.Z");
        EXPECT_EQ(h.console.output(), "");
    }
}

TEST_F(HpglFileTest, PenTablesFollowTheCarousel) {
    // Engine pens 0 to 15 each; only a carousel of 6 has a table of its own.
    struct Case {
        int16_t pens;
        std::string_view digits;
    };
    // The position in the string is the engine pen. With 8 pens, pen 0 gives 8 and pen 9 gives 1
    // again; with 6, pen 7 is back at 1 and pen 12 at 6. Sizes 0 and 7 fall back on the table for
    // 8.
    for (const Case& c : {Case{8, "8123456781234567"}, Case{6, "6123456123456123"}, Case{0, "8123456781234567"},
                          Case{7, "8123456781234567"}}) {
        std::string got;
        for (int16_t pen = 0; pen < 16; ++pen) got += HpglDriver::pen_digit(c.pens, pen);
        EXPECT_EQ(got, c.digits) << c.pens << " pens";
    }
    // Pen numbers are taken modulo 16.
    EXPECT_EQ(HpglDriver::pen_digit(6, 16 + 5), '5');
    // -1 must wrap to 15, whose digit is 7; the C++ remainder -1 % 16 is -1 and would point before
    // the table.
    EXPECT_EQ(HpglDriver::pen_digit(8, -1), '7');

    write_file("tb-hpgl.cfg", "PENS 6 P1-P2 0 0 4000 4000 END");
    DriverHarness h(kFile);
    HpglDriver d(h.ctx());
    d.open_device();
    d.select_pen(12);
    d.draw_to(1, 2);
    d.close_device();
    EXPECT_EQ(read_file("hpgl01.out"), kHpglPrefix + "PU;SP6;PA;PD1,2\x1b.Z");
}

TEST_F(HpglFileTest, NotReadyPagesReselectThePenAndMovesAloneSelectNone) {
    write_file("tb-hpgl.cfg", "PAGE NOTREADY\nP1-P2 0 0 4000 4000\nshade 7\nEND\n");
    DriverHarness h(kFile);
    HpglDriver d(h.ctx());
    d.open_device();
    EXPECT_EQ(d.page_mode(), kPageNotReady);
    EXPECT_EQ(h.desc.solid_fill_spacing, 7);
    d.set_scaling();
    // Pen 3 does not reach the output: the page holds moves alone, and SP is written when a draw
    // needs it.
    d.select_pen(3);
    d.move_to(10, 10);
    d.move_to(20, 20);
    d.end_page(kEndPageMore);
    d.select_pen(1);
    d.draw_to(5, 5);
    d.end_page(kEndPageMore);
    d.draw_to(5, 5);  // same pen, same point: after a page end both are sent again
    d.end_page(kEndPageLast);
    d.close_device();
    EXPECT_EQ(read_file("hpgl01.out"), kHpglPrefix + "PU10,10PU20,20PU;SP0;NR;" + "PU;SP1;PA;PD5,5PU;SP0;NR;" +
                                           "PU;SP1;PA;PD5,5PU;SP0;NR;\x1b.Z");
}

TEST_F(HpglFileTest, AutofeedAdvancesThePaperAtEveryPageEnd) {
    write_file("tb-hpgl.cfg", "page autofeed p1-p2 0 0 100 100 end");
    DriverHarness h(kFile);
    HpglDriver d(h.ctx());
    d.open_device();
    d.end_page(kEndPageMore);
    d.end_page(kEndPageLast);
    d.close_device();
    EXPECT_EQ(read_file("hpgl01.out"), kHpglPrefix + "PU;SP0;AF;PU;SP0;AF;\x1b.Z");
}

TEST_F(HpglFileTest, LongOutputGoesOutInFullBuffers) {
    write_file("tb-hpgl.cfg", "P1-P2 0 0 100 100");
    DriverHarness h(kFile);
    HpglDriver d(h.ctx());
    d.open_device();
    d.select_pen(1);
    std::string expected = kHpglPrefix + "PU;SP1;PA;PD0,0";
    d.draw_to(0, 0);
    for (int i = 1; i <= 2000; ++i) {
        // x runs from -1000000 to -2000000000, which still fits an int32_t, and grows from 8 to 11
        // characters. All the points belong to one PD list, so a number lost, doubled or split
        // where one buffer ends and the next begins would show in the comparison.
        d.draw_to(-1000000 * i, i);
        expected += "," + std::to_string(-1000000 * i) + "," + std::to_string(i);
    }
    d.end_page(kEndPageLast);
    d.close_device();
    EXPECT_EQ(read_file("hpgl01.out"), expected + "PU;SP0;\x1b.Z");
}

TEST_F(HpglFileTest, CoordinatesAreWrittenInDecimalOverTheWholeRange) {
    write_file("tb-hpgl.cfg", "P1-P2 0 0 100 100");
    DriverHarness h(kFile);
    HpglDriver d(h.ctx());
    d.open_device();
    d.select_pen(1);
    // The values lie on both sides of several changes in digit count, such as 99 and 100, and at
    // the ends of int32_t. INT32_MIN has no positive counterpart, so a conversion that simply
    // negated it would overflow.
    const int32_t values[] = {0,    7,       9,        10,       99,         100,        999,        1000,
                              9999, 10000,   33640,    99999,    100000,     999999999,  1000000000, INT32_MAX,
                              -1,   -9,      -10,      -12345,   -99999999,  -100000000, INT32_MIN + 1, INT32_MIN};
    std::string expected = kHpglPrefix;
    bool first = true;
    for (const int32_t v : values) {
        d.move_to(v, v / -3);
        d.draw_to(v / 7, v);
        expected += "PU" + std::to_string(v) + "," + std::to_string(v / -3);
        // The pen is selected with the first draw alone; later strokes find it in place and send a
        // bare PD. For v = 0 the draw ends where the move did, yet it is sent, as a dot.
        expected += first ? "PU;SP1;PA;PD" : "PD";
        expected += std::to_string(v / 7) + "," + std::to_string(v);
        first = false;
    }
    d.end_page(kEndPageLast);
    d.close_device();
    EXPECT_EQ(read_file("hpgl01.out"), expected + "PU;SP0;\x1b.Z");
}

TEST_F(HpglFileTest, PenDownOrPromptOnAFileGivesAFilePerPage) {
    EXPECT_EQ(HpglDriver::output_file_name(2), "hpgl02.out");
    EXPECT_EQ(HpglDriver::output_file_name(10), "hpgl10.out");
    EXPECT_EQ(HpglDriver::output_file_name(100), "hpgl100.out");

    for (const char* mode : {"PENDOWN", "prompt"}) {
        SCOPED_TRACE(mode);
        // Each mode gets a directory of its own, so page files from the first cannot pass for
        // those of the second.
        ScratchDir sub;
        write_file("tb-hpgl.cfg", std::string("PAGE ") + mode + "\nP1-P2 0 0 100 100\nEND\n");
        DriverHarness h(kFile);
        HpglDriver d(h.ctx());
        d.open_device();
        EXPECT_EQ(d.page_mode(), kPageFilePerPage);
        for (int page = 1; page <= 3; ++page) {
            d.select_pen(static_cast<int16_t>(page));
            d.draw_to(page, page);
            d.end_page(page == 3 ? kEndPageLast : kEndPageMore);
        }
        d.close_device();
        // The opening prefix stands in the first file alone and \x1b.Z in the last, so the files
        // in page order make up one complete plot.
        EXPECT_EQ(read_file("hpgl01.out"), kHpglPrefix + "PU;SP1;PA;PD1,1PU;SP0;");
        EXPECT_EQ(read_file("hpgl02.out"), "PU;SP2;PA;PD2,2PU;SP0;");
        EXPECT_EQ(read_file("hpgl03.out"), "PU;SP3;PA;PD3,3PU;SP0;\x1b.Z");
        EXPECT_FALSE(std::filesystem::exists("hpgl04.out"));
        EXPECT_EQ(h.console.output(), "");
    }
}

TEST_F(HpglFileTest, PenDownOnAPrinterPortPromptsForPaper) {
    write_file("printer", "");
    ScopedEnv lpt("TB_LPT1", "printer");
    write_file("tb-hpgl.cfg", "PAGE PENDOWN P1-P2 0 0 100 100 END");
    // Two keys are on offer, so that a needless second prompt would show in keys_taken().
    DriverHarness h(kLpt1, "ab");
    HpglDriver d(h.ctx());
    d.open_device();
    // PENDOWN becomes a key prompt on this port, while on a file it means one file per page.
    EXPECT_EQ(d.page_mode(), kPagePrompt);
    d.end_page(kEndPageMore);
    EXPECT_EQ(h.console.output(), "Change paper/re-position P1 & P2 then\npress any key to continue.\n");
    d.end_page(kEndPageLast);  // no prompt after the last page
    d.close_device();
    EXPECT_EQ(h.console.keys_taken(), 1u);
    EXPECT_EQ(read_file("printer"), kHpglPrefix + "PU;SP0;PU;SP0;\x1b.Z");
    EXPECT_FALSE(std::filesystem::exists("hpgl01.out"));
}

TEST_F(HpglFileTest, ConfigurationIsFoundAlongPath) {
    std::filesystem::create_directory("conf");
    write_file("conf/plotter7.cfg", "PENS 6 P1-P2 0 0 400 800 END");
    // The search has to get past a directory that does not exist to reach conf.
    ScopedEnv p("PATH", (dir.path() / "none").string() + ":" + (dir.path() / "conf").string() + ":");
    DriverHarness h(kFile);
    h.settings.config_file = "plotter7.cfg";
    HpglDriver d(h.ctx());
    d.open_device();
    d.set_scaling();
    EXPECT_EQ(d.pens(), 6);
    EXPECT_EQ(h.desc.plot_width, 100);
    EXPECT_EQ(h.desc.plot_height, 200);
}

// Fatal conditions: the exact lines, the key wait, the exit status.
struct FatalCase {
    const char* name;
    const char* config;  // nullptr: no configuration file
    const char* block;   // an output file name made unusable, or nullptr
    int status;
    std::string output;
};

TEST_F(HpglFileTest, FatalConditionsShowTheirBoxAndEndThePlot) {
    // A fourth coordinate that is not a number counts as no scaling points at all, so those two
    // cases give the same text.
    const FatalCase cases[] = {
        {"no configuration", nullptr, nullptr, 2,
         "Configuration file tb-hpgl.cfg not found.\nPlot aborted.\n\nPress any key to continue....\n"},
        {"no scaling points", "PENS 8\nEND\n", nullptr, 2,
         "Scaling point (P1 and P2) coordinates not found in\nconfiguration file tb-hpgl.cfg.\nPlot aborted.\n\n"
         "Consult device configuration section of TAMBIRX PLOT\ndocumantation.\n\n"
         "Press any key to continue .....\n\n"},
        {"bad scaling points", "P1-P2 1 2 3 x\nEND\n", nullptr, 2,
         "Scaling point (P1 and P2) coordinates not found in\nconfiguration file tb-hpgl.cfg.\nPlot aborted.\n\n"
         "Consult device configuration section of TAMBIRX PLOT\ndocumantation.\n\n"
         "Press any key to continue .....\n\n"},
        {"output file cannot be created", "P1-P2 0 0 1 1", "hpgl01.out", 2,
         "Failed to open output data file\nPlot aborted\nPress any key to continue....\n"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir sub;
        if (c.config) write_file("tb-hpgl.cfg", c.config);
        // A directory under the output name makes creating the file fail, whatever the user's
        // rights.
        if (c.block) std::filesystem::create_directory(c.block);
        DriverHarness h(kFile, "k");
        HpglDriver d(h.ctx());
        try {
            d.open_device();
            ADD_FAILURE() << "open_device went on";
        } catch (const ExitRequest& e) {
            EXPECT_EQ(e.status, c.status);
        }
        EXPECT_EQ(h.console.output(), c.output);
        EXPECT_EQ(h.console.keys_taken(), 1u);
    }
}

TEST_F(HpglFileTest, OutputErrorsShowTheErrorBox) {
    const std::string box =
        "Error writing to output device\nPlot aborted\nCheck device is online and has paper\n"
        "loaded then replot\n\nPress any key to continue....\n";
    write_file("tb-hpgl.cfg", "P1-P2 0 0 100 100");
    const test::DeviceNode full("full", test::kFullMinor);
    if (!full) GTEST_SKIP() << "device nodes cannot be made here";
    {
        SCOPED_TRACE("full disk");
        // The link lets the output file open normally, so the failure comes from writing and gives
        // this box instead of the one for a file that cannot be opened. The first bytes are
        // already written inside open_device.
        std::filesystem::create_symlink("full", "hpgl01.out");
        DriverHarness h(kFile, "k");
        HpglDriver d(h.ctx());
        EXPECT_EQ(test::status_of([&] { d.open_device(); }), 2);
        EXPECT_EQ(h.console.output(), box);
        EXPECT_EQ(h.console.keys_taken(), 1u);
    }
    // On a printer port a path that cannot be opened gives the same box as a failed write.
    for (const char* device : {"no-such-dir/lp0", "full"}) {
        SCOPED_TRACE(device);
        ScopedEnv lpt("TB_LPT1", device);
        DriverHarness h(kLpt1, "k");
        HpglDriver d(h.ctx());
        EXPECT_EQ(test::status_of([&] { d.open_device(); }), 2);
        EXPECT_EQ(h.console.output(), box);
        EXPECT_EQ(h.console.keys_taken(), 1u);
    }
}

// A configuration value out of range ends the plot before anything is
// sent, and the previous output stays as it was.
TEST_F(HpglFileTest, AValueOutOfRangeIsRefusedAndThePreviousFileKept) {
    write_file("tb-hpgl.cfg", "P1-P2 0 0 100 100\nPENS 12\n");
    write_file("hpgl01.out", "earlier");
    DriverHarness h(kFile, "k");
    HpglDriver d(h.ctx());
    EXPECT_EQ(test::status_of([&] { d.open_device(); }), 2);
    EXPECT_EQ(h.console.output(),
              "Error in configuration file tb-hpgl.cfg\nline 2: PENS 12 is outside 1 to 8.\nPlot aborted.\n\n"
              "Press any key to continue....\n");
    EXPECT_EQ(read_file("hpgl01.out"), "earlier");
}

TEST_F(HpglFileTest, ANextPageFileThatCannotBeOpenedEndsThePlot) {
    write_file("tb-hpgl.cfg", "P1-P2 0 0 100 100");
    // With no PAGE word a file plot takes a file per page, so end_page has to open hpgl02.out, and
    // the directory of that name makes it fail.
    std::filesystem::create_directory("hpgl02.out");
    DriverHarness h(kFile, "k");
    HpglDriver d(h.ctx());
    d.open_device();
    d.draw_to(1, 1);
    EXPECT_THROW(d.end_page(kEndPageMore), ExitRequest);
    EXPECT_EQ(h.console.output(), "Failed to open output data file\nPlot aborted\nPress any key to continue....\n");
    // The plot failed: no page file of it is put in place.
    EXPECT_FALSE(std::filesystem::exists("hpgl01.out"));
}

}  // namespace
}  // namespace tb
