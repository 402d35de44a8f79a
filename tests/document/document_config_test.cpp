/*
 * Checks the reader of the document plotter's configuration and the number formatting used when
 * documents are written. parse_document_config takes the whole text and a file name, and gives
 * back either a configuration or one message naming file and line. The tests cover keywords, paper
 * sides, defaults, range limits and the example file, then the helpers for paper names, colours
 * and decimal numbers. Most compare with fixed values; the number test compares with snprintf.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "devices/document/document_config.hpp"
#include "devices/document/document_numbers.hpp"
#include "support/files.hpp"

namespace tb {
namespace {

// Keywords and their values are read in any letter case. A remark hides the keywords in it, and
// nothing after END is read, so the faulty FORMAT there raises no error.
TEST(DocumentConfig, KeywordsSetTheirValues) {
    const auto r = parse_document_config(
        "# remark: PAPER A0 here is no keyword\n"
        "format svg\n"
        "PAPER 100 50.5   # mm\n"
        "Orientation PORTRAIT\n"
        "RESOLUTION 300\n"
        "UNIT 10\n"
        "PEN 2 COLOUR #FF8000 WIDTH 0.5\n"
        "PEN 1 WIDTH 1\n"
        "BACKGROUND #102030\n"
        "MARGIN 2.5\n"
        "PEN 11 COLOUR #010203\n"
        "END\n"
        "FORMAT nonsense after the end\n",
        "tb-doc.cfg");
    ASSERT_TRUE(r.config) << r.error;
    const DocumentConfig& c = *r.config;
    EXPECT_EQ(c.format, DocumentFormat::Svg);
    // PORTRAIT puts the shorter side across, so the paper given as 100 by 50.5 becomes 50.5 wide
    // and 100 high.
    EXPECT_EQ(c.page().width_mm, 50.5);
    EXPECT_EQ(c.page().height_mm, 100);
    EXPECT_EQ(c.resolution, 300);
    EXPECT_EQ(c.unit, 10);
    EXPECT_EQ(c.pens[2], (DocumentPen{{255, 128, 0}, 0.5}));
    // Pen 1 was given a width only; a PEN line may set either property alone.
    EXPECT_EQ(c.pens[1].width_mm, 1);
    EXPECT_EQ(c.pens[3], DocumentConfig::default_pens()[3]);
    EXPECT_EQ(c.background, (Rgb{16, 32, 48}));
    EXPECT_EQ(c.margin_mm, 2.5);
    // Pens not defined draw as the 8-pen plotter's: 0 as 8, 9..15 as 1..7.
    EXPECT_EQ(c.drawn_pen(0), c.pens[8]);
    // A pen from 9 to 15 without a line of its own is drawn as the pen 8 below it, with that pen's
    // configured values: 10 follows pen 2 as set above, not its default.
    EXPECT_EQ(c.drawn_pen(9), c.pens[1]);
    EXPECT_EQ(c.drawn_pen(10), c.pens[2]);
    // Pen 11 has its own line, so it no longer follows pen 3.
    EXPECT_EQ(c.drawn_pen(11).colour, (Rgb{1, 2, 3}));
    EXPECT_EQ(c.drawn_pen(15), c.pens[7]);
}

// Named papers lie landscape by default, while a paper given by its sides stays as written until
// ORIENTATION turns it. In the last case the later PAPER line replaces the earlier one.
TEST(DocumentConfig, APaperGivenBySizeKeepsItsSidesUnlessTurned) {
    const struct {
        const char* text;
        double width, height;
    } cases[] = {
        {"PAPER 100 200\n", 100, 200},
        {"PAPER 200 100\n", 200, 100},
        {"PAPER 100 200\nORIENTATION LANDSCAPE\n", 200, 100},
        {"PAPER 200 100\nORIENTATION PORTRAIT\n", 100, 200},
        {"PAPER A4\n", 297, 210},
        {"PAPER 100 200\nPAPER A3\n", 420, 297},
    };
    for (const auto& c : cases) {
        const auto r = parse_document_config(c.text, "tb-doc.cfg");
        ASSERT_TRUE(r.config) << c.text;
        EXPECT_EQ(r.config->page(), (PaperSize{c.width, c.height})) << c.text;
    }
}

TEST(DocumentConfig, DefaultsArePdfOnA4LandscapeWithDistinctPens) {
    // An empty text is a valid configuration and yields the defaults.
    const auto r = parse_document_config("", "tb-doc.cfg");
    ASSERT_TRUE(r.config);
    EXPECT_EQ(r.config->format, DocumentFormat::Pdf);
    EXPECT_EQ(r.config->page().width_mm, 297);
    EXPECT_EQ(r.config->page().height_mm, 210);
    EXPECT_EQ(r.config->resolution, 150);
    EXPECT_EQ(r.config->unit, 40);
    const auto pens = DocumentConfig::default_pens();
    // Compares each pair of pens 1 to 8 once, so that no two of them look alike on the page.
    for (int i = 1; i <= 8; ++i)
        for (int j = i + 1; j <= 8; ++j) EXPECT_NE(pens[i].colour, pens[j].colour) << i << " " << j;
}

TEST(DocumentConfig, EveryFaultNamesTheFileAndLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"FORMAT JPG\n", "my.cfg line 1: FORMAT needs PDF, SVG or PNG.\n"},
        {"\n\nPAPER B5\n", "my.cfg line 3: PAPER needs A4, A3, A2, A1, A0, LETTER, LEGAL or a width and height in mm.\n"},
        {"PAPER 9 100\n", "my.cfg line 1: PAPER sides must lie between 10 and 5000 mm.\n"},
        {"PAPER 100 5001\n", "my.cfg line 1: PAPER sides must lie between 10 and 5000 mm.\n"},
        {"PAPER A4 A3\n", "my.cfg line 1: PAPER: unexpected A3.\n"},
        {"ORIENTATION SIDEWAYS\n", "my.cfg line 1: ORIENTATION needs LANDSCAPE or PORTRAIT.\n"},
        {"RESOLUTION 9\n", "my.cfg line 1: RESOLUTION needs a whole number from 10 to 2400.\n"},
        {"RESOLUTION 2401\n", "my.cfg line 1: RESOLUTION needs a whole number from 10 to 2400.\n"},
        {"RESOLUTION 150.5\n", "my.cfg line 1: RESOLUTION needs a whole number from 10 to 2400.\n"},
        {"UNIT 3\n", "my.cfg line 1: UNIT needs a whole number from 4 to 1000.\n"},
        {"UNIT 1001\n", "my.cfg line 1: UNIT needs a whole number from 4 to 1000.\n"},
        {"UNIT 4\nUNIT 1000\nRESOLUTION 10\nRESOLUTION 2400\nPAPER 10 5000\nMARGIN 0\nMARGIN 100\n"
         "PEN 0 WIDTH 0.01\nPEN 15 WIDTH 20\n",
         nullptr},
        {"PEN -1 WIDTH 1\n", "my.cfg line 1: PEN needs a pen number from 0 to 15.\n"},
        {"PEN 16 WIDTH 1\n", "my.cfg line 1: PEN needs a pen number from 0 to 15.\n"},
        {"PEN 3 WIDTH 20.01\n", "my.cfg line 1: PEN WIDTH needs millimetres from 0.01 to 20.\n"},
        {"PAPER 9.99 100\n", "my.cfg line 1: PAPER sides must lie between 10 and 5000 mm.\n"},
        {"MARGIN -0.1\n", "my.cfg line 1: MARGIN needs millimetres from 0 to 100.\n"},
        {"MARGIN 100.01\n", "my.cfg line 1: MARGIN needs millimetres from 0 to 100.\n"},
        {"PEN 3\n", "my.cfg line 1: PEN needs COLOUR #rrggbb or WIDTH mm.\n"},
        {"PEN 3 COLOUR red\n", "my.cfg line 1: PEN COLOUR needs a colour #rrggbb.\n"},
        {"PEN 3 COLOUR #12345g\n", "my.cfg line 1: PEN COLOUR needs a colour #rrggbb.\n"},
        {"PEN 3 WIDTH 0\n", "my.cfg line 1: PEN WIDTH needs millimetres from 0.01 to 20.\n"},
        {"PEN 3 WIDTH nan\n", "my.cfg line 1: PEN WIDTH needs millimetres from 0.01 to 20.\n"},
        {"PEN 3 SHADE 2\n", "my.cfg line 1: PEN: unexpected SHADE (COLOUR or WIDTH).\n"},
        {"BACKGROUND\n", "my.cfg line 1: BACKGROUND needs a colour #rrggbb.\n"},
        {"FORMAT PDF\nSHADE 4\n", "my.cfg line 2: unknown keyword SHADE.\n"},
        {"#ffffff is a remark at the line's start\nPEN 2 WIDTH 1 #1 WIDTH 30\n", nullptr},
        {"COLOUR #000000\n", "my.cfg line 1: unknown keyword COLOUR.\n"},
    };
    for (const auto& c : cases) {
        const auto r = parse_document_config(c.text, "my.cfg");
        // A configuration is present exactly when no error is expected, and the error text is then
        // empty.
        EXPECT_EQ(r.config.has_value(), c.error == nullptr) << c.text;
        EXPECT_EQ(r.error, c.error ? c.error : "") << c.text;
    }
}

TEST(DocumentConfig, TheShippedExampleReadsAsTheDefaults) {
    const std::string text = test::read_file(std::string(TB_SOURCE_DIR) + "/data/dist/tb-doc.exa");
    // Without this check an unreadable or empty example would pass unnoticed, since an empty text
    // also reads as the defaults.
    ASSERT_FALSE(text.empty());
    const auto r = parse_document_config(text, "tb-doc.exa");
    ASSERT_TRUE(r.config) << r.error;
    const DocumentConfig defaults;
    EXPECT_EQ(r.config->pens, defaults.pens);
    EXPECT_EQ(r.config->format, defaults.format);
    EXPECT_EQ(r.config->page().width_mm, defaults.page().width_mm);
    EXPECT_EQ(r.config->resolution, defaults.resolution);
    EXPECT_EQ(r.config->background, defaults.background);
}

TEST(DocumentConfig, PaperNamesAndColours) {
    // Must hold before the result is dereferenced below. Names match in any letter case.
    ASSERT_TRUE(named_paper("a3"));
    // Named sizes are stored upright, 420 high for A3; it is page() that turns them to landscape.
    EXPECT_EQ(named_paper("a3")->height_mm, 420);
    EXPECT_EQ(named_paper("Letter")->width_mm, 215.9);
    EXPECT_FALSE(named_paper("A5"));
    EXPECT_FALSE(named_paper("A"));
    EXPECT_EQ(colour_from_word("#0a0B0c"), (Rgb{10, 11, 12}));
    // Seven characters, as many as a valid colour, so this fails for the missing # and not for its
    // length. The next one has the # but is a digit short.
    EXPECT_FALSE(colour_from_word("0a0b0c0"));
    EXPECT_FALSE(colour_from_word("#0a0b0"));
}


// Halves take a quicker road than other values: both read the same, with at
// most four decimals, no trailing zeros and no "-0".
TEST(DocumentNumbers, RealsReadTheSameWhicheverWayTheyAreWritten) {
    // Builds the expected text independently: four decimals, then trailing zeros and a bare point
    // removed. For -0.00001 that runs "-0.0000", "-0.", "-0" and at last "0".
    const auto printed = [](double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.4f", v);
        // The largest value, 1e16, needs 22 characters in this form, well within the buffer.
        std::string s = buf;
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s == "-0" ? std::string("0") : s;
    };
    // Includes both zeros' edge cases: -0.0 itself and a value that rounds to it. A double near
    // 4e15 still holds a half exactly, so those two test large halves, and 2.00004 must shrink to
    // "2".
    std::vector<double> values = {-0.0, 0.5, -0.5, 1.5, -1.5, 4e15 + 0.5, -4e15 - 0.5, 1e16, 0.25, -0.00001, 2.00004};
    // Steps of an eighth from -5 to 5 mix halves with values that need two or three decimals, so
    // both ways of writing are used with either sign.
    for (int i = -40; i <= 40; ++i) values.push_back(i * 0.125);
    for (const double v : values) {
        std::string s;
        append_real(s, v);
        EXPECT_EQ(s, printed(v)) << v;
    }
    std::string list;
    // Numbers are joined by single spaces, with none at the end, and a whole number such as 181
    // gets no point.
    append_reals(list, {139.5, 181, -0.5, 0.1});
    EXPECT_EQ(list, "139.5 181 -0.5 0.1");
}

}  // namespace
}  // namespace tb
