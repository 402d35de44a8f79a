// The information windows: help, option review, plotter list, host file
// header and credits, as golden text from the screen.
#include <gtest/gtest.h>

#include "vaze_fixture.hpp"

using namespace tb;
using tb::test::inner;
using tb::test::row_text;

namespace {

// Opens the information windows from the command dialogue and compares their text with golden
// rows. Each test starts with the same plotter table and a two-page plot; window_rows() then runs
// a key script to its end, picks the one recorded screen with the wanted title and strips borders
// and padding. Colours are read afterwards from the same recorded screens, so they must be checked
// before another run clears them. A script has to close the window with a key and then leave the
// dialogue.
const std::string kPlotters = "4\n0 -1 0\n2 5 0 tb-hpgl.cfg\n3 0 103\n6 5 0 tb-doc.cfg\n";

class VazeWindows : public test::VazeTest {
protected:
    void SetUp() override {
        VazeTest::SetUp();
        // Plotter 1 of this table is the screen, which the review shows as long as no ON command
        // was given.
        set_cfg(kPlotters);
        // Sheets of 4200 x 2970 tenths of a millimetre, shown as 420 x 297 mm; two pages, so that
        // PAG 2 names an existing one.
        test::write_file(home_ / "demo.dad", test::dad_plot(2));
    }
    // The inner rows 1.. of the one window titled TITLE after KEYS.
    std::vector<std::string> window_rows(const std::string& keys, std::string_view title, int last_row) {
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. That
        // is why the missing window is caught by a return of no rows below.
        EXPECT_EQ(dialogue(keys), 0);
        const auto shown = with_title(title);
        EXPECT_EQ(shown.size(), 1u) << keys;
        std::vector<std::string> rows;
        if (shown.empty()) return rows;
        // last_row itself is left out: with 24, the row of the bottom border, rows 1 to 23 are
        // taken.
        for (int r = 1; r < last_row; ++r) {
            std::string t = row_text(shown[0], r);
            rows.push_back(t.substr(3, t.size() - 6));  // the borders are 3 bytes each
        }
        while (!rows.empty() && rows.back().find_first_not_of(' ') == std::string::npos) rows.pop_back();
        // In a row of blanks nothing is found, and npos + 1 wraps to 0, so the row becomes an
        // empty string. Leading blanks stay, so the golden text checks the indentation too.
        for (std::string& r : rows) r.erase(r.find_last_not_of(' ') + 1);
        return rows;
    }
};

TEST_F(VazeWindows, HelpWindowListsTheCommands) {
    // The x closes the window and is used up by it; were it passed on, the prompt would read xQUIT
    // instead of QUIT.
    const auto rows = window_rows("?\nxQUIT\n", " TAMBRIX PLOT Help Window ", 24);
    const std::vector<std::string> expected{
        "  Available commands are :",
        "",
        "  FILe filename     This specifies the plotfile",
        "  ON n              Selects the output device (see DISplay)",
        "  WINdow SIZe x y   Sets window size in m.m.",
        "  WINdow nx ny      Sets window number",
        "  PLAce n           Specifies placement, where : n = 1 for top left,",
        "                    2 for centre left,..., 9 for bottom right",
        "  SCAle factor      Sets the scaling factor (values 0.01 -> 100.0)",
        "  AUToscale         Selects autoscaling",
        "  COPies n          Sets number of copies required",
        "  ROTate (ON/OFF)   Switches rotation on/off",
        "  PAGe n            Selects specific page for plotting",
        "  REView            Lists current option selections",
        "  HELp / ?          Lists available commands",
        "  DISplay           Lists plotters currently on the system",
        "  LABel             Displays plotfile header (not B.P.S. files)",
        "  QUIt              Aborts program and returns to DOS",
        "  SIZe              Selects paper size on CalComp and ZETA plotters",
        "  END               Ends command input section and commences",
        "                    plot rendering",
        "",
        "  Press any key to continue .....",
    };
    EXPECT_EQ(rows, expected);
    // Taken before the HELP run below, which clears the recorded screens.
    const auto help = with_title(" TAMBRIX PLOT Help Window ");
    EXPECT_EQ(cell_attr(help[0].at(40, 12)), 0x2F);
    EXPECT_NE(row_text(help[0], 0).find("═ TAMBRIX PLOT Help Window ═"), std::string::npos);
    EXPECT_EQ(row_text(help[0], 24).substr(0, 3), "╚");
    // HELP in full shows the same; the window closes on a key.
    EXPECT_EQ(window_rows("HELP\n\nQUIT\n", " TAMBRIX PLOT Help Window ", 24), expected);
    // The last wait comes after the window was closed, so the banner must be back in the top row.
    EXPECT_NE(row_text(waits_.back(), 0).find(" TAMBRIX PLOT, Version 2.2 "), std::string::npos);
}

// Fixes the wording for options not set, which differs by row: "Not Selected", "Not Set", "None",
// "N/A" or a dash.
TEST_F(VazeWindows, ReviewRightAfterStartUp) {
    const std::vector<std::string> expected{
        "  Current user options are :",
        "",
        "  Plotfile name                    : Not Selected",
        "  Plot Size (in m.m.)              : -",
        "",
        "  Output device                    : CGA, MCGA, EGA or VGA",
        "  Page Size                        : N/A",
        "  Port to which device is attached : N/A",
        "  Device configuration file        : None",
        "",
        "  Window Size (in m.m.)            : Not Set",
        "  Window Number                    : -",
        "  Requested Page                   : -",
        "  Number of Copies                 : None",
        "  Scaling Factor                   : Not Set",
        "  Rotation                         : None",
        "  Placement                        : Not Set",
        "",
        "  Press any key to continue .....",
    };
    EXPECT_EQ(window_rows("REVIEW\nxQUIT\n", " TAMBRIX PLOT Option Review Window ", 24), expected);
    EXPECT_EQ(cell_attr(with_title(" TAMBRIX PLOT Option Review Window ")[0].at(40, 12)), 0x70);
}

TEST_F(VazeWindows, ReviewShowsTheOptionsSet) {
    // The window count comes from the plot size as it is in the file: 420 / 200 and 297 / 100 both
    // round up to 3. Neither SCA 2 nor ROT changes it; at double size it would be 5 by 6.
    const auto rows = window_rows("FIL demo\nON 3\nWIN SIZ 200 100\nPAG 2\nCOP 2\nSCA 2\nROT\nPLA 5\nREV\nxQUIT\n",
                                  " TAMBRIX PLOT Option Review Window ", 24);
    const std::vector<std::string> expected{
        "  Current user options are :",
        "",
        "  Plotfile name                    : demo.dad",
        "  Plot Size (in m.m.)              : 420.000000 x 297.000000",
        "",
        "  Output device                    : CalComp 104x Plotter",
        "  Page Size                        : A2 Roll",
        "  Port to which device is attached : lpt1",
        "  Device configuration file        : None",
        "",
        "  Window Size (in m.m.)            : 200.000000 x 100.000000",
        "  Window Number                    : All of 3 3",
        "  Requested Page                   : 2",
        "  Number of Copies                 : 2",
        "  Scaling Factor                   : 2.000000",
        "  Rotation                         : 90 Degrees",
        "  Placement                        : Centre Centre",
        "",
        "  Press any key to continue .....",
    };
    EXPECT_EQ(rows, expected);
}

// Each case is a session of its own, so its keys act on the defaults and not on the options of the
// case before. COP 1 reads "None", just as when no number of copies was given.
TEST_F(VazeWindows, ReviewVariants) {
    struct Case {
        // Typed ahead of REV; every command needs its own Enter.
        const char* keys;
        // Counted from 1 as on the screen, hence the minus 1 when it indexes the rows.
        int row;  // inner row
        const char* text;
    } cases[] = {
        {"AUT\n", 15, "  Scaling Factor                   : Autoscale"},
        {"COP 1\n", 14, "  Number of Copies                 : None"},
        {"FIL demo\nWIN SIZ 200 100\nWIN 2 3\n", 12, "  Window Number                    : 2 3 of 3 3"},
        {"ON 2\n", 9, "  Device configuration file        : tb-hpgl.cfg"},
        {"ON 2\n", 7, "  Page Size                        : N/A"},
        {"ON 2\n", 8, "  Port to which device is attached : file"},
        {"ON 4\n", 6, "  Output device                    : Document (PDF, SVG, PNG)"},
        {"PLA 9\n", 17, "  Placement                        : Bottom Right"},
        {"PLA 2\n", 17, "  Placement                        : Centre Left"},
    };
    for (const Case& c : cases) {
        const auto rows = window_rows(std::string(c.keys) + "REV\nxQUIT\n", " TAMBRIX PLOT Option Review Window ", 24);
        // Stops the test before the index below could run past the end of a short or missing
        // window.
        ASSERT_GT(rows.size(), static_cast<std::size_t>(c.row - 1)) << c.keys;
        EXPECT_EQ(rows[static_cast<std::size_t>(c.row - 1)], c.text) << c.keys;
    }
}

// The rows follow the order of kPlotters. In its third line, port 0 shows as lpt1 and paper 103 as
// "A2 Roll"; port 5 of the second and fourth shows as "file".
TEST_F(VazeWindows, DeviceWindowListsThePlotters) {
    const auto rows = window_rows("DIS\nxQUIT\n", " TAMBRIX PLOT Device Window ", 24);
    const std::vector<std::string> expected{
        "",
        "  There are 4 plotters on the system :",
        "",
        "  No.            Device Type              Port    Paper size    Config. file",
        "  ---            -----------              ----    ----------    ------------",
        "",
        "   1       CGA, MCGA, EGA or VGA          N/A         N/A           None",
        "   2       Hewlett Packard Plotter        file        N/A       tb-hpgl.cfg",
        "   3       CalComp 104x Plotter           lpt1      A2 Roll         None",
        "   4       Document (PDF, SVG, PNG)       file        N/A       tb-doc.cfg",
        "",
        "  Press any key to continue .....",
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(cell_attr(with_title(" TAMBRIX PLOT Device Window ")[0].at(40, 12)), 0x3F);
}

TEST_F(VazeWindows, HeaderWindowShowsTheLeadingCoLines) {
    // Upper and lower case both count, and the percent sign must come through unchanged. The GLO
    // line ends the header, so the CO line after it is not shown.
    test::write_file(home_ / "job.tbx", "CO  Plan 7% done\ncom Second line\nCOM    \nGLO  0 100 50\nCO  not header\n");
    const auto rows = window_rows("FIL job.tbx\nLAB\nxQUIT\n", " TAMBRIX PLOT Plotfile Header Display Window ", 24);
    const std::vector<std::string> expected{
        "", "", " Plan 7% done", " Second line", "", "", "  Press any key to continue .....",
    };
    // Two blank rows, one row for each of the three header lines and one more blank row come
    // before the closing text. The COM line without text still takes its row, which is the first
    // of the two blanks in the middle.
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(cell_attr(with_title(" TAMBRIX PLOT Plotfile Header Display Window ")[0].at(40, 12)), 0x71);

    // With no header lines the window still opens, and just the three blank rows remain above the
    // closing text.
    test::write_file(home_ / "bare.tbx", "GLO  0 100 50\n");
    EXPECT_EQ(window_rows("FIL bare.tbx\nLAB\nxQUIT\n", " TAMBRIX PLOT Plotfile Header Display Window ", 24),
              (std::vector<std::string>{"", "", "", "  Press any key to continue ....."}));
}

// WHO opens a window although the help text does not list it. Just the closing row and the colour
// are fixed here, so the credits can change without breaking the test.
TEST_F(VazeWindows, CreditsWindowIsShownByWho) {
    const auto rows = window_rows("WHO\nxQUIT\n", " TAMBRIX PLOT Whodunnit Window ", 24);
    ASSERT_FALSE(rows.empty());
    // Blank rows at the end were already dropped, so the last row left is the prompt for a key.
    EXPECT_EQ(rows.back(), "  Press any key to continue .....");
    EXPECT_EQ(cell_attr(with_title(" TAMBRIX PLOT Whodunnit Window ")[0].at(40, 12)), 0x2F);
}

}  // namespace
