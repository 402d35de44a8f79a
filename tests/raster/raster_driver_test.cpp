// The raster driver on its own: the bytes of a tiny page, strips, pen
// attributes, output line encodings, page ends, aborts, scaling, ports,
// configuration and output failures, and the work files.
#include "devices/raster/raster_driver.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/resource.h>

#include "common/exit_request.hpp"
#include "devices/device_test_support.hpp"
#include "devices/raster/strip_buffer.hpp"
#include "raster/raster_test_support.hpp"
#include "support/device_nodes.hpp"

namespace tb {
namespace {

namespace fs = std::filesystem;
using test::decode_pages;
using test::DriverHarness;
using test::Dots;
using test::dots_from;
using test::expect_exit_2;
using test::picture;
using test::read_file;
using test::ScopedEnv;
using test::ScratchDir;
using test::write_file;

constexpr int kLpt1 = 0;
constexpr int kFile = 5;

// Up to 16 raster lines of 16 dots per page in strips of 8 lines; every output
// line framed by '<' and '>', pages by "ST" and "EN".
const std::string kSmall = "SIZE 16 16 NIBS 18 16 STRIP 8 BYTES 2 START 2 83 84 STOP 2 69 78 PRE 1 60 POST 1 62\n";

struct Flags {
    int16_t text = 0;
    int16_t solid = 0;
    int checks = 0;
    int abort_at = 0;  // the keyboard check that aborts (0: none)
};

// A driver with the engine's flags and keyboard check.
struct Rig {
    explicit Rig(int port = kFile) : h(port) {}
    DriverHarness h;
    Flags flags;
    std::unique_ptr<RasterDriver> driver;

    RasterDriver& open(const std::string& config_text, const std::string& name = "tb-prpl.cfg") {
        write_file(name, config_text);
        DeviceContext ctx = h.ctx();
        ctx.engine = EngineActivity{&flags.text, &flags.solid, [this] {
                                        ++flags.checks;
                                        return flags.checks == flags.abort_at;
                                    }};
        driver = std::make_unique<RasterDriver>(ctx);
        driver->open_device();
        driver->set_scaling();
        return *driver;
    }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        driver->move_to(x1, y1);
        driver->draw_to(x2, y2);
    }
};

std::vector<Dots> small_pages(const std::string& out) { return decode_pages(out, "ST", "EN", "<", ">", 2, 0); }

// Files in the current directory other than the configuration.
std::set<std::string> listing() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    names.erase("tb-prpl.cfg");
    names.erase("device");  // a test's device node
    return names;
}

class RasterTest : public ::testing::Test {
protected:
    ScratchDir dir;
    ScopedEnv path{"PATH", std::nullopt};  // only the current directory is searched
};

// ---- a tiny page -----------------------------------------------------------

