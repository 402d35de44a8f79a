// The conversion driver and the DAD writer: page structure, polyline
// merging, attribute filtering, line reading, progress display.
#include <gtest/gtest.h>

#include "zavi/zavi_texts.hpp"
#include "zavi_fixture.hpp"

using namespace tb::zavi;
using namespace tb::zavi::test;

namespace {

const std::string kSpoolPlaceholder = "1000 23 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";

TEST(ZaviDriver, CompleteSmallConversion) {
    EXPECT_EQ(dad_lines("GLO 0 100 50\nPE  2\nLI  10 10 20 10\nLI  20 10 20 20\nEN\n"),
              (std::vector<std::string>{kSpoolPlaceholder, "17 1 1", "21 2 1000 500", "11 1 2", "14 2 1 0",
                                        "1 6 100 100 200 100 200 200", "29 1 1"}));
}

TEST(ZaviDriver, PagesOfTheMainDrawing) {
    // Caches are reset at a page start but the dirty flags are not: the pen
    // is not written again on pages 2 and 3, the line style is (LI restores it).
    EXPECT_EQ(dad_lines("GLO 0 100 50\nPA  1\nLI  1 1 2 2\nPA  2\nLI  3 3 4 4\nPA  3\nLI  5 5 6 6\nEN\n"),
              (std::vector<std::string>{kSpoolPlaceholder, "17 1 1", "21 2 1000 500", "11 1 1", "14 2 1 0",
                                        "1 4 10 10 20 20", "29 1 0", "17 1 2", "21 2 1000 500", "14 2 1 0",
                                        "1 4 30 30 40 40", "29 1 0", "17 1 3", "21 2 1000 500", "14 2 1 0",
                                        "1 4 50 50 60 60", "29 1 1"}));
    // An attribute set again on a new page is written again, even unchanged.
    EXPECT_EQ(drawn("GLO 0 100 50\nPE  3\nLI  0 0 1 0\nPA  2\nPE  3\nLI  0 0 1 0\n"),
              (std::vector<std::string>{"11 1 3", "14 2 1 0", "1 4 0 0 10 0", "29 1 0", "17 1 2", "21 2 1000 500",
                                        "11 1 3", "14 2 1 0", "1 4 0 0 10 0"}));
}

TEST(ZaviDriver, OnlyTheFirstGloStartsAPageAndLinesBeforeItFollowThePlotSize) {
    // The first LI's records come before the page start, its polyline after
    // the plot size; the page start's fresh caches make the second LI
    // (whose line style was restored) write the line style again.
    const Conversion c = convert("LI  0 0 1 0\nGLO 0 100 50\nLI  1 0 2 0\nGLO 0 20 20\nLI  9 9 8 8\n");
    EXPECT_EQ(c.pages, 1);
    EXPECT_EQ(records_of(c.dad),
              (std::vector<std::string>{kSpoolPlaceholder, "11 1 1", "14 2 1 0", "17 1 1", "21 2 1000 500",
                                        "1 4 0 0 10 0", "14 2 1 0", "1 4 10 0 20 0", "1 4 90 90 80 80", "29 1 1"}));
}

TEST(ZaviDriver, EndRecordEndsTheMainDrawingOnly) {
    const std::vector<std::string> want{"11 1 1", "14 2 1 0", "1 4 0 0 10 0"};
    EXPECT_EQ(drawn("GLO 0 100 50\nLI  0 0 1 0\nEN\nLI  5 5 6 6\n"), want);
    EXPECT_EQ(drawn("GLO 0 100 50\nLI  0 0 1 0\n"), want);  // no EN: the end of the file
    // Inside a symbol drawing EN is ignored.
    const std::vector<std::string> nested = drawn("GLO 0 100 50\nCH  4 4 0 0\nBU  0 0\nGLO 0 10 10\nEN\nEU\nLI  0 0 1 0\n");
    EXPECT_EQ(nested.back(), "1 4 0 0 10 0");
}

TEST(ZaviDriver, PolylinesMergeUpToFiftyPoints) {
    EXPECT_EQ(drawn("GLO 0 100 50\nLI  0 0 10 0\nLI  10 0 10 10\nLI  10 10 0 10\n").back(),
              "1 8 0 0 100 0 100 100 0 100");
    // 60 connected segments: 50 points, then the 50th segment starts anew.
    std::string host = "GLO 0 100 50\n";
    for (int i = 0; i < 60; ++i) host += "LI  " + std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0\n";
    const std::vector<std::string> r = drawn(host);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2].rfind("1 100 0 0 10 0 20 0 ", 0), 0u) << r[2];
    EXPECT_EQ(r[2].substr(r[2].size() - 12), " 480 0 490 0") << r[2];
    EXPECT_EQ(r[3].rfind("1 24 490 0 500 0 ", 0), 0u) << r[3];
    // A gap, a zero-length segment and any other record.
    EXPECT_EQ(drawn("GLO 0 100 50\nLI  0 0 1 0\nLI  1 0 1 0\nLI  2 0 3 0\nSY  0 0 1\nLI  3 0 4 0\n"),
              (std::vector<std::string>{"11 1 1", "14 2 1 0", "1 6 0 0 10 0 10 0", "1 4 20 0 30 0", "13 4 30 30 0 0",
                                        "4 3 0 0 1", "1 4 30 0 40 0"}));
}

