// Documents made by tb-export and by tb-plot's document plotter, read back
// with readers of their own: pdfinfo, pdftoppm, rsvg-convert and libpng.
#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <climits>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/version.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"
#include "support/device_nodes.hpp"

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
const std::string kSvgDtd = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd";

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

    // The document is sound by its format's own checkers.
    void expect_sound_pdf(const std::string& pdf) {
        const std::string check = output_of("qpdf --check " + pdf);
        EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
    }
    void expect_valid_svg(const std::string& svg) {
        const std::string check = output_of("xmllint --noout --nonet --dtdvalid " + kSvgDtd + " " + svg);
        EXPECT_TRUE(check.empty()) << check;
    }
    // The PDF's content streams, uncompressed, in page order.
    std::string pdf_content(const std::string& pdf) {
        EXPECT_EQ(status_of("qpdf --qdf --object-streams=disable " + pdf + " qdf.pdf"), 0);
        return read_file("qdf.pdf");
    }

    ScratchDir dir_;
};

// Bounds of the numbers in the "d" of every path of class CLASS in SVG:
// x0, y0, x1, y1 (device units).
std::array<long, 4> path_bounds(const std::string& svg, const std::string& cls) {
    std::array<long, 4> b{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    const std::string key = "<path class=\"" + cls + "\" d=\"";
    for (std::size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at + 1)) {
        const std::size_t end = svg.find('"', at + key.size());
        std::string d = svg.substr(at + key.size(), end - at - key.size());
        for (char& c : d)
            if (c == 'M' || c == 'L') c = ' ';
        std::istringstream in(d);
        long x, y;
        while (in >> x >> y) b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
    }
    return b;
}

// Bounds of the filled rectangles ("Mx0 y0Hx1Vy1Hx0Z" in the paths of
// class CLASS): x0, y0, x1, y1 (device units).
std::array<double, 4> rect_bounds(const std::string& svg, const std::string& cls) {
    std::array<double, 4> b{1e9, 1e9, -1e9, -1e9};
    const std::string key = "<path class=\"" + cls + "\" d=\"";
    for (std::size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at + 1)) {
        const char* p = svg.c_str() + at + key.size();
        double x0, y0, x1, y1;
        int n = 0;
        while (std::sscanf(p, "M%lf %lfH%lfV%lfH%*fZ%n", &x0, &y0, &x1, &y1, &n) == 4 && n > 0) {
            b = {std::min({b[0], x0, x1}), std::min({b[1], y0, y1}), std::max({b[2], x0, x1}),
                 std::max({b[3], y0, y1})};
            p += n;
            n = 0;
        }
    }
    return b;
}

// The resolution a PNG's pHYs chunk gives, in pixels per metre (x, y); 0
// when there is none.
std::pair<uint32_t, uint32_t> png_resolution(const std::string& png) {
    const std::size_t at = png.find("pHYs");
    if (at == std::string::npos || at + 13 > png.size() || png[at + 12] != 1) return {0, 0};
    auto be = [&](std::size_t i) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(png[i + k]);
        return v;
    };
    return {be(at + 4), be(at + 8)};
}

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
    EXPECT_NE(info.find("Title:           job.dad\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Creator:         tb-export 2"), std::string::npos) << info;
    EXPECT_NE(info.find("CreationDate:"), std::string::npos) << info;
    expect_sound_pdf("plan.pdf");
    // Integer device units under one cm a page; the stroke colour set once
    // for each pen that draws lines: five on page 1 (pen 6 only fills), one
    // on page 2.
    const std::string content = pdf_content("plan.pdf");
    std::size_t cms = 0, colours = 0, fractions = 0;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        cms += line.size() > 3 && line.ends_with(" cm");
        colours += line.ends_with(" RG");
        fractions += (line.ends_with(" l") || line.ends_with(" m")) && line.find('.') != std::string::npos;
    }
    EXPECT_EQ(cms, 2u);
    EXPECT_EQ(colours, 6u);
    EXPECT_EQ(fractions, 0u);
    expect_first_page(pdf_page("plan.pdf", 1));
    const Image second = pdf_page("plan.pdf", 2);
    EXPECT_TRUE(second.has_near(px(1000), px(500), kPen2));
    EXPECT_EQ(second.count(0, 0, second.width - 1, second.height - 1, kPen3), 0);
}

