// ZETA output: number and vector codes, the records of short plots on
// sheets and rolls, pens, page ends and output errors.
#include "devices/zeta/zeta_driver.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "common/exit_request.hpp"
#include "devices/device_test_support.hpp"
#include "support/device_nodes.hpp"

namespace tb {
namespace {

using test::DriverHarness;
using test::expect_exit_2;
using test::read_file;
using test::ScopedEnv;
using test::ScratchDir;

// Ports for DriverHarness: with 5 the driver's output goes to zetagml.out in the working
// directory, with 0 to the printer path that the last test sets through TB_LPT1.
constexpr int kFile = 5;
constexpr int kLpt1 = 0;

// The last record of a plot: TEXT, then "0" up to character 63, then "Z".
std::string last_record(const std::string& text) { return text + std::string(63 - text.size(), '0') + "Z\r\n"; }

// Gives each test a scratch directory of its own, because the driver's output name zetagml.out is
// fixed. Tests that run the driver several times mostly open a further one per run.
class ZetaTest : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST(ZetaCodes, NumbersKeepTheirSignInTheFirstDigit) {
    struct Case {
        int32_t v;
        const char* digits;
    };
    // The values sit on both sides of the points where the sign or the number of digits changes.
    for (const Case& c : {Case{0, "0"}, Case{1, "1"}, Case{15, "H"}, Case{16, "0I"}, Case{-1, "X"}, Case{-16, "I"},
                          Case{-17, "XH"}, Case{1023, "0XX"}, Case{1024, "100"}, Case{-1024, "X00"},
                          Case{-1025, "WXX"}, Case{16384, "0I00"}, Case{-16384, "I00"}, Case{32767, "0XXX"},
                          Case{-32767, "X001"}, Case{-32768, "X000"}})
        EXPECT_EQ(ZetaDriver::number_digits(c.v), c.digits) << c.v;
}

// The header is the letter numbered 5 * (digits of x) + (digits of y), with A as 1. A zero part
// has no digits: (100, 0) gives 5 * 2 + 0 = 10, "J", then "34"; (-1, 20) gives 5 * 1 + 2 = 7, "G",
// then "X" and "0M".
TEST(ZetaCodes, VectorsCountTheirDigitsInTheHeader) {
    EXPECT_EQ(ZetaDriver::vector_code(100, 0), "J34");
    EXPECT_EQ(ZetaDriver::vector_code(-1, 20), "GX0M");
    EXPECT_EQ(ZetaDriver::vector_code(0, 5), "A5");
    EXPECT_EQ(ZetaDriver::vector_code(3, 0), "E3");
    EXPECT_EQ(ZetaDriver::vector_code(32767, -32767), "X0XXXX001");
    // No movement gives no code at all, not even a header, so repeated points add nothing to the
    // records.
    EXPECT_EQ(ZetaDriver::vector_code(0, 0), "");
}

// Pens repeat after eight: the character is the pen number modulo 8, with "A" in place of 0.
TEST(ZetaCodes, PenCharacters) {
    EXPECT_EQ(ZetaDriver::pen_character(0), 'A');
    EXPECT_EQ(ZetaDriver::pen_character(8), 'A');
    EXPECT_EQ(ZetaDriver::pen_character(1), '1');
    EXPECT_EQ(ZetaDriver::pen_character(9), '1');
    EXPECT_EQ(ZetaDriver::pen_character(15), '7');
}

// A short page: pens that change the character and pens that do not,
// draws, a repeated point.
void draw_sample(ZetaDriver& d) {
    d.select_pen(1);  // already "1": nothing
    d.select_pen(8);
    d.move_to(100, 0);
    d.draw_to(99, 20);
    d.draw_to(99, 25);
    d.select_pen(0);  // the same character as 8
    // The next draw must therefore send a pen-down code again, although no pen-up code went out.
    d.select_pen(3);  // lifts the pen without a pen-up code
    d.draw_to(102, 25);
    // Already the current point, so no vector follows.
    d.move_to(102, 25);
}
// Read in pieces: ten Z to start, "6A" pen 8, "J34" to (100, 0), "2" pen down, "GX0M" by (-1, 20),
// "A5" by (0, 5), "63" pen 3, "2" pen down again, "E3" by (3, 0).
const std::string kSample = "ZZZZZZZZZZ6AJ342GX0MA5632E3";

// Expected scaling for one orientation. The limits are in plotter steps, two per drawing unit: a
// width of 2670 spans 5340 steps, from 280 to 5620.
struct OrientationCase {
    int16_t orientation;
    double m11, m12, m21, m22, ox, oy, width, height;
    int32_t lx0, ly0, lx1, ly1;
};

TEST_F(ZetaTest, SheetPlotRecordsAndScalingForBothOrientations) {
    // Orientation 0 runs y downwards from 3860 to 260; orientation 1 swaps the axes, so the plot
    // width of 1800 lies along the plotter's y.
    const OrientationCase cases[] = {
        {0, 2, 0, 0, -2, 280, 3860, 2670, 1800, 280, 3860, 5620, 260},
        {1, 0, 2, 2, 0, 280, 260, 1800, 2670, 280, 260, 5620, 3860},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        DriverHarness h(kFile);
        h.settings.paper_code = 1;
        h.settings.placement = 6;
        h.desc.orientation = c.orientation;
        ZetaDriver d(h.ctx());
        d.open_device();
        EXPECT_EQ(h.settings.placement, 6);
        EXPECT_EQ(h.desc.solid_fill_spacing, 4);
        EXPECT_EQ(h.desc.hatch_base_spacing, 150);
        d.set_scaling();
        const auto& s = h.desc;
        EXPECT_EQ(s.scaling_done, 1);
        EXPECT_EQ((std::array{s.M11, s.M12, s.M21, s.M22}), (std::array{c.m11, c.m12, c.m21, c.m22}));
        EXPECT_EQ((std::array{s.origin_x, s.origin_y, s.plot_width, s.plot_height}),
                  (std::array{c.ox, c.oy, c.width, c.height}));
        EXPECT_EQ((std::array{s.limit_x0, s.limit_y0, s.limit_x1, s.limit_y1}),
                  (std::array{c.lx0, c.ly0, c.lx1, c.ly1}));

        // The driver is given plotter steps here, so both orientations must produce the same
        // record.
        draw_sample(d);
        d.end_page(kEndPageLast);
        d.close_device();
        // Home from (102, 25): pen up, (-102, -25).
        EXPECT_EQ(read_file("zetagml.out"), last_record(kSample + "1LUSX770"));
        EXPECT_EQ(h.console.output(), "");
    }
}

// At each page end a sheet lifts the pen, goes home and closes its plot with "70", and the next
// page begins with a new start code in a new record.
TEST_F(ZetaTest, SheetPagesEachMakeAPlotOfTheirOwn) {
    DriverHarness h(kFile);
    h.settings.paper_code = 5;
    ZetaDriver d(h.ctx());
    d.open_device();
    EXPECT_EQ(d.paper_width(), 1159);
    EXPECT_EQ(d.paper_height(), 811);
    d.select_pen(2);
    d.draw_to(3, 0);
    d.end_page(kEndPageMore);
    d.select_pen(2);  // the pen is "1" again for the next plot
    d.draw_to(0, 5);
    d.end_page(kEndPageLast);
    d.close_device();
    EXPECT_EQ(read_file("zetagml.out"),
              last_record("ZZZZZZZZZZ622E31EV70") + last_record("ZZZZZZZZZZ622A51AT70"));
}

TEST_F(ZetaTest, RollPaperAdvancesBeyondThePageAndEndsThePlotOnce) {
    for (int16_t orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        ScratchDir sub;
        DriverHarness h(kFile);
        h.settings.paper_code = 103;
        h.settings.placement = 9;
        h.desc.orientation = orientation;
        ZetaDriver d(h.ctx());
        d.open_device();
        // The requested placement 9 is replaced on a roll, by a value that depends on the
        // orientation.
        EXPECT_EQ(h.settings.placement, orientation == 0 ? 3 : 7);
        EXPECT_EQ(d.paper_width(), 32000);
        EXPECT_EQ(d.paper_height(), 390);
        EXPECT_EQ(d.margin_x(), 0);
        d.set_scaling();
        // The roll's length falls on the plot's width or on its height, depending on the
        // orientation, but stays on the plotter's x.
        EXPECT_EQ(orientation == 0 ? h.desc.plot_width : h.desc.plot_height, 320000);
        EXPECT_EQ(h.desc.limit_x0, 0);
        EXPECT_EQ(h.desc.limit_x1, 640000);

        d.draw_to(3, 0);
        // The advance is this x extent plus 2000 steps of paper, and it brings y back to 0 as
        // well.
        h.request.page_extent = {1000, 500};
        d.end_page(kEndPageMore);  // to 3000: (2997, 0) = "O2VN"
        d.select_pen(1);           // still "1": no new plot began
        d.draw_to(0, 5);           // from the new origin
        // A negative extent counts as 0. From (0, 5) the last advance is (2000, -5), "P1WIT".
        h.request.page_extent = {-10000000, -10000000};
        d.end_page(kEndPageLast);  // no clip window: 2000 from the origin
        d.close_device();
        EXPECT_EQ(read_file("zetagml.out"), last_record("ZZZZZZZZZZ2E31O2VN2A51P1WIT70"));
    }
}

// One vector carries at most 32767 steps either way, and the remainder goes into the last one.
TEST_F(ZetaTest, LongMovesAreCutIntoVectors) {
    DriverHarness h(kFile);
    h.settings.paper_code = 101;
    ZetaDriver d(h.ctx());
    d.open_device();
    d.move_to(70000, 0);
    h.request.page_extent = {-5, 0};
    d.end_page(kEndPageLast);
    // 32767, 32767, 4466 out; 32767, 32767, 2466 back (from 70000 to 2000).
    d.close_device();
    EXPECT_EQ(read_file("zetagml.out"), last_record("ZZZZZZZZZZ" "T0XXX" "T0XXX" "O4DK" "TX001" "TX001" "OVKW" "70"));
}

TEST_F(ZetaTest, RecordsAreFullBeforeTheyAreWritten) {
    // The data of the plot end at character 62, 63 or 64 of the first
    // record: "70" closes it, is cut across two records, or needs a record
    // of its own.
    struct Case {
        int pairs;  // moves out and back, 4 characters each
        bool pen;   // 2 characters more
        std::string records;
    };
    auto data = [](int pairs, bool pen) {
        std::string s = "ZZZZZZZZZZ";
        for (int i = 0; i < pairs; ++i) s += "E3EV";
        if (pen) s += "6A";
        return s;
    };
    // Ten start characters and 13 pairs of four make 62. With "70" the record is exactly full, yet
    // a record of zeros still follows, since the plot must end in one that closes with "Z".
    const Case cases[] = {
        {13, false, data(13, false) + "70\r\n" + last_record("")},
        {13, true, data(13, true) + "\r\n" + last_record("70")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records.size());
        ScratchDir sub;
        DriverHarness h(kFile);
        h.settings.paper_code = 1;
        ZetaDriver d(h.ctx());
        d.open_device();
        for (int i = 0; i < c.pairs; ++i) {
            d.move_to(3, 0);
            d.move_to(0, 0);
        }
        if (c.pen) d.select_pen(8);
        d.end_page(kEndPageLast);
        d.close_device();
        EXPECT_EQ(read_file("zetagml.out"), c.records);
    }
    {
        SCOPED_TRACE("cut across two records");
        DriverHarness h(kFile);
        h.settings.paper_code = 1;
        ZetaDriver d(h.ctx());
        d.open_device();
        for (int i = 0; i < 13; ++i) {
            d.move_to(3, 0);
            d.move_to(0, 0);
        }
        d.draw_to(0, 0);  // a pen-down code and no vector: 63 characters
        d.end_page(kEndPageLast);
        d.close_device();
        EXPECT_EQ(read_file("zetagml.out"), data(13, false) + "27\r\n" + last_record("0"));
    }
}

TEST_F(ZetaTest, EveryRecordOfALongPlotIsSixtyFourCharactersAndALineEnd) {
    DriverHarness h(kFile);
    h.settings.paper_code = 2;
    ZetaDriver d(h.ctx());
    d.open_device();
    // Wrapping at 5000 and 3000 varies the signs and lengths of the vectors, so that codes get cut
    // at record ends.
    for (int i = 1; i <= 500; ++i) d.draw_to(i * 37 % 5000, i * 53 % 3000);
    d.end_page(kEndPageMore);
    d.draw_to(10, 10);
    d.end_page(kEndPageLast);
    d.close_device();
    const std::string out = read_file("zetagml.out");
    // Checked first, as the loop steps by 64 characters plus the two of the line end.
    ASSERT_EQ(out.size() % 66, 0u);
    for (std::size_t i = 0; i < out.size(); i += 66) {
        EXPECT_EQ(out.substr(i + 64, 2), "\r\n") << i;
        EXPECT_EQ(out.substr(i, 64).find_first_of("\r\n"), std::string::npos) << i;
    }
    EXPECT_EQ(out.substr(out.size() - 3), "Z\r\n");
}

TEST_F(ZetaTest, OtherPaperCodesLeaveThePaperEmpty) {
    // 0 and 6 lie just outside the sheet codes 1 and 5 used above, 100 just below the roll code
    // 101. From 100 on the roll length is set even when the width is not known.
    for (int16_t code : {0, 6, 100}) {
        SCOPED_TRACE(code);
        ScratchDir sub;
        DriverHarness h(kFile);
        h.settings.paper_code = code;
        ZetaDriver d(h.ctx());
        d.open_device();
        d.set_scaling();
        EXPECT_EQ(d.paper_width(), code >= 100 ? 32000 : 0);
        EXPECT_EQ(d.paper_height(), 0);
        EXPECT_EQ(h.desc.limit_y0, h.desc.limit_y1);
        EXPECT_EQ(h.desc.plot_height, 0);
    }
}

TEST_F(ZetaTest, OutputErrorsShowThePlainBox) {
    const std::string box =
        "Error writing to output device\nPlot aborted\nCheck device is online and has paper\nloaded then replot\n";
    {
        SCOPED_TRACE("output file cannot be created");
        ScratchDir sub;
        // A directory under the output's name makes opening it fail.
        std::filesystem::create_directory("zetagml.out");
        DriverHarness h(kFile, "k");
        ZetaDriver d(h.ctx());
        expect_exit_2([&] { d.open_device(); });
        EXPECT_EQ(h.console.output(), "Failed to open output data file\nPlot aborted\n");
        // The key "k" is left untaken: the message does not wait for an answer.
        EXPECT_EQ(h.console.keys_taken(), 0u);
    }
    {
        SCOPED_TRACE("full disk");
        ScratchDir sub;
        const test::DeviceNode full("full", test::kFullMinor);
        if (!full) GTEST_SKIP() << "device nodes cannot be made here";
        // Opening succeeds through the link; only writing fails, as on /dev/full.
        std::filesystem::create_symlink("full", "zetagml.out");
        DriverHarness h(kFile, "k");
        ZetaDriver d(h.ctx());
        d.open_device();  // the start code waits in the record
        d.draw_to(1, 1);
        expect_exit_2([&] { d.end_page(kEndPageLast); });
        EXPECT_EQ(h.console.output(), box);
        EXPECT_EQ(h.console.keys_taken(), 0u);
        // Closing after the failed write must not request an exit again, as nothing here would
        // catch it.
        d.close_device();
    }
    {
        SCOPED_TRACE("no printer");
        ScopedEnv lpt("TB_LPT1", "no-such-dir/lp0");
        DriverHarness h(kLpt1, "k");
        ZetaDriver d(h.ctx());
        d.open_device();
        // Ten start characters and 19 moves of two make 48, still short of the 64 that cause a
        // write; i = 0 does not move.
        for (int i = 0; i < 20; ++i) d.move_to(i, 0);
        expect_exit_2([&] {
            for (int i = 20; i < 40; ++i) d.move_to(i, 0);  // the first record fills
        });
        EXPECT_EQ(h.console.output(), box);
    }
}

}  // namespace
}  // namespace tb
