#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_fixture.hpp"

using namespace tb;
using Rows = std::vector<std::string>;

TEST(WindowKit, InitClearsToBlackAndBordersHaveThreeStyles) {
    test::KitFixture f;
    EXPECT_EQ(f.screen().at(40, 12), make_cell(' ', 0));
    f.open(0, 5, 0, 2, 0x1F, 1);
    f.open(6, 11, 0, 2, 0x1F, 2);
    f.open(12, 17, 0, 2, 0x1F, '*');
    f.open(18, 23, 0, 2, 0x1F, 0);
    EXPECT_EQ(f.rows(0, 0, 25, 4), (Rows{"┌────┐╔════╗******       ",
                                         "│    │║    ║*    *       ",
                                         "└────┘╚════╝******       ",
                                         "                         "}));
    Window* w = nullptr;
    ASSERT_EQ(f.kit().wopen(&w, 30, 39, 5, 8, 0, 0x1F, 0, -1, 2, 0x4E), 0);
    EXPECT_EQ(f.screen().at(30, 5), make_cell(0xC9, 0x4E));  // border attribute
    EXPECT_EQ(f.screen().at(31, 6), make_cell(' ', 0x1F));   // text attribute inside
    EXPECT_EQ(f.screen().at(29, 6), make_cell(' ', 0x00));   // blank outside
    EXPECT_EQ(f.kit().shadow().golden(), f.screen().golden());
}

TEST(WindowKit, ClosingRestoresWhatLayBeneath) {
    test::KitFixture f;
    Window* a = f.open(0, 19, 0, 5, 0x1F, 2);
    f.kit().wputs(a, "first window text that wraps over lines");
    const TextScreen before = f.screen();
    Window* b = f.open(5, 14, 2, 4, 0x4F, 1);
    f.kit().wputs(b, "upper");
    EXPECT_EQ(f.rows(5, 2, 10, 3), (Rows{"┌────────┐", "│upper   │", "└────────┘"}));
    EXPECT_EQ(f.kit().wclose(b), 1);
    EXPECT_TRUE(f.screen().same_cells(before));

    // Closing the lower window first: the upper one stays whole, the rest of
    // the lower one becomes blank screen.
    b = f.open(5, 14, 2, 4, 0x4F, 1);
    f.kit().wputs(b, "upper");
    const Rows upper = f.rows(5, 2, 10, 3);
    EXPECT_EQ(f.kit().wclose(a), 1);
    EXPECT_EQ(f.rows(5, 2, 10, 3), upper);
    EXPECT_EQ(f.rows(0, 0, 20, 2), (Rows{std::string(20, ' '), std::string(20, ' ')}));
    EXPECT_EQ(f.screen().at(4, 3), WindowKit::kBlankCell);
    // Writing to a window under another keeps the covered part covered.
    Window* c = f.open(0, 19, 10, 12, 0x1F, 0);
    Window* d = f.open(5, 9, 10, 12, 0x2F, 0);
    f.kit().wputs(c, "abcdefghijklmnopqrst");
    EXPECT_EQ(f.rows(0, 10, 20, 1), (Rows{"abcde     klmnopqrst"}));
    f.kit().wclose(d);
    EXPECT_EQ(f.rows(0, 10, 20, 1), (Rows{"abcdefghijklmnopqrst"}));
    EXPECT_EQ(f.kit().shadow().golden(), f.screen().golden());
}

TEST(WindowKit, ExactWidthLineThenNewlineAdvancesOnce) {
    test::KitFixture f;
    Window* w = f.open(0, 9, 0, 5, 0x07, 2);  // 8 x 4 inside
    f.kit().wputs(w, "12345678\nabc\n1234567\nX");
    EXPECT_EQ(f.rows(1, 1, 8, 4), (Rows{"12345678", "abc     ", "1234567 ", "X       "}));
    f.kit().wputs(w, "\b\r");  // control codes show nothing and do not move
    int col = -1, row = -1;
    f.kit().wgetpos(w, &col, &row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 3);
    // Filling the last row scrolls once; the newline after it adds nothing.
    f.kit().wputs(w, "YYYYYYY\nZ");
    EXPECT_EQ(f.rows(1, 1, 8, 4), (Rows{"abc     ", "1234567 ", "XYYYYYYY", "Z       "}));
    // Tabs stop at multiples of 8 of the inner columns.
    Window* t = f.open(20, 39, 0, 2, 0x07, 1);
    f.kit().wputs(t, "a\tb\tc");
    EXPECT_EQ(f.rows(21, 1, 18, 1), (Rows{"a       b       c "}));
}