TEST_F(Documents, APageOfMuchDrawingIsSplitIntoContentStreamsOfAboutAMebibyte) {
    // 120,000 segments: about 1.5 MB of drawing on one page.
    std::string big = "1000 23 0 0 0 0 1 100 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n17 1 1\n21 2 2000 1000\n";
    for (int i = 0; i < 60000; ++i)
        big += "1 6 " + std::to_string(i % 1999) + " " + std::to_string(i % 997) + " " + std::to_string(1999 - i % 1999) +
               " " + std::to_string(999 - i % 997) + " " + std::to_string(i % 1999) + " 999\n";
    big += "29 1 1\n";
    write_file("big.txt", big);
    ASSERT_EQ(status_of(kDist + "/dadtool asm big.txt big.dad"), 0);
    ASSERT_EQ(tb_export("big.dad -o big.pdf"), 0) << read_file("export.err");
    expect_sound_pdf("big.pdf");
    // The page's streams in the uncompressed copy: between "stream" and
    // "endstream", each at most a mebibyte and a line.
    const std::string content = pdf_content("big.pdf");
    std::vector<std::size_t> sizes;
    for (std::size_t at = content.find("\nstream\n"); at != std::string::npos; at = content.find("\nstream\n", at + 1)) {
        const std::size_t end = content.find("\nendstream", at);
        if (end == std::string::npos) break;
        sizes.push_back(end - at - 8);
    }
    ASSERT_GE(sizes.size(), 2u);
    std::size_t total = 0;
    for (std::size_t n : sizes) {
        EXPECT_LE(n, (1u << 20) + 64);
        total += n;
    }
    EXPECT_GT(total, 1500000u);
    EXPECT_NE(pdf_info("big.pdf").find("Pages:           1\n"), std::string::npos);
}

TEST_F(Documents, SvgAndPngAreAFilePerPageNamedAfterTheOutput) {
    ASSERT_EQ(tb_export("job.dad -o plan.svg"), 0) << read_file("export.err");
    EXPECT_FALSE(fs::exists("plan.svg"));
    ASSERT_TRUE(fs::exists("plan02.svg"));
    expect_valid_svg("plan01.svg");
    expect_valid_svg("plan02.svg");
    const std::string svg = read_file("plan01.svg");
    EXPECT_NE(svg.find("<title>job.dad</title>"), std::string::npos);
    // One class a pen; no path ends in a move.
    EXPECT_NE(svg.find(".p2{stroke:#dc141e;stroke-width:10}"), std::string::npos);
    EXPECT_EQ(svg.find("<path d="), std::string::npos);
    const std::string key = "<path class=\"p";
    int paths = 0;
    for (std::size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at + 1), ++paths) {
        const std::size_t d = svg.find(" d=\"", at) + 4, end = svg.find('"', d);
        const std::string path = svg.substr(d, end - d);
        EXPECT_EQ(path[0], 'M') << path;
        EXPECT_GT(path.find_last_of('L'), path.find_last_of('M')) << path;
    }
    EXPECT_GE(paths, 5);
    expect_first_page(svg_page("plan01.svg"));

    ASSERT_EQ(tb_export("job.dad -f png --dpi 127 -o pic"), 0) << read_file("export.err");
    ASSERT_TRUE(fs::exists("pic02"));
    const Image png = read_png("pic01");
    EXPECT_EQ(png.width, 1485);  // 297 mm at 5 pixels per mm exactly
    EXPECT_EQ(png.height, 1050);
    EXPECT_EQ(png_resolution(read_file("pic01")), (std::pair<uint32_t, uint32_t>{5000, 5000}));
    expect_first_page(png);
    // At 150 dpi 297 x 210 mm are 1753.94 x 1240.16 pixels: rounded up.
    ASSERT_EQ(tb_export("job.dad -f png --pages 2 -o wide.png"), 0) << read_file("export.err");
    const Image wide = read_png("wide.png");
    EXPECT_EQ(wide.width, 1754);
    EXPECT_EQ(wide.height, 1241);
    EXPECT_EQ(png_resolution(read_file("wide.png")), (std::pair<uint32_t, uint32_t>{5906, 5906}));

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
        expect_sound_pdf("out.pdf");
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
    expect_valid_svg("cfg01");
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
    ASSERT_EQ(status_of("cp " + kDist + "/demoplot.tbx . && " + kDist + "/bin2aps job >bin2aps.out"), 0);
    fs::remove("job.dad");
    // Scratch files would be made here, where they can be seen.
    ASSERT_EQ(tb_export("demoplot.tbx"), 0) << read_file("export.err");
    ASSERT_EQ(status_of("TMPDIR=$PWD " + kDist + "/tb-export job.aps -f png --pages 1 --dpi 127 2>export.err"), 0)
        << read_file("export.err");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"job.txt", "demoplot.tbx", "job.aps", "demoplot.pdf", "job.png", "bin2aps.out",
                                            "export.out", "export.err"}));
    EXPECT_NE(pdf_info("demoplot.pdf").find("Pages:           2\n"), std::string::npos);
    expect_sound_pdf("demoplot.pdf");
    expect_first_page(read_png("job.png"));
}

