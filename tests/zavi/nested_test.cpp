// Symbol drawings, framed areas, embedded drawings with their windows and
// pages, and the attribute stack around them.
#include <gtest/gtest.h>

#include "zavi/zavi_texts.hpp"
#include "zavi_fixture.hpp"

using namespace tb::zavi;
using namespace tb::zavi::test;

namespace {

using Lines = std::vector<std::string>;

TEST(ZaviNested, SymbolDrawingFillsTheCharacterCell) {
    // CH 5 4: symbol width 4, offset (-2, -5): the 100 x 50 sheet of the
    // drawing fills x 8..12, y 15..20 mm. The scale 0.04 has no exact
    // fixed-point form: its truncated coefficient puts the far corner and
    // the middle one unit short.
    EXPECT_EQ(drawn("GLO 0 100 50\nCH  5 4 0 0\nBU  10 20\nGLO 0 100 50\nLI  0 0 100 50\nLI  50 0 50 0\nEU\n"
                    "LI  0 0 1 0\n"),
              (Lines{"11 1 1", "14 2 1 0", "1 4 80 150 119 199", "1 4 99 150 99 150", "1 4 0 0 10 0"}));
    // A scale that is a power of two is exact: an 8 mm cell (at 10, 10)
    // for a 64 mm sheet, scale 1/8.
    EXPECT_EQ(drawn("GLO 0 100 50\nCH  8 8 0 0\nBU  14 18\nGLO 0 64 64\nLI  0 0 64 64\nLI  32 0 32 0\nEU\n"),
              (Lines{"11 1 1", "14 2 1 0", "1 4 100 100 180 180", "1 4 140 100 140 100"}));
}

TEST(ZaviNested, SymbolDrawingsNestAndStartFromDefaultAttributes) {
    // Outer cell 40 x 40 at (0, 0); the inner drawing sits in a cell of the
    // outer one, its lines mapped through both.
    const Lines r = drawn(
        "GLO 0 100 50\nPE  3\nCH  40 40 0 0\nBU  20 40\nGLO 0 100 100\n"
        "CH  50 50 0 0\nBU  25 50\nGLO 0 10 10\nLI  0 0 10 10\nEU\nLI  0 0 100 100\nEU\nLI  0 0 1 0\n");
    // Outer scale 0.4, inner 5 composed: 2 (the outer's truncated
    // coefficient puts its far corner one unit short).
    EXPECT_EQ(r, (Lines{"11 1 1", "14 2 1 0", "1 4 0 0 200 200", "1 4 0 0 399 399", "11 1 3", "1 4 0 0 10 0"}));
}

TEST(ZaviNested, AttributesOfTheEnclosingDrawingComeBackAfterAnEmbeddedDrawing) {
    const Lines r = drawn(
        "GLO 0 100 50\nPE  2\nCH  3 2 0 0\nAS  1 1 a\nUS  x 0 0 0 100 50 0\nDE  0 0 0 0 0 1\n"
        "GLO 0 200 100\nPE  4\nFO  3\nCH  6 4 0 0\nAS  1 1 b\nEOF\nAS  2 2 c\nPA  2\nLI  0 0 1 0\n");
    EXPECT_EQ(r, (Lines{"11 1 2", "18 1 1", "12 6 30 20 0 0 0 0", "2 3 10 10 3 \"a\\x0a\\x00\"",
                        // Inside, scaled by one half: a 6 x 4 mm cell is 30 x 20 again.
                        "11 1 4", "18 1 3", "2 3 5 5 3 \"b\\x0a\\x00\"",
                        // Back outside: pen and font differ from the last written.
                        "11 1 2", "18 1 1", "2 3 20 20 3 \"c\\x0a\\x00\"",
                        // The main sheet again for the plot size.
                        "29 1 0", "17 1 2", "21 2 1000 500", "14 2 1 0", "1 4 0 0 10 0"}));
}

TEST(ZaviNested, FramedAreaFrameAndLabel) {
    // Sheet height 50: the area y 10..20 up from the bottom is 30..40 down.
    EXPECT_EQ(drawn("GLO 0 100 50\nUS  lbl 0 10 10 30 20 205\nLI  0 0 1 0\n"),
              (Lines{"11 1 5", "14 2 1 0", "1 10 80 280 320 280 320 420 80 420 80 280", "11 1 1", "1 4 0 0 10 0"}));
    EXPECT_EQ(drawn("GLO 0 100 50\nUS  lbl 0 10 10 30 20 -205\n"),
              (Lines{"11 1 5", "14 2 1 0", "1 10 80 280 320 280 320 420 80 420 80 280", "18 1 1",
                     "12 6 30 20 0 0 0 0", "2 3 80 390 4 \"lbl\\x00\""}));
    EXPECT_EQ(drawn("GLO 0 100 50\nUS  lbl 0 10 10 30 20 300\n"), Lines{});
}

TEST(ZaviNested, EmbeddedDrawingPlacementsKeepTheAspectRatio) {
    // Target 40 x 20 mm (400 x 200 units at (100, 200)); the drawing is a
    // 20 mm square, drawn at scale 1.
    const std::string head = "GLO 0 100 50\nUS  x 0 10 10 50 30 0\nDE  0 0 0 0 0 ";
    const std::string body = "\nGLO 0 20 20\nLI  0 0 20 20\nEOF\n";
    EXPECT_EQ(drawn(head + "1" + body).back(), "1 4 100 200 300 400");
    EXPECT_EQ(drawn(head + "5" + body).back(), "1 4 200 200 400 400");
    EXPECT_EQ(drawn(head + "7" + body).back(), "1 4 300 200 500 400");
    EXPECT_EQ(drawn(head + "0" + body).back(), "1 4 100 200 500 400");  // stretched
}

TEST(ZaviNested, EmbeddedWindowIsClippedInTheMainDrawingOnly) {
    const std::string embedded = "US  x 0 10 10 50 30 0\nDE  20 10 1 1 0 1\nGLO 0 100 50\nLI  0 0 10 5\nEOF\n";
    EXPECT_EQ(drawn("GLO 0 100 50\n" + embedded),
              (Lines{"23 5 100 200 500 400 0", "11 1 1", "14 2 1 0", "1 4 100 200 300 300", "24 0"}));
    // Without a window: no clip, no unclip.
    EXPECT_EQ(drawn("GLO 0 100 50\nUS  x 0 10 10 50 30 0\nDE  0 0 0 0 0 1\nGLO 0 20 10\nLI  0 0 10 5\nEOF\n"),
              (Lines{"11 1 1", "14 2 1 0", "1 4 100 200 300 300"}));
    // Inside a symbol drawing neither the window nor WI writes anything.
    const Lines inner = drawn("GLO 0 100 50\nCH  10 10 0 0\nBU  5 10\nGLO 0 100 50\nWI  1 1 2 2 0\n" + embedded +
                              "EU\n");
    for (const std::string& r : inner) EXPECT_TRUE(r.rfind("23 ", 0) != 0 && r.rfind("24 ", 0) != 0) << r;
}

TEST(ZaviNested, EmbeddedDrawingShowsItsSelectedPageOnly) {
    const std::string pages = "GLO 0 100 50\nPA  1\nLI  1 1 2 2\nPA  2\nLI  3 3 4 4\nPA  3\nLI  5 5 6 6\nEOF\n";
    const std::string frame = "GLO 0 100 50\nUS  x 0 0 0 100 50 0\n";
    EXPECT_EQ(drawn(frame + "DE  0 0 0 0 2 1\n" + pages + "LI  7 7 8 8\n"),
              (Lines{"11 1 1", "14 2 1 0", "1 4 30 30 40 40", "1 4 70 70 80 80"}));
    // A page it does not have: nothing of it, and the conversion goes on.
    EXPECT_EQ(drawn(frame + "DE  0 0 0 0 5 1\n" + pages + "LI  7 7 8 8\n"),
              (Lines{"11 1 1", "14 2 1 0", "1 4 70 70 80 80"}));
    // Page 0: every page, each after the first on a DAD page of its own
    // whose plot size is the embedded drawing's sheet (200 x 100, drawn at
    // one half).
    std::string half = pages;
    half.replace(0, 12, "GLO 0 200 100");
    EXPECT_EQ(drawn(frame + "DE  0 0 0 0 0 1\n" + half + "LI  7 7 8 8\n"),
              (Lines{"11 1 1", "14 2 1 0", "1 4 5 5 10 10", "29 1 0", "17 1 2", "21 2 2000 1000", "14 2 1 0",
                     "1 4 15 15 20 20", "29 1 0", "17 1 3", "21 2 2000 1000", "14 2 1 0", "1 4 25 25 30 30",
                     "11 1 1", "1 4 70 70 80 80"}));
}

TEST(ZaviNested, DrawingPlacedWithoutAreaDrawsNothingOfItself) {
    // Each drawing holds one of its own kind, so reading past it must pair
    // the end records; a text block's lines are never taken for them.
    const std::string inner_de = "US  i 0 0 0 5 5 0\nDE  0 0 0 0 0 1\nGLO 0 5 5\nLI  1 1 2 2\nEOF\n";
    const std::string de_body = "GLO 0 20 20\nLI  0 0 20 20\n" + inner_de + "PO  0 0 1 0 0\nEOF\nLI  3 3 4 4\nEOF\n";
    const std::string inner_bu = "BU  0 0\nGLO 0 5 5\nLI  1 1 2 2\nEU\n";
    const std::string bu_body = "GLO 0 10 10\nLI  0 0 10 10\n" + inner_bu + "PO  0 0 1 0 0\nEU\nLI  3 3 4 4\nEU\n";
    struct Case {
        const char* name;
        std::string host;  // after a GLO line of a 100 x 50 mm sheet
        long line;         // of the record that starts the drawing
    };
    const Case cases[] = {
        {"frame of zero width", "US  x 0 10 10 10 30 0\nDE  0 0 0 0 0 1\n" + de_body, 3},
        {"frame of zero height", "US  x 0 10 10 50 10 0\nDE  0 0 0 0 0 1\n" + de_body, 3},
        {"no frame at all", "DE  0 0 0 0 0 1\n" + de_body, 2},
        {"window into a frame of zero height", "US  x 0 10 10 50 10 0\nDE  20 10 1 1 0 1\n" + de_body, 3},
        {"sheet of zero width", "US  x 0 10 10 50 30 0\nDE  0 0 0 0 0 1\nGLO 0 0 20\n" + de_body.substr(12), 3},
        // Fitted into a 40 x 20 mm frame the 1000 x 0.05 mm sheet is less
        // than a plot unit high.
        {"fit under a plot unit", "US  x 0 10 10 50 30 0\nDE  0 0 0 0 0 1\nGLO 0 1000 0.05\n" + de_body.substr(12), 3},
        {"symbol cell before any CH", "BU  10 10\n" + bu_body, 2},
        {"symbol cell flattened by a slant", "CH  5 4 0 90\nBU  10 10\n" + bu_body, 3},
        {"symbol sheet of zero height", "CH  5 4 0 0\nBU  10 10\nGLO 0 10 0\n" + bu_body.substr(12), 3},
    };
    for (const Case& k : cases) {
        const std::string host = "GLO 0 100 50\n" + k.host + "LI  0 0 1 0\n";
        EXPECT_EQ(drawn(host), (Lines{"11 1 1", "14 2 1 0", "1 4 0 0 10 0"})) << k.name;
        const Conversion c = convert(host);
        ASSERT_EQ(c.diagnostics.size(), 1u) << k.name;
        EXPECT_EQ(c.diagnostics[0].line, k.line) << k.name;
        EXPECT_EQ(c.diagnostics[0].message.substr(2),
                  " record: the drawing has no area where it is placed; nothing of it is drawn")
            << k.name;
    }
}

TEST(ZaviNested, EmbeddedDrawingWithoutItsOwnSheetEndsTheFile) {
    const Conversion c = convert("GLO 0 100 50\nUS  x 0 10 10 50 30 0\nDE  20 10 1 1 0 1\nLI  0 0 1 1\n");
    EXPECT_EQ(records_of(c.dad).size(), 4u);  // no clip record: nothing is left to clip
    EXPECT_EQ(records_of(c.dad).back(), "29 1 1");
    ASSERT_EQ(c.diagnostics.size(), 1u);
    EXPECT_EQ(c.diagnostics[0].message, "DE record: the nested drawing has no GLO line; the file is read to its end");
}

TEST(ZaviNested, EndRecordsWithoutAStartAreIgnored) {
    const Conversion c = convert("GLO 0 100 50\nEU\nEOF\nLI  0 0 1 0\n");
    EXPECT_EQ(records_of(c.dad).back(), "29 1 1");
    ASSERT_EQ(c.diagnostics.size(), 2u);
    EXPECT_EQ(c.diagnostics[0].line, 2);
    EXPECT_EQ(c.diagnostics[0].message, "EU record without a drawing to end; ignored");
    EXPECT_EQ(c.diagnostics[1].message, "EOF record without a drawing to end; ignored");
}

TEST(ZaviNested, DrawingWithoutItsOwnSheetEndsTheFile) {
    const Conversion c = convert("GLO 0 100 50\nLI  0 0 1 0\nBU  0 0\nLI  5 5 6 6\n");
    EXPECT_EQ(records_of(c.dad).back(), "29 1 1");
    EXPECT_EQ(records_of(c.dad)[5], "1 4 0 0 10 0");
    EXPECT_EQ(records_of(c.dad).size(), 7u);
    ASSERT_EQ(c.diagnostics.size(), 1u);
    EXPECT_EQ(c.diagnostics[0].line, 3);
}

TEST(ZaviNested, NoRoomOnTheAttributeStackEndsTheConversion) {
    ConvertSettings s;
    s.sheet = {100, 50};
    s.stack_capacity = 1;
    try {
        convert_host_text("GLO 0 100 50\nCH  4 4 0 0\nBU  0 0\nGLO 0 10 10\nBU  0 0\nGLO 0 10 10\n", s);
        FAIL() << "no failure";
    } catch (const ConvertFailure& f) {
        EXPECT_EQ(f.messages,
                  (Lines{"Memory allocation failure saving attributes\n", "Plotfile convertion aborted.\n"}));
    }
}

TEST(ZaviNested, NoRoomForATransformIsReportedAndTheConversionGoesOn) {
    ConvertSettings s;
    s.sheet = {100, 50};
    s.transform_capacity = 0;
    std::string shown;
    const Conversion c = convert_host_text(
        "GLO 0 100 50\nCH  40 40 0 0\nBU  20 40\nGLO 0 100 100\nBU  20 40\nGLO 0 100 100\nEU\nEU\nLI  0 0 1 0\n", s,
        [&](std::string_view t) { shown += t; });
    EXPECT_EQ(shown, "Allocation error in transform\n");
    EXPECT_EQ(records_of(c.dad).back(), "29 1 1");
}

}  // namespace
