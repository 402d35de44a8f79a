// Documents made by tb-export and by tb-plot's document plotter, read back
// with readers of their own: pdfinfo, pdftoppm, rsvg-convert and libpng.
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.hpp"
#include "support/scratch_dir.hpp"

namespace tb::test {
namespace {

namespace fs = std::filesystem;

// Page 1 (200 x 100 mm): a box outline in pen 2, a diagonal in pen 3, a
// rectangle hatched with level lines in pen 4, a solid area in pen 5, a
// filled box in pen 6 and a text in pen 1. Page 2: one line corner to corner in pen 2. The header
// asks for scale 1 at the top left (placement 1).
constexpr const char* kJob =
    "1000 23 0 0 0 0 1 100 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "17 1 1\n21 2 2000 1000\n"
    "11 1 2\n7 4 100 100 900 600\n"
    "11 1 3\n1 4 1000 100 1900 900\n"
    "11 1 4\n15 2 12 4\n7 4 100 700 900 950\n16 0\n"
    "11 1 5\n15 2 9 5\n7 4 1000 920 1400 990\n16 0\n"
    "11 1 6\n6 4 1000 620 1300 700\n"
    "11 1 1\n12 6 50 40 5 0 0 1\n2 3 1500 920 5 \"TEXT\\x00\"\n"
    "29 1 0\n"
    "17 1 2\n21 2 2000 1000\n11 1 2\n1 4 0 0 2000 1000\n29 1 1\n";

// Pictures are made at 127 dots per inch: 5 pixels per mm, 2 plot units
// (0.1 mm) per pixel.
constexpr int kDpi = 127;
int px(int plot_units) { return plot_units / 2; }

struct Colour {
    int r, g, b;
};
constexpr Colour kWhite{255, 255, 255}, kBlack{0, 0, 0};
// The default pens 2 to 5.
constexpr Colour kPen2{220, 20, 30}, kPen3{0, 140, 50}, kPen4{20, 60, 200}, kPen5{200, 0, 160}, kPen6{0, 160, 170};

bool near(Colour a, Colour b, int tolerance = 60) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// P lies between white and C, at least a third of the way to C: a thin,
// antialiased line of colour C covers that much of the pixel.
bool tinted(Colour p, Colour c) {
    const double d[3] = {255.0 - c.r, 255.0 - c.g, 255.0 - c.b};
    const double q[3] = {255.0 - p.r, 255.0 - p.g, 255.0 - p.b};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double t = (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / dd;
    double off = 0;
    for (int i = 0; i < 3; ++i) off += (q[i] - t * d[i]) * (q[i] - t * d[i]);
    return t >= 0.33 && t <= 1.3 && off <= 40.0 * 40.0;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    Colour at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return kWhite;
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Whether a pixel within 2 of (x, y) has the colour: lines are thin.
    bool has_near(int x, int y, Colour c) const {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (tinted(at(x + dx, y + dy), c)) return true;
        return false;
    }
    int count(int x0, int y0, int x1, int y1, Colour c, bool exact = false) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += exact ? near(at(x, y), c) : tinted(at(x, y), c);
        return n;
    }
    // The smallest box around the pixels of a colour: x0, y0, x1, y1.
    std::array<int, 4> bounds(Colour c) const {
        std::array<int, 4> b{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (tinted(at(x, y), c)) b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        return b;
    }
};

Image read_png(const std::string& path) {
    Image img;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        ADD_FAILURE() << path << ": " << png.message;
        return img;
    }
    png.format = PNG_FORMAT_RGB;
    img.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << png.message;
        return img;
    }
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    return img;
}

int status_of(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string output_of(const std::string& command) {
    const int rc = std::system((command + " >cmd.out 2>&1").c_str());
    (void)rc;
    return read_file("cmd.out");
}

const std::string kDist = TB_DIST_DIR;

class Documents : public ::testing::Test {
protected:
    void SetUp() override {
        write_file("job.txt", kJob);
        ASSERT_EQ(status_of(kDist + "/dadtool asm job.txt job.dad"), 0);
    }

    int tb_export(const std::string& options) {
        return status_of(kDist + "/tb-export " + options + " </dev/null >export.out 2>export.err");
    }
    // Page N of a PDF drawn by poppler.
    Image pdf_page(const std::string& pdf, int page) {
        const std::string n = std::to_string(page);
        EXPECT_EQ(status_of("pdftoppm -r " + std::to_string(kDpi) + " -png -singlefile -f " + n + " -l " + n + " " +
                            pdf + " page"),
                  0);
        return read_png("page.png");
    }
    Image svg_page(const std::string& svg) {
        const std::string dpi = std::to_string(kDpi);
        EXPECT_EQ(status_of("rsvg-convert -d " + dpi + " -p " + dpi + " -o svg.png " + svg), 0);
        return read_png("svg.png");
    }
    std::string pdf_info(const std::string& pdf) { return output_of("pdfinfo " + pdf); }

    ScratchDir dir_;
};

// Page 1 of kJob, upright at scale 1 in the top left corner.
void expect_first_page(const Image& img, Colour box = kPen2) {
    ASSERT_GT(img.width, px(2000));
    // The box outline: its edges in pen 2, its inside left blank.
    EXPECT_TRUE(img.has_near(px(500), px(100), box));
    EXPECT_TRUE(img.has_near(px(900), px(350), box));
    EXPECT_TRUE(near(img.at(px(500), px(350)), kWhite));
    // The diagonal passes (1450, 500); (1450, 300) is off it.
    EXPECT_TRUE(img.has_near(px(1450), px(500), kPen3));
    EXPECT_TRUE(near(img.at(px(1450), px(300)), kWhite));
    // The hatched rectangle: level lines with blank between them, nothing below.
    const int lines = img.count(px(500), px(710), px(500), px(940), kPen4);
    const int blank = img.count(px(500), px(710), px(500), px(940), kWhite, true);
    EXPECT_GT(lines, 4);
    EXPECT_GT(blank, lines);
    EXPECT_EQ(img.count(px(100), px(960), px(900), px(990), kPen4), 0);
    // The solid area: no seam anywhere inside.
    const int inside = (px(1380) - px(1020) + 1) * (px(975) - px(935) + 1);
    EXPECT_EQ(img.count(px(1020), px(935), px(1380), px(975), kPen5, true), inside);
    // The filled box: every pixel inside, none beyond.
    EXPECT_EQ(img.count(px(1010), px(630), px(1290), px(690), kPen6, true),
              (px(1290) - px(1010) + 1) * (px(690) - px(630) + 1));
    EXPECT_EQ(img.count(px(1000), px(720), px(1300), px(760), kPen6), 0);
    // The text: strokes where it stands and none beyond its end.
    EXPECT_GT(img.count(px(1500), px(920), px(1800), px(980), kBlack), 20);
    EXPECT_EQ(img.count(px(1850), px(900), px(1990), px(990), kBlack), 0);
}

TEST_F(Documents, PdfHasAPagePerPlotPageOnThePaperAndEverythingWhereTheTransformPutsIt) {
    ASSERT_EQ(tb_export("job.dad -o plan.pdf"), 0) << read_file("export.err");
    const std::string info = pdf_info("plan.pdf");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       841.89 x 595.276 pts (A4)"), std::string::npos) << info;
    expect_first_page(pdf_page("plan.pdf", 1));
    const Image second = pdf_page("plan.pdf", 2);
    EXPECT_TRUE(second.has_near(px(1000), px(500), kPen2));
    EXPECT_EQ(second.count(0, 0, second.width - 1, second.height - 1, kPen3), 0);
}

TEST_F(Documents, SvgAndPngAreAFilePerPageNamedAfterTheOutput) {
    ASSERT_EQ(tb_export("job.dad -o plan.svg"), 0) << read_file("export.err");
    EXPECT_FALSE(fs::exists("plan.svg"));
    ASSERT_TRUE(fs::exists("plan02.svg"));
    expect_first_page(svg_page("plan01.svg"));

    ASSERT_EQ(tb_export("job.dad -f png --dpi 127 -o pic"), 0) << read_file("export.err");
    ASSERT_TRUE(fs::exists("pic02"));
    const Image png = read_png("pic01");
    EXPECT_EQ(png.width, 1485);  // 297 mm at 5 pixels per mm, rounded up
    EXPECT_EQ(png.height, 1050);
    expect_first_page(png);

    // One page: the name as given.
    ASSERT_EQ(tb_export("job.dad --pages 2 -o one.svg"), 0) << read_file("export.err");
    EXPECT_TRUE(fs::exists("one.svg"));
    EXPECT_FALSE(fs::exists("one01.svg"));
    EXPECT_TRUE(svg_page("one.svg").has_near(px(1000), px(500), kPen2));
}

TEST_F(Documents, LayoutOptionsChangeWhereAndHowOftenThePlotIsDrawn) {
    const struct {
        const char* options;
        const char* pages;
        const char* size;
        int box_width, box_height;  // of the pen 2 box on page 1, pixels
    } cases[] = {
        {"", "2", "841.89 x 595.276", px(800), px(500)},
        {"--rotate", "2", "841.89 x 595.276", px(500), px(800)},
        {"--scale 0.5", "2", "841.89 x 595.276", px(400), px(250)},
        {"--paper A3 --portrait", "2", "841.89 x 1190.55", px(800), px(500)},
        {"--paper 300x200 --fit", "2", "850.394 x 566.929", px(1500 * 800 / 1000), px(1500 * 500 / 1000)},
        {"--copies 2", "4", "841.89 x 595.276", px(800), px(500)},
        {"--pages 2", "1", "841.89 x 595.276", -1, -1},
        {"--window 100x50", "8", "841.89 x 595.276", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(tb_export(std::string("job.dad -o out.pdf ") + c.options), 0) << read_file("export.err");
        const std::string info = pdf_info("out.pdf");
        EXPECT_NE(info.find(std::string("Pages:           ") + c.pages + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("Page size:       ") + c.size + " pts"), std::string::npos) << info;
        if (c.box_width < 0) continue;
        const auto b = pdf_page("out.pdf", 1).bounds(kPen2);
        EXPECT_NEAR(b[2] - b[0], c.box_width, 3);
        EXPECT_NEAR(b[3] - b[1], c.box_height, 3);
    }
}

TEST_F(Documents, TheConfigurationFileSetsPensFormatAndBackground) {
    write_file("doc.cfg",
               "FORMAT SVG\nPEN 2 COLOUR #ff8000 WIDTH 1.0\nBACKGROUND #ffffe0\n"
               "PAPER A4\nORIENTATION LANDSCAPE\nEND\n");
    ASSERT_EQ(tb_export("job.dad --config doc.cfg -o cfg"), 0) << read_file("export.err");
    const Image img = svg_page("cfg01");
    expect_first_page(img, Colour{255, 128, 0});
    EXPECT_TRUE(near(img.at(px(1950), px(1900)), Colour{255, 255, 224}, 2));
    // A one-millimetre pen: the box edge five pixels wide.
    EXPECT_NEAR(img.count(px(500), px(80), px(500), px(120), Colour{255, 128, 0}), 5, 1);

    write_file("bad.cfg", "FORMAT PDF\nPEN 16 COLOUR #000000\n");
    EXPECT_EQ(tb_export("job.dad --config bad.cfg -o bad.pdf"), 2);
    EXPECT_NE(read_file("export.err").find("bad.cfg line 2: PEN needs a pen number from 0 to 15."), std::string::npos)
        << read_file("export.err");
    EXPECT_FALSE(fs::exists("bad.pdf"));
}

TEST_F(Documents, HostAndApsFilesAreConvertedOnTheWayAndNothingIsLeftBehind) {
    ASSERT_EQ(status_of("cp " + kDist + "/demoplot.tbx . && " + kDist + "/bin2aps job >/dev/null"), 0);
    fs::remove("job.dad");
    // Scratch files would be made here, where they can be seen.
    ASSERT_EQ(tb_export("demoplot.tbx"), 0) << read_file("export.err");
    ASSERT_EQ(status_of("TMPDIR=$PWD " + kDist + "/tb-export job.aps -f png --pages 1 --dpi 127 2>export.err"), 0)
        << read_file("export.err");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"job.txt", "demoplot.tbx", "job.aps", "demoplot.pdf", "job.png",
                                            "export.out", "export.err"}));
    EXPECT_NE(pdf_info("demoplot.pdf").find("Pages:           2\n"), std::string::npos);
    expect_first_page(read_png("job.png"));
}