TEST_F(Documents, StandardOutputTakesTheDocument) {
    ASSERT_EQ(status_of(kDist + "/tb-export job.dad -o - >std.pdf 2>export.err"), 0) << read_file("export.err");
    EXPECT_NE(pdf_info("std.pdf").find("Pages:           2\n"), std::string::npos);
    expect_sound_pdf("std.pdf");
    // A write that fails is a failure, not a short document (files limited
    // in size, the messages through a pipe).
    ASSERT_EQ(status_of("{ sh -c \"trap '' XFSZ; ulimit -f 0; exec " + kDist +
                        "/tb-export job.dad -o - >full.pdf\" 2>&1; echo $? >status.txt; } | cat >export.err"),
              0);
    EXPECT_EQ(read_file("status.txt"), "2\n");
    EXPECT_NE(read_file("export.err").find("tb-export: cannot write standard output: File too large"), std::string::npos)
        << read_file("export.err");
}

TEST_F(Documents, TheOptionsAreCheckedWithStatusTwo) {
    const struct {
        const char* options;
        const char* message;
    } cases[] = {
        {"", "tb-export: no plot file given"},
        {"job.dad other.dad", "one plot file only"},
        {"job.dad --bogus", "tb-export: unknown option --bogus\nTry 'tb-export --help' for more information.\n"},
        {"-x job.dad", "tb-export: unknown option -x\nTry 'tb-export --help'"},
        {"job.dad -o", "option -o needs a value"},
        {"job.dad -f jpg", "'jpg' is not pdf, svg or png"},
        {"job.dad -o plan.txt", "cannot tell the format from 'plan.txt'"},
        {"job.dad --scale 0.0099", "not a scale from 0.01 to 100"},
        {"job.dad --scale 100.01", "not a scale from 0.01 to 100"},
        {"job.dad --scale x", "not a scale from 0.01 to 100"},
        {"job.dad --place 0", "not a placement from 1 to 9"},
        {"job.dad --place 10", "not a placement from 1 to 9"},
        {"job.dad --pages 1,,2", "not a list of page numbers"},
        {"job.dad --pages 1,2,3,4,5,6,7,8,9,10,11", "at most 10 pages"},
        {"job.dad --copies 0", "not a number of copies"},
        {"job.dad --copies 1000", "not a number of copies"},
        {"job.dad --window 29.9x100", "not WxH in mm"},
        {"job.dad --window 100", "not WxH in mm"},
        {"job.dad --dpi 9", "not a resolution from 10 to 2400"},
        {"job.dad --dpi 2401", "not a resolution from 10 to 2400"},
        {"job.dad --paper B5", "'B5' is not A4..A0"},
        {"job.dad --paper 9.99x100", "is not A4..A0, LETTER, LEGAL or WxH"},
        {"job.dad --paper 100x5000.01", "is not A4..A0, LETTER, LEGAL or WxH"},
        {"job.dad --margin -0.01", "not a margin from 0 to 100 mm"},
        {"job.dad --margin 100.01", "not a margin from 0 to 100 mm"},
        {"job.dad --rotate=yes", "option --rotate takes no value"},
        {"job.dad -o job.dad -f pdf", "would replace the plot file"},
        {"missing.dad", "tb-export: missing.dad: No such file or directory\n"},
        {"missing.txt -o x.pdf", "tb-export: missing.txt: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tb_export(c.options), 2) << c.options;
        EXPECT_NE(read_file("export.err").find(c.message), std::string::npos) << c.options << ": "
                                                                             << read_file("export.err");
    }
    EXPECT_NE(read_file("job.dad").size(), 0u);
    // The ends of every range are taken.
    for (const char* options :
         {"--scale 0.01", "--scale 100", "--place 1 --copies 999", "--place 9", "--window 30x30", "--paper 10x5000",
          "--paper 210X297", "--margin 0", "--margin 100 --paper 5000x5000", "--pages 2 -f png --dpi 10",
          "--pages 2 -f png --dpi 2400 --paper 10x200"}) {
        EXPECT_EQ(tb_export(std::string("job.dad -o ok.pdf ") + options), 0) << options << read_file("export.err");
        fs::remove("ok.pdf");
    }
    for (const char* help : {"--help", "-h"}) {
        EXPECT_EQ(tb_export(help), 0);
        EXPECT_EQ(read_file("export.out").rfind("Usage: tb-export [OPTION]... FILE\n", 0), 0u) << help;
    }
    EXPECT_NE(read_file("export.out").find("centred"), std::string::npos);
    EXPECT_EQ(tb_export("--version"), 0);
    EXPECT_EQ(read_file("export.out"), "tb-export (TB-PLOT) " + std::string(kProjectVersion) + "\n");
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
    expect_valid_svg("plot01.svg");
    expect_valid_svg("plot02.svg");
    EXPECT_NE(read_file("plot01.svg").find("<title>job.dad</title>"), std::string::npos);
    const Image second = svg_page("plot02.svg");
    EXPECT_GT(second.count(0, 0, second.width - 1, second.height - 1, kPen2), 500);

    // Without the named file the plot is refused; without any, a PDF.
    fs::remove("doc.cfg");
    EXPECT_EQ(status_of(kDist + "/tb-plot job.dad </dev/null >plot.out 2>&1"), 2);
    EXPECT_NE(read_file("plot.out").find("Configuration file doc.cfg not found."), std::string::npos);
    write_file("tb-plot.cfg", "1\n6 5 0\n");
    ASSERT_EQ(status_of(kDist + "/tb-plot job.dad </dev/null >plot.out 2>&1"), 0) << read_file("plot.out");
    EXPECT_NE(pdf_info("plot.pdf").find("Pages:           2\n"), std::string::npos);
    EXPECT_NE(pdf_info("plot.pdf").find("Creator:         tb-plot 2"), std::string::npos);
    expect_sound_pdf("plot.pdf");
}

// ---- faults a user meets --------------------------------------------

// A 100 x 30 mm solid box in pen 5 at (100, 100) mm, at scale 1 in the top
// left corner, with a line of pen 10 and one of pen 0.
constexpr const char* kSolidBox =
    "1000 23 0 0 0 0 1 100 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "17 1 1\n21 2 3000 2000\n"
    "15 2 9 5\n7 4 1000 1000 2000 1300\n16 0\n"
    "15 2 9 3\n1 10 2400 200 2800 600 2400 1000 2000 600 2400 200\n16 0\n"
    "11 1 10\n1 4 100 1500 2900 1500\n"
    "11 1 0\n1 4 100 1700 2900 1700\n"
    "29 1 1\n";

TEST_F(Documents, SolidFillsInkTheirAreaAndPensOutsideTheTableDrawAsTheEightPenPlotter) {
    write_file("box.txt", kSolidBox);
    ASSERT_EQ(status_of(kDist + "/dadtool asm box.txt box.dad"), 0);
    ASSERT_EQ(tb_export("box.dad -o box.svg"), 0) << read_file("export.err");
    expect_valid_svg("box.svg");
    const std::string svg = read_file("box.svg");
    // 40 units a mm: 100 x 30 mm within 0.05 mm (2 units) on every side.
    const auto b = rect_bounds(svg, "f5");
    EXPECT_NEAR(b[0], 4000, 2);
    EXPECT_NEAR(b[1], 4000, 2);
    EXPECT_NEAR(b[2], 8000, 2);
    EXPECT_NEAR(b[3], 5200, 2);
    EXPECT_EQ(svg.find("class=\"p5\""), std::string::npos) << "the fill is not stroked";
    // Pen 10 as pen 2, pen 0 as pen 8, unless the configuration says more.
    EXPECT_NE(svg.find(".p10{stroke:#dc141e;"), std::string::npos);
    EXPECT_NE(svg.find(".p0{stroke:#82501e;"), std::string::npos);
    EXPECT_NE(svg.find("<path class=\"p10\""), std::string::npos);
    write_file("pens.cfg", "PEN 10 COLOUR #123456\nPEN 8 COLOUR #654321\n");
    ASSERT_EQ(tb_export("box.dad --config pens.cfg -f svg -o pens.svg"), 0) << read_file("export.err");
    expect_valid_svg("pens.svg");
    EXPECT_NE(read_file("pens.svg").find(".p10{stroke:#123456;"), std::string::npos);
    EXPECT_NE(read_file("pens.svg").find(".p0{stroke:#654321;"), std::string::npos);

    // The picture: the box inked edge to edge at 10 pixels a mm, no more.
    ASSERT_EQ(tb_export("box.dad -f png --dpi 254 -o box.png"), 0) << read_file("export.err");
    const Image img = read_png("box.png");
    const auto ink = img.bounds(kPen5);
    EXPECT_NEAR(ink[0], 1000, 1);
    EXPECT_NEAR(ink[1], 1000, 1);
    EXPECT_NEAR(ink[2], 1999, 1);
    EXPECT_NEAR(ink[3], 1299, 1);
    EXPECT_EQ(img.count(1001, 1001, 1998, 1298, kPen5, true), 998 * 298);

    // The diamond of pen 3 is filled a row at a time: as solid as the box in
    // every format, no paler rows where the rows meet.
    const auto expect_solid_diamond = [](const Image& im, int unit, const char* what) {
        int inside = 0, solid = 0;
        for (int y = 200 + 30; y <= 1000 - 30; y += unit)
            for (int x = 2000 + 30; x <= 2800 - 30; x += unit)
                if (std::abs(x - 2400) + std::abs(y - 600) < 370) {
                    ++inside;
                    solid += near(im.at(x / unit, y / unit), kPen3, 30);
                }
        EXPECT_EQ(solid, inside) << what;
    };
    expect_solid_diamond(img, 1, "PNG");
    expect_solid_diamond(svg_page("box.svg"), 2, "SVG");
    ASSERT_EQ(tb_export("box.dad -o box.pdf"), 0) << read_file("export.err");
    expect_sound_pdf("box.pdf");
    expect_solid_diamond(pdf_page("box.pdf", 1), 2, "PDF");
}

TEST_F(Documents, TheScaleIsCarriedWholeAndASizedPaperKeepsItsSides) {
    // The pen 2 box of page 1 is 800 plot units wide: at 40 units a mm,
    // 3200 device units at scale 1.
    const struct {
        const char* scale;
        long width;
    } scales[] = {{"0.125", 400}, {"0.999", 3197}, {"1.0001", 3200}};
    for (const auto& c : scales) {
        ASSERT_EQ(tb_export(std::string("job.dad --pages 1 -o s.svg --scale ") + c.scale), 0);
        expect_valid_svg("s.svg");
        const auto b = path_bounds(read_file("s.svg"), "p2");
        EXPECT_NEAR(b[2] - b[0], c.width, 1) << c.scale;
    }
    const struct {
        const char* options;
        const char* size;
    } papers[] = {
        {"--paper 100x200", "283.465 x 566.929"},
        {"--paper 200x100", "566.929 x 283.465"},
        {"--paper 100x200 --landscape", "566.929 x 283.465"},
        {"--paper 200x100 --portrait", "283.465 x 566.929"},
        {"--paper A4 --portrait", "595.276 x 841.89"},
    };
    for (const auto& c : papers) {
        ASSERT_EQ(tb_export(std::string("job.dad -o p.pdf ") + c.options), 0) << read_file("export.err");
        expect_sound_pdf("p.pdf");
        EXPECT_NE(pdf_info("p.pdf").find(std::string("Page size:       ") + c.size + " pts"), std::string::npos)
            << c.options << pdf_info("p.pdf");
    }
    write_file("tall.cfg", "PAPER 100 200\n");
    ASSERT_EQ(tb_export("job.dad --config tall.cfg -o p.pdf"), 0) << read_file("export.err");
    EXPECT_NE(pdf_info("p.pdf").find("Page size:       283.465 x 566.929 pts"), std::string::npos);
}

TEST_F(Documents, AnEmptyHeaderIsCentredAndTheMarginIsKeptBlank) {
    // Page 2 of kJob is one line corner to corner of its 2000 x 1000 plot:
    // fitted to A4 landscape it spans the width, 148.5 mm high.
    std::string job = kJob;
    job.replace(0, job.find('\n'), "1000 23 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    write_file("empty.txt", job);
    ASSERT_EQ(status_of(kDist + "/dadtool asm empty.txt empty.dad"), 0);
    ASSERT_EQ(tb_export("empty.dad --pages 2 -o c.svg"), 0) << read_file("export.err");
    expect_valid_svg("c.svg");
    auto b = path_bounds(read_file("c.svg"), "p2");
    EXPECT_NEAR(b[0], 0, 2);
    EXPECT_NEAR(b[2], 11880, 2);
    EXPECT_NEAR(b[1], 8400 - b[3], 2) << "centred: as far from the top as from the bottom";
    EXPECT_GT(b[1], 1000);

    // A margin of 10 mm on every side: the plot fitted inside it.
    ASSERT_EQ(tb_export("empty.dad --pages 2 --margin 10 -o m.svg"), 0) << read_file("export.err");
    b = path_bounds(read_file("m.svg"), "p2");
    EXPECT_NEAR(b[0], 400, 2);
    EXPECT_NEAR(b[2], 11880 - 400, 2);
    write_file("margin.cfg", "MARGIN 10\n");
    ASSERT_EQ(tb_export("empty.dad --pages 2 --config margin.cfg -o m.svg"), 0) << read_file("export.err");
    EXPECT_NEAR(path_bounds(read_file("m.svg"), "p2")[0], 400, 2);
    EXPECT_EQ(tb_export("empty.dad --margin 100 --paper 200x200 -o m.pdf"), 2);
    EXPECT_NE(read_file("export.err").find("leaves less than 10 mm"), std::string::npos) << read_file("export.err");
}

TEST_F(Documents, AFailedExportLeavesTheEarlierDocumentsAsTheyWere) {
    write_file("cut.dad", read_file("job.dad").substr(0, read_file("job.dad").size() - 30));  // page 2 cut
    for (const char* name : {"cut.pdf", "cut.svg", "cut01.svg", "cut02.svg"}) write_file(name, "earlier\n");
    EXPECT_EQ(tb_export("cut.dad"), 2);
    EXPECT_EQ(tb_export("cut.dad -o cut.svg"), 2);
    for (const char* name : {"cut.pdf", "cut.svg", "cut01.svg", "cut02.svg"}) EXPECT_EQ(read_file(name), "earlier\n") << name;

    // A write that fails (files limited in size, the signal ignored): at
    // once for a large document, only at the close for a small one.
    std::string big = "1000 23 0 0 0 0 1 100 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n17 1 1\n21 2 2000 1000\n";
    for (int i = 0; i < 30000; ++i)
        big += "11 1 " + std::to_string(i % 8 + 1) + "\n1 4 " + std::to_string(i % 2000) + " 0 " +
               std::to_string(1999 - i % 2000) + " 999\n";
    big += "29 1 1\n";
    write_file("big.txt", big);
    ASSERT_EQ(status_of(kDist + "/dadtool asm big.txt big.dad"), 0);
    for (const char* input : {"job.dad", "big.dad"}) {
        SCOPED_TRACE(input);
        write_file("out.pdf", "earlier\n");
        // The messages through a pipe: a file would be limited too.
        ASSERT_EQ(status_of("{ sh -c \"trap '' XFSZ; ulimit -f 0; exec " + kDist + "/tb-export " + input +
                            " -o out.pdf\" 2>&1; echo $? >status.txt; } | cat >export.err"),
                  0);
        EXPECT_EQ(read_file("status.txt"), "2\n");
        EXPECT_NE(read_file("export.err").find("tb-export: cannot write out.pdf: File too large"), std::string::npos)
            << read_file("export.err");
        EXPECT_EQ(read_file("out.pdf"), "earlier\n");
    }

    // Where the document cannot go, the path and the reason.
    fs::create_directory("adir.pdf");
    EXPECT_EQ(tb_export("job.dad -o adir.pdf"), 2);
    EXPECT_NE(read_file("export.err").find("tb-export: cannot open adir.pdf: Is a directory"), std::string::npos)
        << read_file("export.err");
    EXPECT_EQ(tb_export("job.dad -o nodir/x.pdf"), 2);
    EXPECT_NE(read_file("export.err").find("tb-export: cannot open nodir/x.pdf: No such file or directory"),
              std::string::npos)
        << read_file("export.err");
    // A PNG page too large names the option that makes it smaller.
    EXPECT_EQ(tb_export("job.dad -f png --dpi 254 --paper 10x2000.1 -o tall.png"), 2);
    EXPECT_NE(read_file("export.err").find("100 x 20001 pixels is too large (20000 at most); lower the resolution "
                                           "(--dpi)"),
              std::string::npos)
        << read_file("export.err");
    ASSERT_EQ(tb_export("job.dad -f png --dpi 254 --paper 10x2000 --portrait --pages 2 -o tall.png"), 0)
        << read_file("export.err");
    EXPECT_EQ(read_png("tall.png").height, 20000);
}

TEST_F(Documents, StandardOutputADeviceOrAFifoTakeOnePageAndAreNeverRenamed) {
    // Several pages that are a file each: refused, and nothing sent.
    for (const char* format : {"svg", "png"}) {
        EXPECT_EQ(status_of(kDist + "/tb-export job.dad -f " + format + " -o - >std.out 2>export.err"), 2) << format;
        EXPECT_NE(read_file("export.err").find("standard output takes one page"), std::string::npos);
        EXPECT_EQ(read_file("std.out"), "");
    }
    ASSERT_EQ(status_of(kDist + "/tb-export job.dad -f svg --pages 2 -o - >std.svg 2>export.err"), 0);
    expect_valid_svg("std.svg");

    ASSERT_EQ(status_of("mkfifo f.svg"), 0);
    const std::string reader = "timeout 10 cat f.svg >got.svg & ";
    ASSERT_EQ(status_of(reader + kDist + "/tb-export job.dad --pages 1 -o f.svg 2>export.err; s=$?; wait; exit $s"),
              0)
        << read_file("export.err");
    expect_valid_svg("got.svg");
    EXPECT_EQ(status_of(reader + kDist + "/tb-export job.dad -o f.svg 2>export.err; s=$?; wait; exit $s"), 2);
    EXPECT_NE(read_file("export.err").find("f.svg takes one page"), std::string::npos) << read_file("export.err");
    EXPECT_EQ(status_of("test -p f.svg"), 0);
    EXPECT_FALSE(fs::exists("f01.svg"));
    EXPECT_FALSE(fs::exists("f02.svg"));
    EXPECT_EQ(read_file("got.svg"), "");
}

TEST_F(Documents, StandardInputAndFilesOfAnyNameAreToldByTheirContent) {
    ASSERT_EQ(status_of(kDist + "/bin2aps job >bin2aps.out && cp job.aps aps.txt && cp job.dad dad.txt && cp " + kDist +
                        "/demoplot.tbx host.txt"),
              0);
    for (const char* input : {"dad.txt", "aps.txt", "host.txt"}) {
        ASSERT_EQ(tb_export(std::string(input) + " -o " + input + ".pdf"), 0) << input << read_file("export.err");
        expect_sound_pdf(std::string(input) + ".pdf");
    }
    ASSERT_EQ(status_of(kDist + "/tb-export - <job.aps >in.pdf 2>export.err"), 0) << read_file("export.err");
    EXPECT_NE(pdf_info("in.pdf").find("Pages:           2\n"), std::string::npos);
    EXPECT_NE(pdf_info("in.pdf").find("Title:           standard input\n"), std::string::npos);
    ASSERT_EQ(status_of("cat host.txt | " + kDist + "/tb-export - -o host.svg --pages 1 "
                        "2>export.err"),
              0)
        << read_file("export.err");
    expect_valid_svg("host.svg");
    write_file("junk.txt", "nothing to plot\n");
    EXPECT_EQ(status_of(kDist + "/tb-export - -o junk.pdf <junk.txt 2>export.err"), 2);
    EXPECT_NE(read_file("export.err").find("standard input is not a plot file"), std::string::npos)
        << read_file("export.err");
    EXPECT_FALSE(fs::exists("junk.pdf"));
}

// tb-export reading standard input from the FIFO "in", its scratch
// directory in tmp/, ended by SIGNAL once the directory is there: started
// straight, so that no shell leaves a signal ignored.
int killed_export(int signal) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("TMPDIR", (fs::current_path() / "tmp").c_str(), 1);
        const int in = ::open("in", O_RDONLY);
        const int null = ::open("export.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(null, 2);
        const std::string program = kDist + "/tb-export";
        ::execl(program.c_str(), program.c_str(), "-", "-o", "sig.pdf", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const int writer = ::open("in", O_WRONLY);
    for (int i = 0; i < 200 && fs::is_empty("tmp"); ++i) ::usleep(20000);
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(writer);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST_F(Documents, TheScratchDirectoryGoesOnSignalsAndAfterAKill) {
    fs::create_directory("tmp");
    ASSERT_EQ(status_of("mkfifo in"), 0);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        EXPECT_EQ(killed_export(signal), signal) << "ended by the signal it got";
        EXPECT_TRUE(fs::is_empty("tmp")) << signal;
    }
    EXPECT_EQ(killed_export(SIGKILL), SIGKILL);
    ASSERT_FALSE(fs::is_empty("tmp"));
    // The next export sweeps it: its process is gone.
    ASSERT_EQ(status_of("TMPDIR=$PWD/tmp " + kDist + "/tb-export job.dad -o next.pdf 2>export.err"), 0);
    EXPECT_TRUE(fs::is_empty("tmp"));
    EXPECT_FALSE(fs::exists("sig.pdf"));
}

TEST_F(Documents, TbPlotNamesADocumentOrWorkFileItCannotWrite) {
    write_file("tb-plot.cfg", "1\n6 5 0\n");
    std::string job = read_file("job.txt");
    job.replace(0, job.find('\n'), "1000 23 1 0 0 0 1 100 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    write_file("one.txt", job);
    ASSERT_EQ(status_of(kDist + "/dadtool asm one.txt one.dad"), 0);
    fs::create_directory("plot.pdf");
    EXPECT_EQ(status_of(kDist + "/tb-plot one.dad </dev/null >plot.out 2>&1"), 2);
    EXPECT_NE(read_file("plot.out").find("tb-plot: cannot open plot.pdf: Is a directory"), std::string::npos)
        << read_file("plot.out");

    // The raster plotter's work files in a directory that is gone.
    fs::create_directory("cfg");
    write_file("cfg/tb-plot.cfg", "1\n5 5 0\n");
    ASSERT_EQ(status_of("cp " + kDist + "/tb-prpl.cfg cfg/ && mkdir gone"), 0);
    EXPECT_EQ(status_of("cd gone && rmdir ../gone && PATH=$OLDPWD/cfg:$PATH " + kDist +
                        "/tb-plot $OLDPWD/one.dad </dev/null >$OLDPWD/plot.out 2>&1"),
              2);
    EXPECT_NE(read_file("plot.out").find("tb-plot: cannot open the work file vector.dat in the current directory: "
                                         "No such file or directory"),
              std::string::npos)
        << read_file("plot.out");
}

}  // namespace
}  // namespace tb::test
