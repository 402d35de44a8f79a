// Every device driver, run by tb-plot on the same small plots: what its
// output says was drawn, read back by the driver's own decoder, must be
// what its trace says it was told, mapped to the driver's units.
//
// One row of drivers() per driver: its plotter-table line, the set-up files
// it needs, the file it writes and how that is read back (strokes for pen
// plotters, pixels for screens and printers); a new driver is a new row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "conformance/drawing_check.hpp"
#include "support/decoders/calcomp.hpp"
#include "support/decoders/hpgl.hpp"
#include "support/decoders/png.hpp"
#include "support/decoders/raster.hpp"
#include "support/decoders/zeta.hpp"

namespace tb::test {
namespace {

namespace fs = std::filesystem;

const std::string kDist = TB_DIST_DIR;

// Page 1 (100 x 100 mm): a diagonal in pen 2, a box in pen 9, a short text
// in pen 3. Page 2 (60 x 50 mm): a solid area in pen 4, a hatched one in
// pen 5 and a filled box in pen 6. ROTATION goes into the spool header.
std::string plot(int rotation) {
    return "1000 23 1 0 0 0 1 100 " + std::to_string(rotation) +
           " 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
           "17 1 1\n21 2 1000 1000\n"
           "11 1 2\n1 4 0 0 1000 1000\n"
           "11 1 9\n7 4 100 100 400 300\n"
           "11 1 3\n12 6 100 80 10 0 0 1\n2 3 100 800 2 \"AB\"\n"
           "29 1 0\n"
           "17 1 2\n21 2 600 500\n"
           "15 2 9 4\n1 10 100 100 300 100 300 400 100 400 100 100\n16 0\n"
           "15 2 3 5\n1 8 350 100 550 100 450 400 350 100\n16 0\n"
           "11 1 6\n6 4 20 420 80 480\n"
           "29 1 1\n";
}

// The bytes of a raster set-up file's KEY: a count, then that many numbers.
std::string setup_bytes(const std::string& file, const std::string& key) {
    std::istringstream in(read_file(file));
    std::string word;
    while (in >> word && word != "END")
        if (word == key) {
            int n = 0, b = 0;
            std::string bytes;
            in >> n;
            while (n-- > 0 && in >> b) bytes += static_cast<char>(b);
            return bytes;
        }
    return "";
}

int setup_number(const std::string& file, const std::string& key) {
    std::istringstream in(read_file(file));
    std::string word;
    int n = 0;
    while (in >> word && word != "END")
        if (word == key && in >> n) return n;
    return -1;
}

// The pages the raster driver printed with the set-up tb-prpl.cfg, x along
// the paper feed and y across it as the driver counts its dots, turned into
// pictures with y down the page.
std::vector<InkPage> raster_pictures(const std::string& output) {
    const std::string setup = "tb-prpl.cfg";
    const auto bytes = static_cast<std::size_t>(setup_number(setup, "BYTES"));
    const auto pages = decode_pages(read_file(output), setup_bytes(setup, "START"), setup_bytes(setup, "STOP"),
                                    setup_bytes(setup, "PRE"), setup_bytes(setup, "POST"), bytes,
                                    setup_number(setup, "SWAP"));
    std::vector<InkPage> pictures;
    for (const Dots& dots : pages) {
        InkPage p{dots.empty() ? 0 : static_cast<int>(dots[0].size()), static_cast<int>(dots.size()), {}};
        for (const auto& row : dots)
            for (bool dot : row) p.ink.push_back(dot ? 0 : kNoInk);
        pictures.push_back(p);
    }
    return pictures;
}

// Pictures named by a printf pattern, numbered from 1, on BACKGROUND.
auto pngs_on(video::Rgb background) {
    return [background](const std::string& pattern) {
        return ink_from_numbered_pngs(pattern.c_str(), 1, background);
    };
}

std::vector<StrokePage> hpgl_strokes(const std::string& output) {
    return strokes_from_hpgl(read_hpgl(read_file(output)));
}

std::vector<StrokePage> calcomp_strokes(const std::string& output) {
    return strokes_from_events(decode_calcomp(read_file(output)), "end_page", "none");
}

// A new ZETA sheet starts with pen 1.
std::vector<StrokePage> zeta_strokes(const std::string& output) {
    return strokes_from_events(decode_zeta(read_file(output)), "end", "1");
}

// The carousel or pen-map number of engine pens 0..15 on an eight-pen
// plotter, and the ZETA's pen letter.
std::string eight_pen(int pen) {
    static const int map[16] = {8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7};
    return std::to_string(map[pen & 15]);
}

std::string zeta_pen(int pen) { return std::string(1, "A1234567A1234567"[pen & 15]); }

// The VGA colour of an engine pen.
int32_t vga_colour(int pen) {
    static const int index[16] = {0, 15, 12, 9, 2, 14, 13, 11, 10, 8, 5, 3, 4, 7, 1, 6};
    return packed_colour(video::default_16_colour_palette()[static_cast<std::size_t>(index[pen & 15])]);
}

// Device units to pixels: the screens count pixels; the printer counts x
// along the paper feed, which runs down its pictures.
Point same(Point p) { return p; }
Point across_feed(Point p) { return {p.y, p.x}; }

struct DriverRow {
    const char* name;
    std::string plotter;  // its line in TB-PLOT.CFG (port 5 is "file")
    std::vector<std::pair<std::string, std::string>> setup;  // dist file, the name it is copied to
    std::string env;                                         // further settings for tb-plot
    std::string output;  // the file it writes, or a printf pattern for a file per page
    // Pen plotters: the pages of strokes in the output, in plotter units
    // (the units of the trace), and the plotter's name of an engine pen.
    std::function<std::vector<StrokePage>(const std::string& output)> strokes;
    std::function<std::string(int)> pen;
    // Screens and printers: the pages' pictures and how they are checked.
    std::function<std::vector<InkPage>(const std::string& output)> pictures;
    PixelCheck pixels;
    std::vector<std::pair<std::string, std::string>> written{};  // set-up files written: name, text
};

void PrintTo(const DriverRow& row, std::ostream* os) { *os << row.name; }

const std::vector<DriverRow>& drivers() {
    static const std::vector<DriverRow> rows = {
        {"hpgl", "2 5 0", {{"tb-hpgl.exa", "tb-hpgl.cfg"}}, "", "hpgl01.out", hpgl_strokes, eight_pen, nullptr, {}},
        {"calcomp", "3 5 2 calcomp.cfg", {{"calcomp.exa", "calcomp.cfg"}}, "", "calcomp.out", calcomp_strokes,
         eight_pen, nullptr, {}},
        {"zeta", "4 5 2", {}, "", "zetagml.out", zeta_strokes, zeta_pen, nullptr, {}},
        // The shipped PCL set-up. A line cut at a strip's edge goes on from a
        // truncated point, so it may stray a dot; pen 2 draws two dots wide.
        {"raster", "5 5 0 tb-prpl.cfg", {{"tb-prpl.cfg", "tb-prpl.cfg"}}, "", "raster.out", nullptr, nullptr,
         raster_pictures, {across_feed, nullptr, [](int pen) { return pen == 2 ? 2L : 1L; }}},
        // VGA in 16 colours; the help lines cover text rows 32 and 33.
        {"screen", "0 5 0", {}, "TB_ADAPTER=vga", "screen-%03d.png", nullptr, nullptr, pngs_on({}),
         {same, vga_colour, nullptr, true, 448, 475}},
        {"hercules", "1 5 0", {}, "", "screen-%03d.png", nullptr, nullptr, pngs_on({}), {same, nullptr, nullptr}},
        // Documents as PNG pages at 5 dots a millimetre, the driver's unit,
        // so that device units are pixels. Lines are antialiased and 1.25
        // dots wide: their blended edges are ink of no single pen colour.
        {"document", "6 5 0 conform.cfg", {}, "", "plot%02d.png", nullptr, nullptr, pngs_on({255, 255, 255}),
         {same, nullptr, [](int) { return 2L; }, true},
         {{"conform.cfg", "FORMAT PNG\nUNIT 5\nRESOLUTION 127\nEND\n"}}},
        // Further drivers go here.
    };
    return rows;
}

// Runs tb-plot with ROW's plotter on the plot in the current directory;
// its exit status.
int run_plot(const DriverRow& row, int rotation) {
    write_file("tb-plot.cfg", "1\n" + row.plotter + "\n");
    for (const auto& [from, to] : row.setup)
        fs::copy_file(kDist + "/" + from, to, fs::copy_options::overwrite_existing);
    for (const auto& [name, text] : row.written) write_file(name, text);
    write_file("job.txt", plot(rotation));
    if (std::system((kDist + "/dadtool asm job.txt job.dad").c_str()) != 0) return -1;
    const std::string command =
        "env " + row.env + " TB_TRACE=trace.txt " + kDist + "/tb-plot job </dev/null >out.txt 2>&1";
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class DriverConformance : public ::testing::TestWithParam<DriverRow> {};

TEST_P(DriverConformance, OutputDrawsWhatTheDriverWasTold) {
    const DriverRow& row = GetParam();
    for (int rotation : {0, 1}) {
        SCOPED_TRACE("rotation " + std::to_string(rotation));
        ScratchDir dir;
        ASSERT_EQ(run_plot(row, rotation), 0) << read_file("out.txt");
        const auto traced = traced_pages(read_trace("trace.txt"));
        // The plot has two pages, every page draws, the second fills a box.
        ASSERT_EQ(traced.size(), 2u);
        for (const auto& page : traced) ASSERT_FALSE(page.lines.empty());
        ASSERT_EQ(traced[1].boxes.size(), 1u);

        if (row.strokes) {
            ASSERT_TRUE(fs::exists(row.output)) << read_file("out.txt");
            expect_strokes_follow_trace(traced, row.strokes(row.output), row.pen);
            continue;
        }
        const auto pictures = row.pictures(row.output);
        ASSERT_EQ(pictures.size(), traced.size()) << "pages";
        for (std::size_t p = 0; p < traced.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            expect_pixels_follow_trace(traced[p], pictures[p], row.pixels);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverConformance, ::testing::ValuesIn(drivers()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tb::test
