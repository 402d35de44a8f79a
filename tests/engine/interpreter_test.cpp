// Pages, copies, page lists, clipping, pens and the screen preview's
// requests, as the device sees them.
#include "engine_fixture.hpp"

#include "engine/interpreter.hpp"

namespace tb::engine::test {
namespace {

using Strings = std::vector<std::string>;

// Plotter 1 of TB-PLOT.CFG, one copy, scale 1.0, top left: on the identity
// device plot units are device units.
std::string exact_header(std::vector<int32_t> more = {}) {
    // Slot 4 is the copy count, slot 5 the scale in hundredths and slot 7 the placement; header()
    // fills the slots left over with zeros up to 23.
    std::vector<int32_t> v{1, 0, 0, 0, 1, 100, 0, 1};
    for (size_t i = 0; i < more.size(); ++i) {
        // Values in more land from slot 8 on. The vector grows one slot at a time, so i = 0
        // resizes it from 8 to 9 before slot 8 is written.
        if (i + 8 >= v.size()) v.resize(i + 9, 0);
        v[i + 8] = more[i];
    }
    return header(v);
}

std::string header_with_copies_and_pages(int copies, std::vector<int32_t> pages) {
    // The page count sits in slot 12 and the list starts at slot 13. Since header() cuts the
    // record at 23 values, at most ten pages (slots 13 to 22) survive.
    std::vector<int32_t> v{1, 0, 0, 0, copies, 100, 0, 1, 0, 0, 0, 0, int32_t(pages.size())};
    v.insert(v.end(), pages.begin(), pages.end());
    return header(v);
}

// Four pages; page n draws the line (n, n)-(n + 10, n).
std::string four_pages() {
    std::string s;
    // The comparison n == 4 becomes the page end's argument: 0 for pages 1 to 3, 1 for the final
    // page. Each line has its own coordinates, so a draw_to names the page it came from: "draw_to
    // 12 2" can only be page 2.
    for (int n = 1; n <= 4; ++n)
        s += page(n, "1 4 " + std::to_string(n) + " " + std::to_string(n) + " " + std::to_string(n + 10) + " " +
                         std::to_string(n) + "\n",
                  1000, 1000, n == 4);
    return s;
}

// A copy is a full replay: pen, scaling and strokes are all sent again, while the device is opened
// and closed once around the whole set.
TEST_F(EngineTest, CopiesReplayThePageAndEndWithTheLastPageEnd) {
    ASSERT_EQ(plot(header_with_copies_and_pages(3, {}) + page(1, "1 4 10 20 30 40\n", 1000, 1000, 1)), 0);
    Strings once{"select_pen 1", "set_scaling", "move_to 10 20", "draw_to 30 40"};
    Strings want{"open_device"};
    for (int k = 0; k < 3; ++k) {
        want.insert(want.end(), once.begin(), once.end());
        // The device sees kind 3 while another copy follows and kind 4 after the last one,
        // although the file holds a single page end with argument 1.
        want.push_back(k < 2 ? "end_page 3" : "end_page 4");
    }
    want.push_back("close_device");
    EXPECT_EQ(log, want);
}

// The last wanted page is closed with kind 4 even where its own page end carries 0, as page 2 does
// here.
TEST_F(EngineTest, PageListPlotsOnlyTheWantedPages) {
    ASSERT_EQ(plot(header_with_copies_and_pages(1, {2}) + four_pages()), 0);
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 12 2"});
    EXPECT_EQ(calls_matching("end_page"), Strings{"end_page 4"});

    // The log belongs to the fixture and not to the engine, so a second plot in the same test
    // would append to the first one's calls.
    log.clear();
    ASSERT_EQ(plot(header_with_copies_and_pages(1, {1, 3}) + four_pages()), 0);
    EXPECT_EQ(calls_matching("draw_to"), (Strings{"draw_to 11 1", "draw_to 13 3"}));
    EXPECT_EQ(calls_matching("end_page"), (Strings{"end_page 3", "end_page 4"}));
}

// Page 7 does not exist in the file. Page 1 is plotted instead and the plot finishes there, so
// pages 2 to 4 leave no strokes.
TEST_F(EngineTest, PageListNamingNoPagePlotsTheCurrentPage) {
    ASSERT_EQ(plot(header_with_copies_and_pages(1, {7}) + four_pages()), 0);
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 11 1"});
    EXPECT_EQ(calls_matching("end_page"), Strings{"end_page 4"});
}

TEST_F(EngineTest, PageCountAboveTenUsesTheTenListedPages) {
    // The count says 30, but only ten slots follow it: nine times page 9, then page 4. The length
    // is cut to 10, which puts the end mark at index 10.
    std::vector<int32_t> v{1, 0, 0, 0, 1, 100, 0, 1, 0, 0, 0, 0, 30, 9, 9, 9, 9, 9, 9, 9, 9, 9, 4};
    ASSERT_EQ(plot(header(v) + four_pages()), 0);
    EXPECT_EQ(engine().job.pages.length, 10);
    EXPECT_EQ(engine().job.pages.at(9), 4);
    EXPECT_EQ(engine().job.pages.at(10), PageList::kEndMark);
    // No page 9: each page is plotted in its turn instead.
    EXPECT_EQ(calls_matching("draw_to"), (Strings{"draw_to 11 1", "draw_to 12 2", "draw_to 13 3", "draw_to 14 4"}));
}

TEST_F(EngineTest, TemporaryClipOutsideHidesPrimitivesUntilUnclip) {
    std::string body =
        "23 5 5000 5000 6000 6000 0\n"
        "1 4 10 10 20 20\n"
        "12 6 100 60 0 0 0 0\n"  // attributes still take effect
        "2 3 10 10 2 \"A\\x00\"\n"
        "7 4 1 1 5 5\n"
        "24 0\n"
        "1 4 30 30 40 40\n";
    ASSERT_EQ(plot(exact_header() + page(1, body, 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 40 40"});
    // Record 12 reaches the render services while the window hides everything; record 2, which
    // would draw, must not.
    EXPECT_EQ(render_log, Strings{"record 12"});
}

// The last argument of record 23 makes the clip permanent: neither record 24 nor a later record 23
// lifts it. It ends with the page, so page 2 draws again.
TEST_F(EngineTest, PermanentClipOutsideHidesTheRestOfThePage) {
    std::string body =
        "23 5 5000 5000 6000 6000 1\n"
        "1 4 10 10 20 20\n"
        "24 0\n"
        "23 5 0 0 100 100 0\n"  // ignored as well
        "1 4 30 30 40 40\n";
    ASSERT_EQ(plot(exact_header() + page(1, body) + page(2, "1 4 50 50 60 60\n", 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 60 60"});
}

// The first clip trims x from 0..300 to 100..200, and record 24 brings back the full line. After
// the permanent clip to 100..150, record 24 returns to that window and not to the whole page.
TEST_F(EngineTest, ClipCutsLinesAndUnclipRestoresThePageClip) {
    std::string body =
        "23 5 200 200 100 100 0\n"  // corners in either order
        "1 4 0 150 300 150\n"
        "24 0\n"
        "1 4 0 150 300 150\n"
        "23 5 100 100 150 150 1\n"  // for the rest of the page
        "24 0\n"
        "1 4 0 120 300 120\n";
    ASSERT_EQ(plot(exact_header() + page(1, body, 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("move_to"), (Strings{"move_to 100 150", "move_to 0 150", "move_to 100 120"}));
    EXPECT_EQ(calls_matching("draw_to"), (Strings{"draw_to 200 150", "draw_to 300 150", "draw_to 150 120"}));
}

// The second record 23 replaces the first with no record 24 between them. Its window is x = 100, y
// = 0..500, so the line at y = 100 shrinks to the single point (100, 100) and is still sent.
TEST_F(EngineTest, ClipToASinglePointHidesAndToALineDoesNot) {
    std::string body =
        "23 5 100 100 100 100 0\n"
        "1 4 0 100 300 100\n"
        "23 5 100 0 100 500 0\n"  // zero width but not a point
        "1 4 0 100 300 100\n";
    ASSERT_EQ(plot(exact_header() + page(1, body, 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 100 100"});
}

// The first select_pen 1 comes from the page start. 16 and 31 fold to 1 and 17 folds to 2, so they
// send nothing while that pen is current; -3 sends nothing here either. 0 and 15 pass through
// unchanged.
TEST_F(EngineTest, PensAreFoldedAndOnlyChangesAreSent) {
    std::string body = "11 1 16\n11 1 31\n11 1 -3\n11 1 2\n11 1 2\n11 1 17\n11 1 0\n11 1 15\n";
    ASSERT_EQ(plot(exact_header() + page(1, body, 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("select_pen"), (Strings{"select_pen 1", "select_pen 2", "select_pen 0", "select_pen 15"}));
}

// A third value without its partner makes no second point, so the first two records draw nothing.
TEST_F(EngineTest, RecordsMissingArgumentsReadThemAsZero) {
    ASSERT_EQ(plot(exact_header() + page(1, "1 3 10 10 99\n1 2 5 5\n7 2 30 40\n", 1000, 1000, 1)), 0);
    // The rectangle (30, 40)-(0, 0): its four sides.
    EXPECT_EQ(calls_matching("draw_to"), (Strings{"draw_to 0 40", "draw_to 0 0", "draw_to 30 0", "draw_to 30 40"}));
}

// Ordering the first box gives x -50..900 and y 100..800; clamping then raises the left edge to 0.
TEST_F(EngineTest, FilledBoxIsOrderedAndClampedToTheClipWindow) {
    std::string body =
        "6 4 900 800 -50 100\n"
        "6 4 1000 0 1100 100\n"  // starts on the right edge: outside
        "6 4 0 -100 100 -1\n";   // ends above the top: outside
    ASSERT_EQ(plot(exact_header() + page(1, body, 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("fill_box"), Strings{"fill_box 0 100 900 800"});
}

// Each side is sent as its own move_to and draw_to, even though the pen already stands at the next
// corner.
TEST_F(EngineTest, RectangleDrawsFourSides) {
    ASSERT_EQ(plot(exact_header() + page(1, "7 4 10 20 30 40\n", 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("move_to"),
              (Strings{"move_to 10 20", "move_to 30 20", "move_to 30 40", "move_to 10 40"}));
    EXPECT_EQ(calls_matching("draw_to"),
              (Strings{"draw_to 30 20", "draw_to 30 40", "draw_to 10 40", "draw_to 10 20"}));
}

TEST_F(EngineTest, FinalPageEndStopsReadingEvenWhenMoreFollows) {
    ASSERT_EQ(plot(exact_header() + page(1, "1 4 1 1 2 2\n", 1000, 1000, 1) + page(2, "1 4 3 3 4 4\n")), 0);
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 2 2"});
}

// Three points give two segments. A record with one point or none is accepted and draws nothing.
TEST_F(EngineTest, PolylinesDrawConsecutivePairs) {
    ASSERT_EQ(plot(exact_header() + page(1, "1 6 0 0 10 0 10 10\n1 2 5 5\n1 0\n", 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("draw_to"), (Strings{"draw_to 10 0", "draw_to 10 10"}));
}

// Zoom with a fitted plot: 1000 x 1000 on 2970 x 2100 is scaled by 2.1 (the
// fixed-point row truncates 210 to 209.99...).
TEST_F(EngineTest, ZoomAndRestoreReplayThePageWithANewWindow) {
    PageRequest zoom{kPageActionZoom, {0, 0, 1050, 1050}};    // device units: plot (0, 0)-(500, 500)
    PageRequest restore{kPageActionRestore, {0, 0, 1000, 1000}};  // plot units
    // Each end_page call takes the next request. The explicit default one is needed at the third
    // page end, because the recording driver leaves the request untouched once its list is used
    // up.
    requests = {zoom, restore, PageRequest{}};
    // Scale 0 in slot 5 asks for a fitted plot: the smaller of 2970 / 1000 and 2100 / 1000 is 2.1.
    // Zooming to 500 plot units doubles that to 4.2, so x = 100 moves from 209 to 419, and the
    // restore brings 209 back.
    ASSERT_EQ(plot(header({1, 0, 0, 0, 1, 0, 0, 1}) + page(1, "1 4 100 100 200 200\n", 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("move_to"), (Strings{"move_to 209 209", "move_to 419 419", "move_to 209 209"}));
    EXPECT_EQ(calls_matching("end_page"), (Strings{"end_page 4", "end_page 4", "end_page 4"}));
}

// The abort takes effect after page 1 has been closed with kind 3. No kind 4 follows, but the
// device is still closed.
TEST_F(EngineTest, AbortRequestAtAPageEndEndsThePlot) {
    requests = {PageRequest{kPageActionAbort, {}}};
    ASSERT_EQ(plot(exact_header() + page(1, "1 4 1 1 2 2\n") + page(2, "1 4 3 3 4 4\n", 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 2 2"});
    EXPECT_EQ(log.back(), "close_device");
    EXPECT_EQ(calls_matching("end_page"), Strings{"end_page 3"});
}

// The boxes of an Escape on a plotter, as the terminal shows them.
const std::string kInterruptedBox =
    "╔════════════════════════════════════════════════╗\n"
    "║                                                ║\n"
    "║                PLOT INTERRUPTED                ║\n"
    "║                                                ║\n"
    "║           Press escape to abort or any         ║\n"
    "║           any other key to continue ...        ║\n"
    "║                                                ║\n"
    "╚════════════════════════════════════════════════╝\n";
const std::string kAbortedBox =
    "╔════════════════════════════════════════════════╗\n"
    "║                                                ║\n"
    "║                 PLOT ABORTED.                  ║\n"
    "║                                                ║\n"
    "╚════════════════════════════════════════════════╝\n";
const std::string kContinuingBox =
    "╔════════════════════════════════════════════════╗\n"
    "║                                                ║\n"
    "║                CONTINUING PLOT.                ║\n"
    "║                                                ║\n"
    "╚════════════════════════════════════════════════╝\n";

TEST_F(EngineTest, EscapeOnAPlotterAsksAndOtherKeyContinues) {
    // The keys must be set before plot(), which hands the open file to the console. In the
    // literal, x is no hex digit, so it ends the escape; a digit or a letter from a to f would be
    // read as part of it.
    keys("\x1bx");
    ASSERT_EQ(plot(exact_header() + page(1, "1 4 1 1 2 2\n1 4 3 3 4 4\n", 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("draw_to"), (Strings{"draw_to 2 2", "draw_to 4 4"}));
    EXPECT_EQ(console_output(), "\n\n" + kInterruptedBox + "\n" + kContinuingBox);
}

TEST_F(EngineTest, EscapeTwiceOnAPlotterAborts) {
    keys("\x1b\x1b");
    ASSERT_EQ(plot(exact_header() + page(1, "1 4 1 1 2 2\n1 4 3 3 4 4\n") + page(2, "1 4 5 5 6 6\n", 1000, 1000, 1)),
              0);
    // Seen at the first record (the header): nothing is drawn and the plot
    // ends as at the final page end.
    EXPECT_TRUE(calls_matching("draw_to").empty());
    // Page 1's own page end has argument 0, yet the device gets kind 4, unlike an abort requested
    // by the device at a page end.
    EXPECT_EQ(calls_matching("end_page"), Strings{"end_page 4"});
    EXPECT_EQ(log.back(), "close_device");
    EXPECT_EQ(console_output(), "\n\n" + kInterruptedBox + "\n" + kAbortedBox);
}

TEST_F(EngineTest, EscapeOnTheScreenStopsWithoutABox) {
    // This replaces the plotter entry written by SetUp with a screen entry, so it has to come
    // before plot(). On a screen one Escape is enough and no question is asked.
    write_file("tb-plot.cfg", "1\n0 -1 0\n");
    keys("\x1b");
    ASSERT_EQ(plot(exact_header() + page(1, "1 4 1 1 2 2\n", 1000, 1000, 1)), 0);
    EXPECT_TRUE(calls_matching("draw_to").empty());
    EXPECT_EQ(calls_matching("end_page"), Strings{"end_page 4"});
    EXPECT_EQ(console_output(), "");
}

}  // namespace
}  // namespace tb::engine::test