TEST_F(RasterTest, TinyPageBytesExactly) {
    Rig r;
    RasterDriver& d = r.open(kSmall);
    d.select_pen(1);
    r.line(2, 1, 2, 10);  // within one raster line: a span of dots
    r.line(1, 12, 9, 12);  // one dot in every line, across the strip boundary
    d.draw_to(9, 12);      // a repeated point adds nothing
    r.line(3, 3, 6, 6);
    d.select_pen(2);
    r.flags.text = 1;  // a text stroke in pen 2 is one dot wide
    r.line(10, 0, 12, 2);
    r.flags.text = 0;
    r.flags.solid = 1;  // so is solid shading in pen 2
    r.line(13, 4, 13, 7);
    r.line(14, 4, 14, 7);
    r.flags.solid = 0;
    r.line(11, 9, 11, 11);  // pen 2 itself: two dots wide
    d.end_page(kEndPageLast);
    d.close_device();

    const std::vector<std::string> rows = {
        "................",  // 0
        "............#...",  // 1
        ".##########.#...",  // 2
        "...#........#...",  // 3
        "....#.......#...",  // 4
        ".....#......#...",  // 5
        "......#.....#...",  // 6
        "............#...",  // 7
        "............#...",  // 8: the first line of the second strip
        "............#...",  // 9
        "#...............",  // 10
        ".#.......####...",  // 11
        "..#......####...",  // 12
        "....####........",  // 13
        "....####........",  // 14
        "................",  // 15
    };
    std::string want = "ST";
    for (const std::string& row : rows) {
        uint8_t b[2] = {0, 0};
        for (int i = 0; i < 16; ++i)
            if (row[static_cast<std::size_t>(i)] == '#') b[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        want += '<';
        want += static_cast<char>(b[0]);
        want += static_cast<char>(b[1]);
        want += '>';
    }
    want += "EN";
    const std::string out = read_file("raster.out");
    EXPECT_EQ(out, want);
    const auto pages = small_pages(out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(picture(pages[0]), picture(dots_from(rows)));
}

TEST_F(RasterTest, StripsFollowTheDrawingAlongThePaper) {
    // A page as long as its last line: 8 lines per strip, the rows 0..7 of
    // every strip printed, the next strip started while a line reaches on.
    struct Case {
        int32_t last_x;
        int16_t pen;
        std::size_t rows;
    };
    for (const Case c : {Case{7, 1, 8}, Case{8, 1, 16}, Case{15, 1, 16}, Case{16, 1, 24}, Case{15, 2, 24}}) {
        SCOPED_TRACE(::testing::Message() << "last x " << c.last_x << " pen " << c.pen);
        ScratchDir sub;
        Rig r;
        RasterDriver& d = r.open(kSmall);
        d.select_pen(c.pen);
        r.line(0, 3, c.last_x, 3);
        d.end_page(kEndPageLast);
        d.close_device();
        const auto pages = small_pages(read_file("raster.out"));
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(pages[0].size(), c.rows);
        for (int32_t x = 0; x <= c.last_x + (c.pen == 2 ? 1 : 0); ++x)
            EXPECT_TRUE(pages[0][static_cast<std::size_t>(x)][3]) << "row " << x;
    }
}

// Every line, however the strips cut it, has one dot per step along its
// longer axis: none missing, none doubled at a boundary.
TEST_F(RasterTest, LinesCrossStripBoundariesWithoutGapsOrDoubles) {
    const std::vector<std::array<int32_t, 4>> lines = {
        {0, 0, 32, 13}, {32, 2, 1, 29}, {3, 30, 29, 0}, {0, 5, 31, 6}, {2, 0, 9, 30}, {31, 1, 1, 2}, {5, 29, 7, 0},
    };
    for (int strip : {1, 2, 3, 4, 6, 40}) {
        for (const auto& l : lines) {
            SCOPED_TRACE(::testing::Message() << "strip " << strip << " line " << l[0] << "," << l[1] << " to "
                                              << l[2] << "," << l[3]);
            ScratchDir sub;
            Rig r;
            RasterDriver& d = r.open("SIZE 33 32 NIBS 34 32 BYTES 4 STRIP " + std::to_string(strip) +
                                     " START 1 83 STOP 1 69\n");
            d.select_pen(1);
            r.line(l[0], l[1], l[2], l[3]);
            d.end_page(kEndPageLast);
            d.close_device();
            const auto pages = decode_pages(read_file("raster.out"), "S", "E", "", "", 4, 0);
            ASSERT_EQ(pages.size(), 1u);
            const Dots& p = pages[0];
            const int32_t dx = std::abs(l[2] - l[0]), dy = std::abs(l[3] - l[1]);
            const bool along_rows = dx >= dy;
            std::vector<int> per_step(static_cast<std::size_t>(std::max(dx, dy)) + 1, 0);
            int total = 0;
            for (std::size_t x = 0; x < p.size(); ++x)
                for (std::size_t y = 0; y < p[x].size(); ++y) {
                    if (!p[x][y]) continue;
                    ++total;
                    const int32_t step = along_rows ? static_cast<int32_t>(x) - std::min(l[0], l[2])
                                                    : static_cast<int32_t>(y) - std::min(l[1], l[3]);
                    ASSERT_GE(step, 0);
                    ASSERT_LT(step, static_cast<int32_t>(per_step.size()));
                    ++per_step[static_cast<std::size_t>(step)];
                }
            EXPECT_EQ(total, std::max(dx, dy) + 1) << picture(p);
            for (int n : per_step) EXPECT_EQ(n, 1) << picture(p);
            EXPECT_TRUE(p[static_cast<std::size_t>(l[0])][static_cast<std::size_t>(l[1])]);
            EXPECT_TRUE(p[static_cast<std::size_t>(l[2])][static_cast<std::size_t>(l[3])]);
        }
    }
}

// The page is recorded in bands along the paper and each strip reads only
// its own band: the dots must be those of strips that each draw every line.
// Lines end at and beyond band boundaries (and beyond the paper), a long
// polyline crosses every band many times so that bands fill several blocks,
// and a polyline keeps its starting pen attribute when the text flag
// changes in its course.
TEST_F(RasterTest, BandedRecordingPrintsWhatStripsDrawingEveryLineWould) {
    struct Line {
        int32_t x1, y1, x2, y2;
        int16_t attribute;
    };
    for (int32_t strip_lines : {3, 8, 40}) {  // bands of 7, 3 and 1 strips
        SCOPED_TRACE(::testing::Message() << "strip " << strip_lines);
        ScratchDir sub;
        Rig r;
        RasterDriver& d = r.open("SIZE 600 64 NIBS 602 64 BYTES 8 STRIP " + std::to_string(strip_lines) +
                                 " START 1 83 STOP 1 69\n");
        std::vector<Line> lines;
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int32_t>((seed >> 8) % n);
        };
        // Rows near the boundaries of strips and bands of every layout tried.
        auto row = [&] { return next(2) ? next(640) : 20 * next(31) + next(3) - 1 + (next(2) ? 0 : 40); };
        for (int i = 0; i < 3000; ++i) {
            const int16_t pen = static_cast<int16_t>(1 + next(3));
            d.select_pen(pen);
            Line l{std::max(row(), 0), next(64), std::max(row(), 0), next(64), pen};
            r.line(l.x1, l.y1, l.x2, l.y2);
            lines.push_back(l);
        }
        d.select_pen(1);
        d.move_to(0, 0);
        int32_t x = 0, y = 0;
        for (int i = 0; i < 17000; ++i) {  // more than a 64 KiB block in every band
            const int32_t nx = (i % 2) ? next(40) : 560 + next(40), ny = next(64);
            d.draw_to(nx, ny);
            lines.push_back({x, y, nx, ny, 1});
            x = nx;
            y = ny;
        }
        d.select_pen(2);
        d.move_to(10, 10);
        x = 10;
        y = 10;
        for (int i = 0; i < 40; ++i) {
            if (i == 20) r.flags.text = 1;
            const int32_t nx = x + 15, ny = 10 + i % 2;
            d.draw_to(nx, ny);
            lines.push_back({x, y, nx, ny, 2});
            x = nx;
            y = ny;
        }
        d.end_page(kEndPageLast);
        d.close_device();

        std::string want = "S";
        StripBuffer strip(strip_lines, 8);
        strip.start_page();
        for (bool more = true; more;) {
            strip.next_strip();
            more = false;
            for (const Line& l : lines)
                if (strip.draw(VectorLine{l.x1, l.y1, l.x2, l.y2, l.attribute})) more = true;
            for (int32_t i = 0; i < strip_lines; ++i) want.append(reinterpret_cast<const char*>(strip.row(i)), 8);
        }
        want += "E";
        const std::string got = read_file("raster.out");
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want) << "first difference at byte "
                                 << std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
    }
}