TEST(WindowKit, ScrollingLosesTheTopLineAndTheRingBringsItBack) {
    test::KitFixture f;
    Window* w = f.open(0, 5, 0, 4, 0x07, 1);  // 4 x 3 inside, ring of 4 lines
    f.kit().wputs(w, "a\nb\nc\nd");
    EXPECT_EQ(f.rows(1, 1, 4, 3), (Rows{"b   ", "c   ", "d   "}));
    f.kit().wscroll(w, 1);
    EXPECT_EQ(f.rows(1, 1, 4, 3), (Rows{"a   ", "b   ", "c   "}));
    f.kit().wscroll(w, 1);  // nothing more held: a blank line enters at the top
    EXPECT_EQ(f.rows(1, 1, 4, 3), (Rows{"    ", "a   ", "b   "}));
    f.kit().wscroll(w, -2);
    EXPECT_EQ(f.rows(1, 1, 4, 3), (Rows{"b   ", "    ", "    "}));
    EXPECT_EQ(f.rows(0, 0, 6, 5), (Rows{"┌────┐", "│b   │", "│    │", "│    │", "└────┘"}));

    // Scrolling down by more than the window holds blanks it.
    Window* v = f.open(0, 79, 11, 21, 0x1F, 2);  // 9 inner lines
    f.kit().wputs(v, "one\ntwo\nthree");
    f.kit().wscroll(v, 10);
    EXPECT_EQ(f.rows(1, 12, 78, 9), Rows(9, std::string(78, ' ')));
}

TEST(WindowKit, PageModeWrapsToTheTopAndNewlinesBlankTheLineEnd) {
    test::KitFixture f;
    Window* w = f.open(0, 5, 0, 3, 0x07, 0, -1);  // 6 x 4, page mode
    f.kit().wputs(w, "aaaaaa\nbbbbbb\ncc\ndd\nX");
    EXPECT_EQ(f.rows(0, 0, 6, 4), (Rows{"Xaaaaa", "bbbbbb", "cc    ", "dd    "}));
    f.kit().wputs(w, "\n");  // blanks the rest of the first line
    EXPECT_EQ(f.rows(0, 0, 6, 2), (Rows{"X     ", "bbbbbb"}));
}

TEST(WindowKit, AttributesOfWrittenText) {
    test::KitFixture f;
    Window* w = f.open(0, 19, 0, 3, 0x1F, 2);
    f.kit().wputs_attr(w, 0x4F, "red");
    f.kit().wputs(w, "n");
    f.kit().wputs(w, std::string("\x0e\x04\x2e") + "g");
    EXPECT_EQ(f.screen().at(1, 1), make_cell('r', 0x4F));
    EXPECT_EQ(f.screen().at(4, 1), make_cell('n', 0x1F));  // current attribute restored
    EXPECT_EQ(f.screen().at(5, 1), make_cell('g', 0x2E));  // set by 14, 4, attribute
    // A markup is not shown; an opener alone is a character.
    f.kit().wputs(w, "\n<\xae" "blink\xaf>\xae");
    EXPECT_EQ(f.rows(1, 2, 4, 1), (Rows{"<>« "}));
}

TEST(WindowKit, PlainTextShowsMarkupCharactersAsTheyStand) {
    test::KitFixture f;
    Window* w = f.open(0, 19, 0, 3, 0x1F, 2);
    f.kit().wputs_plain(w, 0x4F, "<\xae" "b\xaf>");
    f.kit().wputs(w, "n");
    f.kit().wputs_plain(w, 0, "\xae\xaf\n\tt");
    EXPECT_EQ(f.rows(1, 1, 8, 1), (Rows{"<«b»>n«»"}));
    for (int col = 1; col <= 5; ++col) EXPECT_EQ(cell_attr(f.screen().at(col, 1)), 0x4F) << col;
    EXPECT_EQ(f.screen().at(6, 1), make_cell('n', 0x1F));  // current attribute restored
    EXPECT_EQ(f.screen().at(7, 1), make_cell(0xAE, 0x1F));  // 0: the current attribute
    EXPECT_EQ(f.screen().at(9, 2), make_cell('t', 0x1F));   // newline and tab still act
}

