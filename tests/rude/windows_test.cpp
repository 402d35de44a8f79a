/*
 * Checks the Help Window and the device list row by row. A script gives one command, an empty line
 * as the key that closes the window, and then END or QUIT; the captured screen is picked out by
 * its title. Screen row 0 is the title border, so expected text row i is compared with screen row
 * i + 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rude_fixture.hpp"

using namespace tb;
using tb::test::row_text;

namespace {

std::string inner(const std::string& text) {
    std::string s = text;
    s.resize(78, ' ');
    return "║" + s + "║";
}

class RudeWindows : public test::RudeTest {};

TEST_F(RudeWindows, HelpOnEveryFormOfTheWord) {
    const std::vector<std::string> help{
        "  Available commands are :",
        "",
        "  HELp / ?          Lists available commands",
        "  ADD               Adds new plotter to the configuration table",
        "  DELete n          Removes plotter specified by index n from the",
        "                    configuration table and renumbers other plotters",
        "                    above it to retain sequential indexing",
        "  MODify n          allows the contents table entry n to be modified",
        "  DISplay           Lists plotters currently on the system",
        "  QUIt              Aborts program and returns to DOS",
        "  END               Ends command input section and stores any changes",
        "                    in the configuration file",
        "",
        "  Press any key to continue .....",
    };
    // The first three letters decide, in either case, so "Hello there" is help too; after ? the
    // rest of the word does not matter.
    for (const char* word : {"HELP", "hel", "Hello there", "?", "?x"}) {
        SCOPED_TRACE(word);
        set_cfg("1\n0 -1 0\n");
        waits_.clear();
        EXPECT_EQ(run(std::string(word) + "\n\nQUI\n"), 0);
        const auto shown = with_title(" TAMBRIX RUDE Help Window ");
        ASSERT_EQ(shown.size(), 1u);
        for (std::size_t i = 0; i < help.size(); ++i) EXPECT_EQ(row_text(shown[0], 1 + int(i)), inner(help[i])) << i;
        EXPECT_EQ(row_text(shown[0], 24, 0, 2), "╚═");
        EXPECT_EQ(cell_attr(shown[0].at(10, 20)), 0x2F);
        EXPECT_TRUE(with_title(" TAMBRIX RUDE Error Window ").empty());
    }
}

// A paper value of 103 is size 3 on a roll, shown as A2 Roll, while 5 is a cut sheet and shown as
// A0 alone. The screen's port of -1 and the paper of the screen and HP-GL entries appear as N/A.
TEST_F(RudeWindows, DeviceListInTheRollAndCutSheetForms) {
    set_cfg("4\n0 -1 0\n2 0 0 tb-hpgl.cfg\n3 3 103 cc.cfg\n4 5 5\n");
    EXPECT_EQ(run("display\n\nEND\n"), 0);
    const auto shown = with_title(" TAMBRIX RUDE Device Window ");
    ASSERT_EQ(shown.size(), 1u);
    const std::vector<std::string> rows{
        "",
        "  There are 4 plotters on the system :",
        "",
        "  No.            Device Type              Port    Paper size    Config. file",
        "  ---            -----------              ----    ----------    ------------",
        "",
        "   1       CGA, MCGA, EGA or VGA          N/A         N/A           None",
        "   2       Hewlett Packard Plotter        lpt1        N/A       tb-hpgl.cfg",
        "   3       CalComp 104x Plotter           com1      A2 Roll     cc.cfg",
        "   4       Bruning ZETA Plotter           file        A0            None",
        "",
        "  Press any key to continue .....",
        "",
    };
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(row_text(shown[0], 1 + int(i)), inner(rows[i])) << i;
    EXPECT_EQ(cell_attr(shown[0].at(10, 20)), 0x3F);
}

// Sixteen entries need one row more than the window has. Scrolling by one moves the heading from
// row 2 to row 1 and puts entry 16 on row 21 and the key prompt on row 23, the last inner row.
TEST_F(RudeWindows, DeviceListOfSixteenScrollsOnlyItsFirstBlankLine) {
    std::string text = "16\n";
    for (int i = 0; i < 16; ++i) text += "2 " + std::to_string(i % 6) + " 0\n";
    set_cfg(text);
    run("DIS\n\nEND\n");
    const TextScreen s = with_title(" TAMBRIX RUDE Device Window ").at(0);
    EXPECT_EQ(row_text(s, 1), inner("  There are 16 plotters on the system :"));
    EXPECT_EQ(row_text(s, 21), inner("  16       Hewlett Packard Plotter        com1        N/A           None"));
    EXPECT_EQ(row_text(s, 23), inner("  Press any key to continue ....."));
}

TEST_F(RudeWindows, DeviceListShowsFileNamesAsTheyStand) {
    // 0xAE and 0xAF are the kit's markup brackets; a name holding them is still shown whole.
    set_cfg("1\n2 0 0 a\xAE" "b\xAF" "c.cfg\n");
    run("DIS\n\nQUI\n");
    const TextScreen s = with_title(" TAMBRIX RUDE Device Window ").at(0);
    // Written out in full, because the two bracket signs are two bytes each in UTF-8 and inner
    // would pad the row two columns short.
    EXPECT_EQ(row_text(s, 7), "║   1       Hewlett Packard Plotter        lpt1        N/A       a«b»c.cfg     ║");
}

}  // namespace