TEST_F(Documents, StandardOutputTakesTheDocument) {
    ASSERT_EQ(status_of(kDist + "/tb-export job.dad -o - >std.pdf 2>export.err"), 0) << read_file("export.err");
    EXPECT_NE(pdf_info("std.pdf").find("Pages:           2\n"), std::string::npos);
    // A full disk is a failure, not a short document.
    EXPECT_EQ(status_of(kDist + "/tb-export job.dad -o - >/dev/full 2>export.err"), 2);
    EXPECT_NE(read_file("export.err").find("Error writing to output device"), std::string::npos)
        << read_file("export.err");
}

TEST_F(Documents, TheOptionsAreCheckedWithStatusTwo) {
    const struct {
        const char* options;
        const char* message;
    } cases[] = {
        {"", "tb-export: no plot file given"},
        {"job.dad other.dad", "one plot file only"},
        {"job.dad --bogus", "unknown option --bogus"},
        {"job.dad -o", "option -o needs a value"},
        {"job.dad -f jpg", "'jpg' is not pdf, svg or png"},
        {"job.dad -o plan.txt", "cannot tell the format from 'plan.txt'"},
        {"job.dad --scale 0", "not a scale from 0.01 to 100"},
        {"job.dad --scale x", "not a scale from 0.01 to 100"},
        {"job.dad --place 10", "not a placement from 1 to 9"},
        {"job.dad --pages 1,,2", "not a list of page numbers"},
        {"job.dad --pages 1,2,3,4,5,6,7,8,9,10,11", "at most 10 pages"},
        {"job.dad --copies 0", "not a number of copies"},
        {"job.dad --window 29x100", "not WxH in mm"},
        {"job.dad --window 100", "not WxH in mm"},
        {"job.dad --dpi 5", "not a resolution from 10 to 2400"},
        {"job.dad --paper B5", "'B5' is not A4..A0"},
        {"job.dad --rotate=yes", "option --rotate takes no value"},
        {"job.dad -o job.dad -f pdf", "would replace the plot file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tb_export(c.options), 2) << c.options;
        EXPECT_NE(read_file("export.err").find(c.message), std::string::npos) << c.options << ": "
                                                                             << read_file("export.err");
    }
    EXPECT_NE(read_file("job.dad").size(), 0u);
    EXPECT_EQ(tb_export("--help"), 0);
    EXPECT_EQ(read_file("export.out").rfind("Usage: tb-export [options] FILE\n", 0), 0u);
    EXPECT_EQ(tb_export("--version"), 0);
    EXPECT_EQ(read_file("export.out").rfind("tb-export ", 0), 0u);
    EXPECT_EQ(tb_export("missing.dad"), 2);
    EXPECT_NE(read_file("export.err").find("missing.dad"), std::string::npos);
    // A damaged plot file: the engine's message, and no document.
    write_file("cut.dad", read_file("job.dad").substr(0, 200));
    EXPECT_EQ(tb_export("cut.dad"), 2);
    EXPECT_NE(read_file("export.err").find("tb-export: Plot aborted."), std::string::npos) << read_file("export.err");
    EXPECT_EQ(read_file("export.err").find("Press any key"), std::string::npos);
    EXPECT_FALSE(fs::exists("cut.pdf"));
}

TEST_F(Documents, APlotterOfTheTableWritesItsPortFiles) {
    // tb-vaze batch plots on plotter 1, a document plotter on "file".
    write_file("tb-plot.cfg", "1\n6 5 0 doc.cfg\n");
    write_file("doc.cfg", "FORMAT SVG\n");
    ASSERT_EQ(status_of(kDist + "/tb-vaze batch job.dad 1 </dev/null >vaze.out 2>&1"), 0) << read_file("vaze.out");
    ASSERT_TRUE(fs::exists("plot01.svg")) << read_file("vaze.out");
    ASSERT_TRUE(fs::exists("plot02.svg"));
    const Image second = svg_page("plot02.svg");
    EXPECT_GT(second.count(0, 0, second.width - 1, second.height - 1, kPen2), 500);

    // Without the named file the plot is refused; without any, a PDF.
    fs::remove("doc.cfg");
    EXPECT_EQ(status_of(kDist + "/tb-plot job.dad </dev/null >plot.out 2>&1"), 2);
    EXPECT_NE(read_file("plot.out").find("Configuration file doc.cfg not found."), std::string::npos);
    write_file("tb-plot.cfg", "1\n6 5 0\n");
    ASSERT_EQ(status_of(kDist + "/tb-plot job.dad </dev/null >plot.out 2>&1"), 0) << read_file("plot.out");
    EXPECT_NE(pdf_info("plot.pdf").find("Pages:           2\n"), std::string::npos);
}

}  // namespace
}  // namespace tb::test