TEST(WindowKit, PrintfWritesAndMovesTheCursor) {
    test::KitFixture f;
    Window* w = f.open(10, 39, 5, 9, 0x1F, 2);
    EXPECT_EQ(f.kit().wprintf(w, "%s %5d|%-3d|", "Pens", 42, 7), 15);
    EXPECT_EQ(f.rows(11, 6, 15, 1), (Rows{"Pens    42|7  |"}));
    EXPECT_EQ(f.screen().cursor_col(), 11 + 15);
    EXPECT_EQ(f.screen().cursor_row(), 6);
    f.kit().wsetpos(w, 3, 2);
    EXPECT_EQ(f.screen().cursor_col(), 14);
    EXPECT_EQ(f.screen().cursor_row(), 8);
    // Out of range: 0; negative: kept.
    struct { int col, row, want_col, want_row; } cases[] = {
        {-1, 1, 3, 1}, {29, -1, 0, 1}, {28, 3, 28, 0}, {5, 2, 5, 2},
    };
    for (auto c : cases) {
        f.kit().wsetpos(w, c.col, c.row);
        int col = -1, row = -1;
        f.kit().wgetpos(nullptr, &col, &row);  // null: the top window
        EXPECT_EQ(col, c.want_col);
        EXPECT_EQ(row, c.want_row);
    }
    // A cursor placed just past the last column: the text starts on the next line.
    f.kit().wsetpos(w, 28, 0);
    f.kit().wputs(w, "xy");
    EXPECT_EQ(f.rows(11, 7, 3, 1), (Rows{"xy "}));
    EXPECT_EQ(f.screen().at(39, 6), make_cell(0xBA, 0x1F));  // the border is intact
}

TEST(WindowKit, TitlesReplaceEachOtherCleanly) {
    test::KitFixture f;
    Window* w = f.open(0, 19, 0, 2, 0x1F, 2);
    f.kit().wtitle(w, " Long Title ", 0, 1);
    EXPECT_EQ(f.rows(0, 0, 20, 1), (Rows{"╔═══ Long Title ═══╗"}));
    f.kit().wtitle(w, " Hi ", 0, 1);
    EXPECT_EQ(f.rows(0, 0, 20, 1), (Rows{"╔═══════ Hi ═══════╗"}));
    f.kit().wtitle(w, "left", 1, 0);
    f.kit().wtitle(w, "right", -1, 1);
    EXPECT_EQ(f.rows(0, 0, 20, 3), (Rows{"╔═════════════right╗", "║                  ║", "╚left══════════════╝"}));
    f.kit().wtitle(w, "a title much longer than the window", 0, 1);
    EXPECT_EQ(f.rows(0, 0, 20, 1), (Rows{"╔a title much longe╗"}));
}

TEST(WindowKit, OpenRefusesTheFiftyFirstWindowAndBadRectangles) {
    test::KitFixture f;
    struct { int left, right, top, bottom, border; } bad[] = {
        {0, 80, 0, 5, 2}, {0, 10, 0, 25, 2}, {-1, 10, 0, 5, 0}, {0, 10, -1, 5, 0},
        {10, 11, 0, 5, 2}, {0, 10, 3, 4, 1}, {10, 9, 0, 5, 0},
    };
    const std::string picture = f.screen().golden();
    for (auto b : bad) {
        Window* w = reinterpret_cast<Window*>(&f);  // must be set to null
        EXPECT_EQ(f.kit().wopen(&w, b.left, b.right, b.top, b.bottom, 0, 0x1F, 0, -1, b.border, 0), 2);
        EXPECT_EQ(w, nullptr);
    }
    Window* tiny = nullptr;
    EXPECT_EQ(f.kit().wopen(&tiny, 79, 79, 24, 24, 0, 0x70, 0, -1, 0, 0), 0);  // 1 x 1 without border
    EXPECT_EQ(f.kit().wclose(tiny), 1);
    EXPECT_EQ(f.kit().wclose(tiny), 0);  // not open any more
    EXPECT_EQ(f.screen().golden(), picture);

    for (int i = 0; i < WindowKit::kMaxWindows; ++i) f.open(i, i + 10, 0, 3, 0x10 + i % 7, 1);
    const std::string full = f.screen().golden();
    Window* w = reinterpret_cast<Window*>(&f);
    EXPECT_EQ(f.kit().wopen(&w, 0, 10, 10, 13, 0, 0x1F, 0, -1, 1, 0), 1);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(f.kit().depth(), WindowKit::kMaxWindows);
    EXPECT_EQ(f.screen().golden(), full);
    EXPECT_STREQ(WindowKit::wopen_error_text(1), "wopen - Too many windows\n");
    EXPECT_STREQ(WindowKit::wopen_error_text(9), "wopen - Unknown return code\n");
}

TEST(WindowKit, EndClearsToAttributeSeven) {
    test::KitFixture f;
    f.open(0, 79, 0, 24, 0x1F, 2);
    f.kit().wend();
    EXPECT_EQ(f.screen().at(0, 0), TextScreen::kClearCell);
    EXPECT_EQ(f.screen().at(79, 24), TextScreen::kClearCell);
    EXPECT_EQ(f.screen().cursor_col(), 0);
    EXPECT_EQ(f.screen().cursor_row(), 0);
    EXPECT_EQ(f.kit().depth(), 1);  // open windows are not freed
}