// ---- output line encodings -------------------------------------------------

TEST(RasterEncoding, SixelAndColumnsOfLines) {
    StripBuffer s(8, 1);
    s.start_page();
    s.next_strip();
    s.draw({0, 0, 7, 0, 1});  // column 0: every row
    s.draw({0, 2, 0, 2, 1});  // column 2: row 0 only
    s.draw({5, 3, 5, 3, 1});  // column 3: row 5
    s.draw({2, 7, 2, 7, 1});  // column 7: row 2
    uint8_t out[8];
    encode_output_line(s, 0, 6, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), std::string("~?@_??\x3f") + "C");
    encode_output_line(s, 0, 3, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{0xE0, 0, 0x80, 0, 0, 0, 0, 0x20}));
    encode_output_line(s, 0, 8, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{0xFF, 0, 0x80, 0x04, 0, 0, 0, 0x20}));
    encode_output_line(s, 2, 0, out);
    EXPECT_EQ(out[0], 0x81);  // row 2 as it is: columns 0 and 7
}

TEST_F(RasterTest, EmptyPageSendsOneStripOfEmptyLines) {
    // Sixel: strip_lines / 6 lines of '?' (no dot), each 8 * BYTES long.
    Rig r;
    RasterDriver& d = r.open("SIZE 20 8 NIBS 20 8 STRIP 12 BYTES 1 SWAP 6 START 2 83 84 STOP 2 69 78 POST 1 45\n");
    d.end_page(kEndPageLast);
    d.close_device();
    const std::string empty_line = std::string(8, '?') + "-";
    EXPECT_EQ(read_file("raster.out"), "ST" + empty_line + empty_line + "EN");
}

