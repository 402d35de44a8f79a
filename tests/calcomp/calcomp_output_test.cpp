// CalComp output: the bytes of short plots on sheets and rolls, block
// framing, pens, page ends, configuration files and output errors.
#include "devices/calcomp/calcomp_driver.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "common/exit_request.hpp"
#include "devices/calcomp/calcomp_config.hpp"
#include "devices/device_test_support.hpp"
#include "devices/relative_moves.hpp"
#include "support/device_nodes.hpp"

namespace tb {
namespace {

using test::DriverHarness;
using test::expect_exit_2;
using test::read_file;
using test::ScopedEnv;
using test::ScratchDir;
using test::write_file;

// Port numbers passed to DriverHarness. With kFile the output is read back from calcomp.out in the
// current directory; with kLpt1 the path comes from TB_LPT1, which the error test sets.
constexpr int kFile = 5;
constexpr int kLpt1 = 0;

// Sent when the device opens and again after a page ended with kEndPageMore, but not after
// kEndPageLast. It is a framed block of 15 bytes followed by 20 spaces outside the frame, 35 bytes
// in all.
const std::string kInit = std::string("\x02\x20\x21\x20\x20\x21\x27\x7e\x28\x2a\x24\x21\x29\x21\x03", 15) +
                          std::string(20, ' ');
const std::string kPageEndBlock = "\x02\x20!!*8*\x03";

// Frames codes as the driver does: STX, a space, the codes, ETX. The prefix stays a literal of its
// own because a digit written straight after \x20 would be read as part of the hex escape, and
// vector codes begin with digits.
std::string block(const std::string& codes) { return "\x02\x20" + codes + "\x03"; }

class CalcompTest : public ::testing::Test {
protected:
    ScratchDir dir;
    ScopedEnv path{"PATH", std::nullopt};  // only the current directory is searched
};

// A short page: a pen, repeated points, draws in all four directions.
void draw_sample(CalcompDriver& d) {
    d.select_pen(1);
    // Sends # for pen up, 0 because neither displacement is negative, then 100 = 1 * 95 + 5 and
    // 200 = 2 * 95 + 10 as three digits each. The repeated move after it adds no bytes, since the
    // position is unchanged.
    d.move_to(100, 200);
    d.move_to(100, 200);
    d.draw_to(300, 200);
    d.draw_to(300, -400);
    // The step in x is -9325 = -(9025 + 300), so this vector needs all three digits of a number as
    // well as the sign code 1.
    d.move_to(-9025, 0);
    // The change is sent even though the plotter pen stays the same. It also lifts the pen, so the
    // next draw must send a new pen-down code.
    d.select_pen(9);  // the same plotter pen as 1
    d.draw_to(-9025, 95);
}

// Pen 1, move (100, 200), pen down, (200, 0), (0, -600), move (-9325, 400),
// pen 1, pen down, (0, 95).
const std::string kSampleCodes = std::string("#$!") + "#0 !% \"*" + "\"0 \"*   " + "2    &>" + "#1!#/ $4" + "#$!" +
                                 "\"0    ! ";

// A number is three base-95 digits, highest first, each written as the character 0x20 + digit.
// Zero is therefore three spaces, and the largest value is 95 * 95 * 95 - 1 = 857374.
TEST(CalcompCodes, NumbersAndVectorsArePrintableBase95) {
    EXPECT_EQ(CalcompDriver::base95(0), "   ");
    EXPECT_EQ(CalcompDriver::base95(94), "  ~");
    EXPECT_EQ(CalcompDriver::base95(95), " ! ");
    EXPECT_EQ(CalcompDriver::base95(9025), "!  ");
    EXPECT_EQ(CalcompDriver::base95(857374), "~~~");
    // A vector is one sign code and two magnitudes: 0 when neither part is negative, 1 for
    // negative x, 2 for negative y, 3 for both. It takes 7 bytes whatever the values, which the
    // block lengths tested below depend on.
    EXPECT_EQ(CalcompDriver::vector_bytes(32767, 0), "0#[w   ");  // 3 * 9025 + 59 * 95 + 87
    EXPECT_EQ(CalcompDriver::vector_bytes(-1, 2), "1  !  \"");
    EXPECT_EQ(CalcompDriver::vector_bytes(1, -2), "2  !  \"");
    EXPECT_EQ(CalcompDriver::vector_bytes(-1, -2), "3  !  \"");
}

// Neither part of a vector may exceed 32767 in magnitude. The pieces must add up to the whole
// displacement and keep its slope, or a long slanted line would bend or end beside its target.
TEST(CalcompCodes, LongDisplacementsAreCutIntoVectors) {
    using Pieces = std::vector<std::pair<int32_t, int32_t>>;
    auto pieces = [](int64_t dx, int64_t dy) {
        Pieces out;
        for_each_vector(dx, dy, [&](int32_t x, int32_t y) { out.emplace_back(x, y); });
        return out;
    };
    EXPECT_EQ(pieces(70000, 0), (Pieces{{32767, 0}, {32767, 0}, {4466, 0}}));
    // The longer axis is cut to 32767 and the other in proportion: 10000 * 32767 / 40000 =
    // 8191.75, rounded to 8192. The next piece is worked out from what is left, (7233, 1808), so
    // rounding errors do not add up.
    EXPECT_EQ(pieces(40000, 10000), (Pieces{{32767, 8192}, {7233, 1808}}));
    EXPECT_EQ(pieces(-40000, -10000), (Pieces{{-32767, -8192}, {-7233, -1808}}));
    EXPECT_EQ(pieces(10000, -40000), (Pieces{{8192, -32767}, {1808, -7233}}));
    EXPECT_EQ(pieces(32767, -32767), (Pieces{{32767, -32767}}));
    // No displacement gives no vector at all, so a draw to the current point sends at most a
    // pen-down code.
    EXPECT_EQ(pieces(0, 0), Pieces{});
    // Longer on y after cutting x: both axes end within the limit.
    EXPECT_EQ(pieces(40000, 80000), (Pieces{{16384, 32767}, {16383, 32767}, {7233, 14466}}));
}

struct OrientationCase {
    int16_t orientation;
    double m11, m12, m21, m22, ox, oy, width, height;
    int32_t lx0, ly0, lx1, ly1;
};

TEST_F(CalcompTest, SheetPlotBytesAndScalingForBothOrientations) {
    const OrientationCase cases[] = {
        {0, 8, 0, 0, -8, 0, 14000, 2500, 1750, 0, 14000, 20000, 0},
        {1, 0, 8, 8, 0, 0, 0, 1750, 2500, 0, 0, 20000, 14000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        DriverHarness h(kFile);
        h.settings.paper_code = 1;
        h.settings.placement = 9;
        h.desc.orientation = c.orientation;
        CalcompDriver d(h.ctx());
        d.open_device();
        EXPECT_EQ(h.settings.placement, 9);  // only a roll moves the plot
        EXPECT_EQ(h.desc.solid_fill_spacing, 20);
        EXPECT_EQ(h.desc.hatch_base_spacing, 750);
        d.set_scaling();
        const auto& s = h.desc;
        EXPECT_EQ(s.scaling_done, 1);
        EXPECT_EQ((std::array{s.M11, s.M12, s.M21, s.M22}), (std::array{c.m11, c.m12, c.m21, c.m22}));
        EXPECT_EQ((std::array{s.origin_x, s.origin_y, s.plot_width, s.plot_height}),
                  (std::array{c.ox, c.oy, c.width, c.height}));
        EXPECT_EQ((std::array{s.limit_x0, s.limit_y0, s.limit_x1, s.limit_y1}),
                  (std::array{c.lx0, c.ly0, c.lx1, c.ly1}));
        // No scaling here would give 99, so finding it again proves the second call returned
        // early. The draws that follow take device steps and do not depend on the matrix.
        h.desc.M11 = 99;
        d.set_scaling();  // done already: left alone
        EXPECT_EQ(h.desc.M11, 99);

        draw_sample(d);
        d.end_page(kEndPageLast);
        d.close_device();
        // Home from (-9025, 95).
        EXPECT_EQ(read_file("calcomp.out"), kInit + block(kSampleCodes + "#2!   ! ") + kPageEndBlock);
        EXPECT_EQ(h.console.output(), "");
    }
}

TEST_F(CalcompTest, RollPaperStartsAtTheRollAndAdvancesBeyondThePage) {
    const int16_t upright[] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    const int16_t turned[] = {1, 1, 1, 4, 4, 4, 7, 7, 7};
    // The nine placements form a grid of three by three. Upright paper keeps the position within a
    // row of three, so 8 becomes 2; turned paper keeps the row and goes to its first place, so 8
    // becomes 7.
    for (int16_t p = 1; p <= 9; ++p) {
        EXPECT_EQ(roll_placement(p, 0), upright[p - 1]) << p;
        EXPECT_EQ(roll_placement(p, 1), turned[p - 1]) << p;
    }

    for (int16_t orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        ScratchDir sub;
        write_file("roll.cfg", "SIZE 100 200\nEND\n");  // the roll keeps its width
        DriverHarness h(kFile);
        h.settings.paper_code = 103;
        h.settings.placement = 8;
        h.settings.config_file = "roll.cfg";
        h.desc.orientation = orientation;
        CalcompDriver d(h.ctx());
        d.open_device();
        EXPECT_EQ(h.settings.placement, orientation == 0 ? 2 : 7);
        EXPECT_EQ(d.paper_width(), 32000);
        EXPECT_EQ(d.paper_height(), 200);
        d.set_scaling();
        EXPECT_EQ(orientation == 0 ? h.desc.plot_width : h.desc.plot_height, 320000);
        // The roll lies along device x in both orientations: 32000 mm * 80 steps = 2560000. Only
        // the plot axis that runs along it changes, hence the choice between width and height
        // above.
        EXPECT_EQ(h.desc.limit_x1, 2560000);

        draw_sample(d);
        // The x extent is in device steps and sets how far the roll advances, with 8000 steps (100
        // mm) added. The y extent leaves no trace in the expected bytes.
        h.request.page_extent = {12345, 999};
        d.end_page(kEndPageMore);
        // The next page starts from the new origin; a page that set up no
        // clip window advances 100 mm from it.
        d.draw_to(1, 0);
        h.request.page_extent = {-10000000, -10000000};
        d.end_page(kEndPageLast);
        d.close_device();
        // Home to 8000 + 12345 from (-9025, 95): (29370, -95), 29370 = 3 * 9025 + 24 * 95 + 15;
        // the second page's advance from (1, 0): 7999 = 84 * 95 + 19.
        EXPECT_EQ(read_file("calcomp.out"), kInit + block(kSampleCodes + "#2#8/ ! ") + kPageEndBlock + kInit +
                                                block("\"0  !   #0 t3   ") + kPageEndBlock);
    }
}

// A page end moves home with the pen up, closes the open block and sends the page-end block. The
// driver then counts from (0, 0) again, so the codes of a page do not depend on the page before
// it.
TEST_F(CalcompTest, PageEndsOnSheetsStartTheNextPageFromTheOrigin) {
    DriverHarness h(kFile);
    h.settings.paper_code = 5;
    CalcompDriver d(h.ctx());
    d.open_device();
    EXPECT_EQ(d.paper_width(), 1159);
    EXPECT_EQ(d.paper_height(), 811);
    // With no codes waiting, no empty block is framed: the page-end block follows the
    // initialisation directly.
    d.end_page(kEndPageMore);  // nothing drawn, already home
    d.move_to(5, 0);
    d.draw_to(5, 0);  // a pen-down code, no vector
    d.end_page(kEndPageMore);
    d.move_to(0, 0);  // the origin again: nothing sent
    d.draw_to(0, 1);
    d.end_page(kEndPageLast);
    d.close_device();
    EXPECT_EQ(read_file("calcomp.out"), kInit + kPageEndBlock + kInit + block("#0  %   \"#1  %   ") + kPageEndBlock +
                                            kInit + block("\"0     !#2     !") + kPageEndBlock);
}

TEST_F(CalcompTest, BlocksNeverPassTheirLimit) {
    DriverHarness h(kFile);
    h.settings.paper_code = 101;
    CalcompDriver d(h.ctx());
    d.open_device();
    // 40 draws: the pen-down code and 17 vectors fill the first block, 17
    // vectors every further one (no room for one more of 7 bytes).
    std::string codes = "\"";
    for (int i = 1; i <= 40; ++i) {
        d.draw_to(i, 0);
        codes += "0  !   ";
    }
    // A long move on the roll: 62 vectors after one pen-up code.
    d.move_to(40 + 2000000, 0);
    codes += "#";
    // 2000000 = 61 * 32767 + 1213, so 61 full vectors and a short one follow the single pen-up
    // code.
    for (int i = 0; i < 61; ++i) codes += "0#[w   ";
    codes += CalcompDriver::vector_bytes(2000000 - 61 * 32767, 0);
    h.request.page_extent = {0, 0};
    d.end_page(kEndPageLast);
    d.close_device();

    const std::string out = read_file("calcomp.out");
    ASSERT_EQ(out.substr(0, kInit.size()), kInit);
    std::vector<std::size_t> lengths;
    std::string joined;
    // Takes the output apart block by block. Searching for ETX is enough to find the end, because
    // the codes are printable characters and cannot contain it. The length counts STX and the
    // space but not ETX.
    for (std::size_t i = kInit.size(); i < out.size();) {
        ASSERT_EQ(out.substr(i, 2), "\x02\x20") << i;
        const std::size_t end = out.find('\x03', i);
        ASSERT_NE(end, std::string::npos);
        lengths.push_back(end - i);
        // Joining the contents drops the block boundaries, so the codes can be compared as one
        // string wherever the driver chose to cut.
        joined += out.substr(i + 2, end - i - 2);
        i = end + 1;
    }
    for (std::size_t n : lengths) EXPECT_LE(n, CalcompDriver::kBlockLimit);
    ASSERT_GE(lengths.size(), 3u);
    // 2 framing bytes, the pen-down code and 17 * 7 bytes of vectors make 122. The next block has
    // no pen code, so it holds 2 + 17 * 7 = 121.
    EXPECT_EQ(lengths[0], 122u);
    EXPECT_EQ(lengths[1], 121u);
    // Home to 8000 steps past the origin, from 2000040: 60 full vectors back.
    std::string home = "#";
    // The way back is 2000040 - 8000 = 1992040 steps, which is 60 * 32767 + 26020.
    for (int i = 0; i < 60; ++i) home += "1#[w   ";
    home += CalcompDriver::vector_bytes(-(2000040 - 8000 - 60 * 32767), 0);
    EXPECT_EQ(joined, codes + home + "!!*8*");
}

TEST_F(CalcompTest, PensFollowTheMapInEitherDialect) {
    struct Case {
        const char* config;
        int16_t pen;
        std::string codes;
    };
    // The standard dialect sends $ and a single base-95 character, so pen numbers end at 94; PCIX
    // sends .@ and a three-digit number. The mode word is matched in either case and by its
    // beginning, so pcix2 also selects PCIX.
    const Case cases[] = {
        {nullptr, 0, "#$("},   // plotter pen 8
        {nullptr, 9, "#$!"},   // plotter pen 1
        {nullptr, 15, "#$'"},  // plotter pen 7
        {"MODE PCIX", 9, "#.@  !"},
        {"mode pcix2", 0, "#.@  ("},
        {"MODE standard", 9, "#$!"},
        {"PEN-MAP 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 200 MODE PCIX", 15, "#.@ \"*"},  // 200 = 2 * 95 + 10
        {"PEN-MAP 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 94", 15, "#$~"},
        {"PEN-MAP 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 END", 15, "#$'"},  // 15 values: map unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "no file");
        ScratchDir sub;
        DriverHarness h(kFile);
        h.settings.paper_code = 1;
        if (c.config) {
            write_file("pens.cfg", c.config);
            h.settings.config_file = "pens.cfg";
        }
        CalcompDriver d(h.ctx());
        d.open_device();
        d.select_pen(c.pen);
        d.draw_to(0, 0);  // the pen change lifted the pen: a pen-down code follows
        // The pen is already at the origin, so the page ends without a pen-up code or a vector.
        d.end_page(kEndPageLast);
        d.close_device();
        EXPECT_EQ(read_file("calcomp.out"), kInit + block(c.codes + "\"") + kPageEndBlock);
    }
}

TEST(CalcompConfig, KeywordsAndTheirValues) {
    {
        // Keywords match in either case and may be longer than their name, as SIZEs is, but not
        // shorter, as SIZ is below. END stops the reading, so the SIZE 1 1 after it is not refused
        // although 1 is under the minimum of 10.
        const CalcompConfig c = parse_calcomp_config(
            "mode Pcix step-size 2540 SIZEs 300 200.5 COEFS 7 300\n"
            "PEN-MAP 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 END SIZE 1 1");
        EXPECT_TRUE(c.pcix);
        EXPECT_EQ(c.steps_per_inch, 2540);
        EXPECT_EQ(c.size_mm, (std::array<double, 2>{300, 200.5}));
        EXPECT_EQ(c.coefs, (std::array<int32_t, 2>{7, 300}));
        EXPECT_EQ(c.pen_map, (std::array<int16_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    }
    {
        // Values that are not numbers: the keyword is ignored and the word
        // in their place is read as a keyword.
        const CalcompConfig c = parse_calcomp_config("SIZE 300 wide STEP-SIZE SIZE 10 20 COEFS 1.5 2 SIZ 1 2 MODE");
        EXPECT_FALSE(c.pcix);
        EXPECT_FALSE(c.steps_per_inch);
        // STEP-SIZE finds the word SIZE where its number should be and gives up without consuming
        // it, so SIZE 10 20 is still read in full.
        EXPECT_EQ(c.size_mm, (std::array<double, 2>{10, 20}));
        // COEFS takes whole numbers only, so 1.5 does not count as a value.
        EXPECT_FALSE(c.coefs);
    }
    {
        const CalcompConfig c = parse_calcomp_config("# remark: MODE PCIX\nEnd\nMODE PCIX");
        EXPECT_TRUE(c.pcix);  // the remark's words are keywords too
        EXPECT_FALSE(parse_calcomp_config("END MODE PCIX").pcix);
        // Infinity, NaN, a number too large for a double and hexadecimal all leave their setting
        // unset.
        EXPECT_FALSE(parse_calcomp_config("STEP-SIZE inf SIZE nan 1e999 COEFS 0x10 1").steps_per_inch);
        EXPECT_FALSE(parse_calcomp_config("SIZE nan 1").size_mm);
        EXPECT_FALSE(parse_calcomp_config("COEFS 0x10 1").coefs);
    }
}

// A value out of range makes the whole file unusable, naming its line and
// the range; the values at the ends of each range are taken.
TEST(CalcompConfig, ValuesOutOfRangeAreRefusedWithTheirLine) {
    // One value short of a full map. Each PEN-MAP case adds the sixteenth before or after these,
    // since an incomplete map would be ignored instead of checked.
    const std::string pens15 = " 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14";
    struct Case {
        std::string text;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {"STEP-SIZE 0", "line 1: STEP-SIZE 0 is outside 1 to 4064"},
             {"MODE PCIX\nSTEP-SIZE -1016", "line 2: STEP-SIZE -1016 is outside 1 to 4064"},
             {"STEP-SIZE 4064.5", "line 1: STEP-SIZE 4064.5 is outside 1 to 4064"},
             {"SIZE 300\n\n9.5", "line 3: SIZE 9.5 is outside 10 to 100000"},
             {"COEFS 0 20", "line 1: COEFS 0 is outside 1 to 32767"},
             {"COEFS 20 40000", "line 1: COEFS 40000 is outside 1 to 32767"},
             {"PEN-MAP" + pens15 + "\n95", "line 2: PEN-MAP 95 is outside 0 to 94 (without MODE PCIX)"},
             {"MODE PCIX PEN-MAP" + pens15 + " 32768", "line 1: PEN-MAP 32768 is outside 0 to 32767 (with MODE PCIX)"},
             {"PEN-MAP -1" + pens15, "line 1: PEN-MAP -1 is outside 0 to 94 (without MODE PCIX)"},
             {"PEN-MAP 40000" + pens15 + "\nMODE PCIX", "line 1: PEN-MAP 40000 is outside 0 to 32767 (with MODE PCIX)"},
             {"PEN-MAP 40000" + pens15 + " SIZE 1 1", "line 1: PEN-MAP 40000 is outside 0 to 94 (without MODE PCIX)"},
             {"STEP-SIZE 1 SIZE 10 100000 COEFS 1 32767 PEN-MAP" + pens15 + " 94", ""},
         }) {
        const CalcompConfig cfg = parse_calcomp_config(c.text);
        EXPECT_EQ(cfg.error, c.error) << c.text;
        EXPECT_EQ(cfg.steps_per_inch.has_value(), c.error.empty()) << c.text;
    }
}

TEST_F(CalcompTest, StepSizeScalesTheDeviceAndTheShading) {
    struct Case {
        const char* config;
        double steps_per_mm;
        int32_t solid, hatch;
    };
    // Without COEFS the spacings 20 and 750 belong to 80 steps per mm and shrink with the step
    // size: 750 * 39.37 / 80 = 369.1 gives 369. Values from COEFS are used as they stand.
    const Case cases[] = {
        {"STEP-SIZE 1016", 40, 10, 375},
        {"STEP-SIZE 1000", 1000 / 25.4, 10, 369},
        {"STEP-SIZE 1000 COEFS 3 33", 1000 / 25.4, 3, 33},
        {"SIZE 100 50", 80, 20, 750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ScratchDir sub;
        write_file("step.cfg", c.config);
        DriverHarness h(kFile);
        h.settings.paper_code = 2;
        h.settings.config_file = "step.cfg";
        CalcompDriver d(h.ctx());
        d.open_device();
        d.set_scaling();
        EXPECT_DOUBLE_EQ(d.steps_per_mm(), c.steps_per_mm);
        EXPECT_EQ(h.desc.solid_fill_spacing, c.solid);
        EXPECT_EQ(h.desc.hatch_base_spacing, c.hatch);
        EXPECT_DOUBLE_EQ(h.desc.M11, c.steps_per_mm / 10);
        // Paper 2 is 375 mm wide unless SIZE replaces it. STEP-SIZE does not begin with SIZE, so
        // those cases keep 375: at 1000 steps per inch the limit is 14763.8, rounded to 14764.
        const double w = std::string(c.config).starts_with("SIZE") ? 100 : 375;
        EXPECT_EQ(h.desc.limit_x1, static_cast<int32_t>(std::round(w * c.steps_per_mm)));
    }
}

TEST_F(CalcompTest, UnknownPaperSizesGiveNoPaper) {
    // Codes from 100 up still get the roll length of 32000 but no height; the others get neither.
    // Scaling must get through a paper of zero size without failing.
    for (int16_t code : {0, 6, 99, 100, 106}) {
        SCOPED_TRACE(code);
        ScratchDir sub;
        DriverHarness h(kFile);
        h.settings.paper_code = code;
        CalcompDriver d(h.ctx());
        d.open_device();
        d.set_scaling();
        EXPECT_EQ(d.paper_width(), code >= 100 ? 32000 : 0);
        EXPECT_EQ(d.paper_height(), 0);
        EXPECT_EQ(h.desc.limit_y0, 0);
    }
}

TEST_F(CalcompTest, AMissingConfigurationFileAbortsThePlot) {
    DriverHarness h(kFile, "k");
    h.settings.paper_code = 1;
    h.settings.config_file = "plotter3.cfg";
    CalcompDriver d(h.ctx());
    try {
        d.open_device();
        // Without this the test would pass if open_device returned normally, because the status is
        // checked in the handler alone.
        ADD_FAILURE() << "open_device went on";
    } catch (const ExitRequest& e) {
        EXPECT_EQ(e.status, 2);
    }
    EXPECT_EQ(h.console.output(),
              "Failed to open configuration file plotter3.cfg.\nPlot aborted.\n\n"
              "Check that file exists and that it is stored\nin a DOS directory that is referenced by the\n"
              "environment varibles PATH. Consult TAMBRIX\nPLOT device configuration documentation for\n"
              "further information\n\nPress any key to continue....\n");
    EXPECT_EQ(h.console.keys_taken(), 1u);
    // The configuration is read before the output is opened, so a plot that stops here creates no
    // output file.
    EXPECT_FALSE(std::filesystem::exists("calcomp.out"));
}

// The example shipped in dist/ is read as its remarks say: every value the
// default, and none of its remark words taken for a keyword.
TEST(CalcompConfig, TheShippedExampleHoldsTheDefaults) {
    const std::string text = read_file(TB_SOURCE_DIR "/data/dist/calcomp.exa");
    ASSERT_FALSE(text.empty());
    const CalcompConfig c = parse_calcomp_config(text);
    EXPECT_FALSE(c.pcix);
    EXPECT_EQ(c.steps_per_inch, 2032);
    EXPECT_FALSE(c.size_mm);
    EXPECT_EQ(c.coefs, (std::array<int32_t, 2>{20, 750}));
    // The default map is copied into an int16_t array because std::array compares only with an
    // array of the same type and size.
    std::array<int16_t, 16> defaults{};
    std::copy(CalcompDriver::kDefaultPenMap.begin(), CalcompDriver::kDefaultPenMap.end(), defaults.begin());
    EXPECT_EQ(c.pen_map, defaults);
}

TEST_F(CalcompTest, TheConfigurationIsFoundAlongPath) {
    std::filesystem::create_directory("conf");
    write_file("conf/plotter3.cfg", "MODE PCIX\nEND\n");
    // The first directory does not exist, so the search has to pass over it and go on to the
    // second.
    ScopedEnv p("PATH", (dir.path() / "none").string() + ":" + (dir.path() / "conf").string());
    DriverHarness h(kFile);
    h.settings.config_file = "plotter3.cfg";
    CalcompDriver d(h.ctx());
    d.open_device();
    EXPECT_TRUE(d.pcix_mode());
}

TEST_F(CalcompTest, OutputErrorsShowThePlainBox) {
    const std::string box =
        "Error writing to output device\nPlot aborted\nCheck device is online and has paper\nloaded then replot\n";
    {
        SCOPED_TRACE("output file cannot be created");
        ScratchDir sub;
        // A directory of that name makes opening the file for writing fail, even for a user whom
        // file permissions would not stop.
        std::filesystem::create_directory("calcomp.out");
        DriverHarness h(kFile, "k");
        CalcompDriver d(h.ctx());
        expect_exit_2([&] { d.open_device(); });
        EXPECT_EQ(h.console.output(), "Failed to open output data file\nPlot aborted\n");
        // A key is waiting but must stay unread: output errors end the plot without a prompt,
        // unlike the missing configuration file.
        EXPECT_EQ(h.console.keys_taken(), 0u);
    }
    const test::DeviceNode full("full", test::kFullMinor);
    for (const char* device : {"no-such-dir/lp0", "full"}) {
        SCOPED_TRACE(device);
        if (device == full.path() && !full) continue;  // no device nodes here
        ScopedEnv lpt("TB_LPT1", device);
        DriverHarness h(kLpt1, "k");
        CalcompDriver d(h.ctx());
        expect_exit_2([&] { d.open_device(); });  // the initialisation sequence
        EXPECT_EQ(h.console.output(), box);
        EXPECT_EQ(h.console.keys_taken(), 0u);
    }
    {
        SCOPED_TRACE("the printer goes away during the page");
        // Writing to a pipe without readers would otherwise kill the test process; with the signal
        // ignored, the write fails with an error the driver can report.
        std::signal(SIGPIPE, SIG_IGN);
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        // Opening the path under /proc gives the driver a descriptor of its own, so the test can
        // close its write end and leave the driver as the sole writer.
        ScopedEnv lpt("TB_LPT1", "/proc/self/fd/" + std::to_string(p[1]));
        DriverHarness h(kLpt1, "k");
        CalcompDriver d(h.ctx());
        d.open_device();
        ::close(p[1]);
        d.draw_to(1, 1);  // still in the block
        char got[64];
        // The read returns what is in the pipe at that moment. Getting just the initialisation
        // shows that the draw has not been written yet.
        EXPECT_EQ(::read(p[0], got, sizeof got), static_cast<ssize_t>(kInit.size()));
        ::close(p[0]);
        // The rest of the page goes out as one block at the end.
        expect_exit_2([&] {
            d.end_page(kEndPageLast);
            d.close_device();
        });
        EXPECT_EQ(h.console.output(), box);
        EXPECT_EQ(h.console.keys_taken(), 0u);
        // A second close after the error must neither throw nor show the box again.
        d.close_device();  // the box closed the port already
    }
}

}  // namespace
}  // namespace tb