TEST(ZaviDriver, AttributesAreWrittenOnlyWhenChanged) {
    EXPECT_EQ(drawn("GLO 0 100 50\nPE  3\nPE  3\nLI  0 0 1 0\nPE  3\nLI  1 0 2 0\nSL  1 0\nLI  2 0 3 0\n"),
              (std::vector<std::string>{"11 1 3", "14 2 1 0", "1 8 0 0 10 0 20 0 30 0"}));
    // A pen change in a chain ends the polyline.
    EXPECT_EQ(drawn("GLO 0 100 50\nLI  0 0 1 0\nPE  2\nLI  1 0 2 0\n"),
              (std::vector<std::string>{"11 1 1", "14 2 1 0", "1 4 0 0 10 0", "11 1 2", "1 4 10 0 20 0"}));
}

TEST(ZaviDriver, CoordinatesAreTruncatedTowardZero) {
    EXPECT_EQ(drawn("GLO 0 100 50\nLI  12.34 -12.34 0.09 -0.09\n").back(), "1 4 123 -123 0 0");
    // Numbers beyond the plot unit range saturate.
    EXPECT_EQ(drawn("GLO 0 100 50\nLI  1e300 -1e300 0 0\n").back(), "1 4 2147483647 -2147483648 0 0");
}

TEST(ZaviDriver, CodesIgnoreCaseAndMissingNumbersOfPaddedRecordsReadAsZero) {
    EXPECT_EQ(drawn("GLO 0 100 50\nli  10 20 30 20\nglp 0 0 0 0\nsl\n"),
              (std::vector<std::string>{"11 1 1", "14 2 1 0", "1 4 100 200 300 200"}));
    // glh is a horizontal field line: the node below draws it.
    const std::vector<std::string> r = drawn("GLO 0 100 50\nglp 0 20 10 0\nglh 1 0 4\nch  3 2 0 0\nnd  50 25 2 0\n");
    EXPECT_EQ(r.back(), "1 4 400 230 480 230");
}

TEST(ZaviDriver, LongLinesComeInPiecesOf255Characters) {
    std::string first = "LI  1 1 2 2";
    first.resize(255, ' ');
    const std::string host = "GLO 0 100 50\n" + first + "LI  3 3 4 4" + std::string(34, ' ') + "\n";
    EXPECT_EQ(drawn(host), (std::vector<std::string>{"11 1 1", "14 2 1 0", "1 4 10 10 20 20", "1 4 30 30 40 40"}));
    // A text line of 300 characters: one text of 255, the rest a line of its own.
    const std::string text = std::string(255, 'A') + "LI  0 0 1 0" + std::string(34, 'B') + "\n";
    const std::vector<std::string> r = drawn("GLO 0 100 50\nPO  0 0 1 0 0\n" + text);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[3], "2 3 0 0 256 \"" + std::string(255, 'A') + "\\x00\"");
    EXPECT_EQ(r[5], "1 4 0 0 10 0");
}

TEST(ZaviDriver, CrLfLinesAndNulBytes) {
    EXPECT_EQ(drawn(std::string("GLO 0 100 50\r\nPO  0 0 1 0 0\r\nAB\r\nAS  1 1 x\r\nAS  2 2 y\0z\r\n", 53)),
              (std::vector<std::string>{"11 1 1", "18 1 1", "12 6 30 20 0 0 0 0", "2 3 0 0 3 \"AB\\x00\"",
                                        "2 3 10 10 3 \"x\\x0a\\x00\"", "2 3 20 20 2 \"y\\x00\""}));
}

TEST(ZaviDriver, ProgressIsShownOnlyWithTheDisplayFlag) {
    std::string host = "GLO 0 100 50\n";
    for (int i = 1; i < 60; ++i) host += "LI  0 0 1 1\n";
    std::string shown;
    const ConsoleWrite console = [&](std::string_view t) { shown += t; };
    ConvertSettings s = settings_for(host);
    convert_host_text(host, s, console);
    EXPECT_EQ(shown, "");
    s.display = 2;
    convert_host_text(host, s, console);
    EXPECT_EQ(shown,
              "\n\nConverting plotfile from U.P.F.F. format\nto B.P.S. format.\n\n"
              "    0 records processed.\r   25 records processed.\r   50 records processed.\r"
              "Processing Complete.      ");
}

TEST(ZaviDriver, MalformedAndMissingFieldsAreReadAsZeroAndNamedByLine) {
    const Conversion c = convert("GLO 0 100 50\nLI  10 abc 30 40\nPE\nLI  1 2 3 4\n");
    // PE with no number is pen 0, which selects pen 1: already written.
    EXPECT_EQ(records_of(c.dad), (std::vector<std::string>{kSpoolPlaceholder, "17 1 1", "21 2 1000 500", "11 1 1",
                                                           "14 2 1 0", "1 4 100 0 0 0", "1 4 10 20 30 40",
                                                           "29 1 1"}));
    ASSERT_EQ(c.diagnostics.size(), 2u);
    EXPECT_EQ(c.diagnostics[0].line, 2);
    EXPECT_EQ(c.diagnostics[0].message,
              "LI record: field 2 is not a number; it and the fields after it read as 0");
    EXPECT_EQ(c.diagnostics[1].line, 3);
    EXPECT_EQ(c.diagnostics[1].message, "PE record: field 1 is missing; it and the fields after it read as 0");
}

TEST(ZaviDriver, OutputLimitEndsTheConversion) {
    ConvertSettings s;
    s.sheet = {100, 50};
    s.output_limit = 200;
    try {
        convert_host_text("GLO 0 100 50\nTI  11 0 1000 0 1 1\n", s);
        FAIL() << "no failure";
    } catch (const ConvertFailure& f) {
        EXPECT_EQ(f.messages, (std::vector<std::string>{"Converted plotfile exceeds the output limit.\n", "Plot aborted.\n"}));
    }
}

}  // namespace