TEST_F(RasterTest, ColumnsOfLinesForNeedlePrinters) {
    // SWAP 4: each output line holds 4 raster lines, one byte per dot column.
    Rig r;
    RasterDriver& d = r.open("SIZE 8 10 NIBS 10 10 STRIP 4 BYTES 2 SWAP 4 START 1 83 STOP 1 69 PRE 1 60\n");
    d.select_pen(1);
    r.line(1, 0, 1, 3);  // row 1, columns 0..3
    r.line(0, 9, 6, 9);  // column 9, rows 0..6
    d.end_page(kEndPageLast);
    d.close_device();
    std::string want = "S<";
    want += std::string(4, '\x40') + std::string(5, '\0') + "\xF0" + std::string(6, '\0');
    want += "<" + std::string(9, '\0') + "\xE0" + std::string(6, '\0') + "E";
    EXPECT_EQ(read_file("raster.out"), want);
}

// ---- pages and aborts --------------------------------------------------------

TEST_F(RasterTest, EveryPageIsPrintedFromItsOwnVectors) {
    Rig r;
    RasterDriver& d = r.open(kSmall);
    d.select_pen(1);
    r.line(0, 0, 20, 0);  // three strips
    d.end_page(kEndPageMore);
    r.line(1, 14, 1, 14);
    d.end_page(kEndPageLast);
    r.line(5, 5, 6, 6);  // after the last page: nothing more is recorded
    d.end_page(kEndPageLast);
    d.close_device();
    const auto pages = small_pages(read_file("raster.out"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 24u);
    EXPECT_EQ(pages[1].size(), 8u);
    Dots second(8, std::vector<bool>(16, false));
    second[1][14] = true;
    EXPECT_EQ(picture(pages[1]), picture(second));
}

TEST_F(RasterTest, AbortStopsThePageAndEndsThePlot) {
    Rig r;
    r.flags.abort_at = 3;
    RasterDriver& d = r.open(kSmall);
    d.select_pen(1);
    r.line(0, 0, 20, 0);
    d.end_page(kEndPageMore);
    EXPECT_EQ(r.h.request.page_action, kPageActionAbort);
    EXPECT_EQ(r.flags.checks, 3);
    r.line(1, 1, 2, 2);  // the page was the last one: nothing more is printed
    d.end_page(kEndPageLast);
    d.close_device();
    // Two lines went out before the check that aborted; the stop sequence follows.
    EXPECT_EQ(read_file("raster.out"), std::string("ST<\x80\x00><\x80\x00>EN", 12));
}

// ---- scaling, placement and ports ------------------------------------------

TEST_F(RasterTest, ScalingInBothOrientations) {
    const std::string cfg = "SIZE 200 100 NIBS 802 402 STRIP 8 BYTES 60\n";
    Rig r;
    r.open(cfg);
    const DeviceDescription& u = r.h.desc;
    EXPECT_DOUBLE_EQ(u.M11, 799.0 / 2000);
    EXPECT_DOUBLE_EQ(u.M22, -400.0 / 1000);
    EXPECT_EQ(u.M12, 0);
    EXPECT_EQ(u.M21, 0);
    EXPECT_EQ(u.origin_x, 1);
    EXPECT_EQ(u.origin_y, 400);
    EXPECT_EQ(u.plot_width, 2000);
    EXPECT_EQ(u.plot_height, 1000);
    EXPECT_EQ((std::array{u.limit_x0, u.limit_y0, u.limit_x1, u.limit_y1}), (std::array{1, 400, 800, 0}));
    EXPECT_EQ(u.solid_fill_spacing, 1);
    EXPECT_EQ(u.hatch_base_spacing, 30);  // the dots in 7.5 mm across
    EXPECT_EQ(u.scaling_done, 1);

    Rig t;
    t.h.desc.orientation = 1;
    t.open(cfg);
    const DeviceDescription& v = t.h.desc;
    EXPECT_EQ(v.M11, 0);
    EXPECT_DOUBLE_EQ(v.M12, 799.0 / 2000);
    EXPECT_DOUBLE_EQ(v.M21, 399.0 / 1000);
    EXPECT_EQ(v.M22, 0);
    EXPECT_EQ(v.origin_x, 1);
    EXPECT_EQ(v.origin_y, 1);
    EXPECT_EQ(v.plot_width, 1000);
    EXPECT_EQ(v.plot_height, 2000);
    EXPECT_EQ((std::array{v.limit_x0, v.limit_y0, v.limit_x1, v.limit_y1}), (std::array{1, 1, 800, 400}));

    t.h.desc.M12 = 0;
    t.driver->set_scaling();  // done already: left as it is
    EXPECT_EQ(v.M12, 0);
}

TEST_F(RasterTest, RollPaperMovesThePlacementToThePaperStart) {
    const std::array<int16_t, 9> upright = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    const std::array<int16_t, 9> turned = {1, 1, 1, 4, 4, 4, 7, 7, 7};
    for (int16_t orientation : {0, 1}) {
        for (int16_t p = 1; p <= 9; ++p) {
            ScratchDir sub;
            Rig r;
            r.h.desc.orientation = orientation;
            r.h.settings.placement = p;
            r.open(kSmall + "ROLL\n");
            EXPECT_EQ(r.h.settings.placement, (orientation == 0 ? upright : turned)[static_cast<std::size_t>(p - 1)])
                << "placement " << p << " orientation " << orientation;
        }
    }
    Rig sheet;
    sheet.h.settings.placement = 9;
    sheet.open(kSmall);
    EXPECT_EQ(sheet.h.settings.placement, 9);
}

TEST_F(RasterTest, PrintSixSendsToTheFileWhateverThePlotterTableSays) {
    ScopedEnv lpt("TB_LPT1", (dir.path() / "no-such-printer").string());
    Rig r(kLpt1);
    RasterDriver& d = r.open(kSmall + "PRINT 6\n");
    EXPECT_EQ(d.port_index(), kFile);
    d.end_page(kEndPageLast);
    d.close_device();
    EXPECT_EQ(read_file("raster.out").size(), 2 + 8 * 4 + 2u);
}

TEST_F(RasterTest, NamedConfigurationFileIsFoundAlongPath) {
    fs::create_directory("conf");
    write_file("conf/needles.cfg", kSmall);
    ScopedEnv p("PATH", (dir.path() / "none").string() + ":" + (dir.path() / "conf").string());
    DriverHarness h(kFile);
    h.settings.config_file = "needles.cfg";
    RasterDriver d(h.ctx());
    d.open_device();
    EXPECT_EQ(d.config().strip_lines, 8);
    d.close_device();
}

// ---- failures --------------------------------------------------------------

TEST_F(RasterTest, ConfigurationFailuresEndThePlotWithoutLeavingFiles) {
    struct Case {
        std::string file;  // written as bad.cfg unless empty
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "Failed to open configuration file bad.cfg\n"},
        {"SIZE 16 16 NIBS 18 16 STRIP 8\n", "Error in configuration file bad.cfg\nNo BYTES given\nPlot aborted\n"},
        {kSmall + "SWAP 3\n",
         "Error in configuration file bad.cfg\nline 2: STRIP must be a multiple of 3 with SWAP 3\nPlot aborted\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ScratchDir sub;
        if (!c.file.empty()) write_file("bad.cfg", c.file);
        DriverHarness h(kFile, "k");
        h.settings.config_file = "bad.cfg";
        {
            RasterDriver d(h.ctx());
            expect_exit_2([&] { d.open_device(); });
        }
        EXPECT_EQ(h.console.output(), c.message);
        EXPECT_EQ(h.console.keys_taken(), 0u);
        std::set<std::string> left = listing();
        left.erase("bad.cfg");
        EXPECT_TRUE(left.empty()) << *left.begin();
    }
}

TEST_F(RasterTest, OutputErrorsShowThePlainBox) {
    const std::string box =
        "Error writing to output device\nPlot aborted\nCheck device is online and has paper\nloaded then replot\n";
    {
        SCOPED_TRACE("output file cannot be created");
        fs::create_directory("raster.out");
        Rig r;
        expect_exit_2([&] { r.open(kSmall); });
        EXPECT_EQ(r.h.console.output(), "Failed to open output data file\nPlot aborted\n");
        fs::remove("raster.out");
    }
    const test::DeviceNode full("device", test::kFullMinor);
    if (!full) GTEST_SKIP() << "device nodes cannot be made here";
    ScopedEnv lpt("TB_LPT1", full.path());
    // With a start sequence the first write is the start; without, a line.
    for (const std::string& cfg : {kSmall, std::string("SIZE 16 16 NIBS 18 16 STRIP 8 BYTES 2\n")}) {
        SCOPED_TRACE(cfg);
        Rig r(kLpt1);
        RasterDriver& d = r.open(cfg);
        r.line(1, 1, 5, 5);
        expect_exit_2([&] { d.end_page(kEndPageMore); });
        EXPECT_EQ(r.h.console.output(), box);
        EXPECT_EQ(r.h.console.keys_taken(), 0u);
        r.driver.reset();
        EXPECT_TRUE(listing().empty()) << *listing().begin();
    }
}

TEST_F(RasterTest, WorkFilesThatCannotBeCreatedEndThePlot) {
    write_file("tb-prpl.cfg", kSmall);
    ScopedEnv p("PATH", dir.path().string());
    const fs::path here = fs::current_path();
    fs::current_path("/proc");  // no file can be created there
    DriverHarness h(kFile);
    {
        RasterDriver d(h.ctx());
        expect_exit_2([&] { d.open_device(); });
    }
    fs::current_path(here);
    EXPECT_EQ(h.console.output(), "Failed to open output file vector.dat\n");
}

TEST_F(RasterTest, FullDiskWhileRecordingEndsThePlot) {
    const test::DeviceNode null("device", test::kNullMinor);
    if (!null) GTEST_SKIP() << "device nodes cannot be made here";
    ScopedEnv lpt("TB_LPT1", null.path());
    Rig r(kLpt1);
    RasterDriver& d = r.open(kSmall);
    d.select_pen(1);
    // Files may grow to 64 KiB only; a write beyond fails instead of signalling.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    expect_exit_2([&] {
        for (int i = 0; i < 20000; ++i) r.line(i % 16, 0, 15 - i % 16, 14);
        d.end_page(kEndPageLast);
    });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(r.h.console.output(), "Failed to write output file vector.dat\n");
}

TEST_F(RasterTest, WorkFilesTouchNoFileOfTheUsersAndLeaveNothing) {
    write_file("vector.dat", "the user's own data");
    write_file("vector.map", "more of it");
    Rig r;
    RasterDriver& d = r.open(kSmall);
    d.select_pen(1);
    for (int i = 0; i < 300; ++i) r.line(i % 16, 0, (i * 7) % 16, 15);  // several chunks
    EXPECT_EQ(listing(), (std::set<std::string>{"vector.dat", "vector.map"}));  // raster.out comes at the end
    d.end_page(kEndPageMore);
    r.line(0, 0, 3, 3);
    d.end_page(kEndPageLast);
    d.close_device();
    r.driver.reset();
    EXPECT_EQ(listing(), (std::set<std::string>{"raster.out", "vector.dat", "vector.map"}));
    EXPECT_EQ(read_file("vector.dat"), "the user's own data");
    EXPECT_EQ(read_file("vector.map"), "more of it");
    EXPECT_EQ(small_pages(read_file("raster.out")).size(), 2u);
}

}  // namespace
}  // namespace tb
