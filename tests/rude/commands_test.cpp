/*
 * Drives whole editing sessions from a script of keys and checks the stored file, the windows
 * shown on the way and the number of times input was read. A test writes a table with set_cfg,
 * passes the keys to run, then looks at cfg, waits_ or output_. The table is stored only when a
 * session ends by END, an empty command line or the end of its keys, so cfg shows no edit after
 * QUIT. run adds to waits_ without emptying it, so a test has to clear it between runs before
 * counting screens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rude_fixture.hpp"

using namespace tb;
using tb::test::row_text;

namespace {

// The first line is the number of entries. An entry holds device type, port, paper and an optional
// file name; type and port are one less than the index typed in the dialogs, so typed 3 and 1 are
// stored as 2 and 0. Screen types have port -1. DEL and MOD count entries from 1.
const std::string kThree = "3\n0 -1 0\n2 0 0 tb-hpgl.cfg\n3 3 103 cc.cfg\n";

// A bordered row of an 80-column window holding TEXT.
std::string inner(const std::string& text) {
    std::string s = text;
    // resize counts bytes, so TEXT has to be ASCII for the 78 bytes to be 78 columns; the two
    // borders make up the 80.
    s.resize(78, ' ');
    return "║" + s + "║";
}

// A table with no room left, its ports running through 0 to 5 again and again. It is spelled
// exactly as the program stores it, so it can be compared unchanged after END.
std::string sixteen() {
    std::string t = "16\n";
    for (int i = 0; i < 16; ++i) t += "2 " + std::to_string(i % 6) + " 0\n";
    return t;
}

class RudeCommands : public test::RudeTest {};

// Paper is stored as the index typed, plus 100 for roll feed: 3 with R becomes 103, while 5 with c
// stays 5. Types that ask for no paper store 0. Starting from one entry, the new one must be the
// second.
TEST_F(RudeCommands, AddAppendsTheFieldsEachDeviceTypeAsksFor) {
    struct Case {
        const char* keys;
        const char* line;  // the entry appended
        int waits;         // the lines and keys read: no question beyond those of the type
    } cases[] = {
        {"ADD\n5\n2\n3\nR\n", "4 1 103", 5},                   // ZETA: port, paper, roll, no file
        {"ADD\n2\n", "1 -1 0", 2},                             // Hercules: nothing more
        {"add\n1\n", "0 -1 0", 2},                             // screen
        {"Add\n3\n6\nY\ntb-hpgl.cfg\n", "2 5 0 tb-hpgl.cfg", 5}, // HP-GL on file, with a file
        {"ADD\n3\n4\nn\n", "2 3 0", 4},                        // HP-GL on com1, no file
        {"ADDITION\n4\n1\n5\nc\nyes\ncc.cfg\n", "3 0 5 cc.cfg", 7},  // CalComp, cut sheet A0
        {"ADD\n4\n3\n1\nr\nno\n", "3 2 101", 6},               // CalComp, roll A4, no file
        {"ADD\n6\n5\ny\nnone\n", "5 4 0 none", 5},             // "none" is an ordinary name
        {"ADD\n 6 \n 2x\n\n", "5 1 0", 4},                     // numbers read as %d reads them
        {"ADD\n7\n6\ny\ntb-doc.cfg\n", "6 5 0 tb-doc.cfg", 5},  // document on file, with a file
    };
    for (const Case& c : cases) {
        set_cfg("1\n0 -1 0\n");
        waits_.clear();
        EXPECT_EQ(run(std::string(c.keys) + "END\n"), 0) << c.keys;
        EXPECT_EQ(cfg(), std::string("2\n0 -1 0\n") + c.line + "\n") << c.keys;
        // The waits: the command, the answers, then END's command line.
        EXPECT_EQ(waits_.size(), static_cast<std::size_t>(c.waits + 1)) << c.keys;
        EXPECT_TRUE(with_title(" TAMBRIX RUDE Error Window ").empty()) << c.keys;
    }
}

TEST_F(RudeCommands, FieldDialogsShowTheirChoicesWithTheAnswerBehindThePrompt) {
    set_cfg("1\n0 -1 0\n");
    run("ADD\n5\n2\n3\nR\nEND\n");
    const auto dialogs = with_title(" TAMBRIX RUDE Device Window ");
    ASSERT_EQ(dialogs.size(), 4u);
    const TextScreen& type = dialogs[0];
    EXPECT_NE(row_text(type, 0).find("═ TAMBRIX RUDE Device Window ═"), std::string::npos);
    EXPECT_EQ(row_text(type, 1), inner("  Enter device type index ---> "));
    EXPECT_EQ(row_text(type, 3), inner("  1 = CGA, MCGA, EGA or VGA"));
    EXPECT_EQ(row_text(type, 4), inner("  2 = Hercules Mono"));
    EXPECT_EQ(row_text(type, 8), inner("  6 = Printer/Plotter"));
    EXPECT_EQ(row_text(type, 9), inner("  7 = Document (PDF, SVG, PNG)"));
    // The border takes column 0 and the prompt's 31 characters take columns 1 to 31, which leaves
    // the cursor on 32.
    EXPECT_EQ(type.cursor_col(), 32);  // behind the prompt, on row 1
    EXPECT_EQ(type.cursor_row(), 1);
    EXPECT_EQ(cell_attr(type.at(5, 1)), 0x3F);
    const TextScreen& port = dialogs[1];
    EXPECT_EQ(row_text(port, 1), inner("  Enter output port index ---> "));
    EXPECT_EQ(row_text(port, 3), inner("  1 = lpt1"));
    EXPECT_EQ(row_text(port, 8), inner("  6 = file"));
    const TextScreen& paper = dialogs[2];
    EXPECT_EQ(row_text(paper, 1), inner("  Enter page size index ---> "));
    EXPECT_EQ(row_text(paper, 3), inner("  1 = A4"));
    EXPECT_EQ(row_text(paper, 7), inner("  5 = A0"));
    EXPECT_EQ(row_text(paper, 8), inner(""));
    EXPECT_EQ(row_text(dialogs[3], 2), inner("  Roll feed or cut sheet (Enter R or C) ---> "));

    set_cfg("1\n0 -1 0\n");
    waits_.clear();
    run("ADD\n3\n1\ny\nx.cfg\nEND\n");
    const auto file = with_title(" TAMBRIX RUDE Device Window ");
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(row_text(file[3], 2), inner("  Configuration file required ? (y = yes, n = no) ---> y"));
    EXPECT_EQ(row_text(file[3], 5), inner("  Enter configuration file name ---> "));
}

// Each script stops at the input that is rejected. "HE" is one letter short of a command word, and
// " HELP" fails on its leading blank. A number with too many digits counts as out of range, not as
// a missing number. The name of 64 characters is one over the limit.
TEST_F(RudeCommands, RejectedInputShowsItsErrorAndChangesNothing) {
    struct Case {
        std::string table;
        std::string keys;
        std::vector<std::string> text;  // the Error Window's text lines
    } cases[] = {
        {kThree, "HE\n", {"  Input error          : input not recognised"}},
        {kThree, " HELP\n", {"  Input error          : input not recognised"}},
        {kThree, "DEL 0\n", {"  Input error          : plotter number out of range"}},
        {kThree, "DEL 4\n", {"  Input error          : plotter number out of range"}},
        {kThree, "mod -1\n", {"  Input error          : plotter number out of range"}},
        {kThree, "DEL 99999999999999999999\n", {"  Input error          : plotter number out of range"}},
        {kThree, "DEL\n", {"  Input error          :  number expected"}},
        {kThree, "DELETE two\n", {"  Input error          :  number expected"}},
        {kThree, "MOD\n", {"  Input error          :  number expected"}},
        {kThree, "ADD\n8\n", {"  Device error         :  invalid device type selected"}},
        {kThree, "ADD\n\n", {"  Device error         :  invalid device type selected"}},
        {kThree, "ADD\n3\n0\n", {"  Device error         :  invalid output port selected"}},
        {kThree, "MOD 1\n3\n9\n", {"  Device error         :  invalid output port selected"}},
        {kThree, "MOD 3\n4\n1\n6\n", {"  Device error         :  invalid page size selected"}},
        {kThree, "ADD\n5\n1\n3\nX\n", {"  Device error         :  invalid page size selected"}},
        {kThree, "MOD 2\n3\n1\ny\nmy file.cfg\n",
         {"  Device error         :  invalid configuration file name",
          "                          (one word of at most 63 characters, no blanks)"}},
        {kThree, "ADD\n6\n1\nY\n" + std::string(64, 'n') + "\n",
         {"  Device error         :  invalid configuration file name",
          "                          (one word of at most 63 characters, no blanks)"}},
        {kThree, "ADD\n3\n1\ny\n\n",
         {"  Device error         :  invalid configuration file name",
          "                          (one word of at most 63 characters, no blanks)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        set_cfg(c.table);
        waits_.clear();
        // After the Error Window's key, the loop goes on: DISplay is shown.
        EXPECT_EQ(run(c.keys + "K" + "DIS\n\nEND\n"), 0);
        const auto errors = with_title(" TAMBRIX RUDE Error Window ");
        ASSERT_EQ(errors.size(), 1u);
        const TextScreen& e = errors[0];
        EXPECT_EQ(row_text(e, 1), inner("  "));
        for (std::size_t i = 0; i < c.text.size(); ++i) EXPECT_EQ(row_text(e, 2 + int(i)), inner(c.text[i]));
        // The rows below move down with the length of the message: one line puts "Command ignored"
        // on row 3 and the key prompt on row 8, two lines put them on 4 and 9.
        const int after = 2 + int(c.text.size());
        EXPECT_EQ(row_text(e, after), inner("  Command ignored"));
        EXPECT_EQ(row_text(e, after + 5), inner("  Press any key to continue ....."));
        EXPECT_EQ(cell_attr(e.at(3, 2)), 0x4F);
        const auto devices = with_title(" TAMBRIX RUDE Device Window ");
        ASSERT_FALSE(devices.empty());
        // The dialogs of ADD and MOD carry the same title as the list, so the list is the last
        // match.
        EXPECT_EQ(row_text(devices.back(), 2), inner("  There are 3 plotters on the system :"));
        EXPECT_EQ(cfg(), c.table);
    }
}

// The Error Window leaves the command window visible below it, so one captured screen shows both.
// Typed text starts in column 4, after the border and the three cells of the prompt: DEL 0 fills
// columns 4 to 8.
TEST_F(RudeCommands, TheRejectedLineIsMarkedInRedWhereItWasTyped) {
    set_cfg(kThree);
    run("DEL 0\n\nEND\n");
    const TextScreen e = with_title(" TAMBRIX RUDE Error Window ").at(0);
    // Command window: inner rows from screen row 12; the first prompt is on inner row 1.
    EXPECT_EQ(row_text(e, 13, 1, 10), " > DEL 0  ");
    EXPECT_EQ(cell_attr(e.at(2, 13)), 0x1F);  // the prompt keeps its colours
    for (int col = 4; col < 9; ++col) EXPECT_EQ(cell_attr(e.at(col, 13)), 0x4F) << col;
    EXPECT_EQ(cell_attr(e.at(9, 13)), 0x1F);
    // The next prompt follows on the next line.
    EXPECT_EQ(row_text(waits_.back(), 14, 1, 4), " >  ");

    // Typed text is shown as typed, also what the kit would take for markup.
    waits_.clear();
    run("a\u00abx\u00bb\tb\n\nQUI\n");
    const TextScreen typed = with_title(" TAMBRIX RUDE Error Window ").at(0);
    EXPECT_EQ(row_text(typed, 13, 1, 16), " > a«x» b       ");
    EXPECT_EQ(cell_attr(typed.at(5, 13)), 0x4F);
    EXPECT_EQ(cell_attr(typed.at(9, 13)), 0x4F);

    // On the last line the Enter scrolls the window: the mark follows the line.
    waits_.clear();
    set_cfg(kThree);
    std::string keys;
    for (int i = 0; i < 10; ++i) keys += "DIS\n\n";  // prompts on inner rows 1 to 10
    // The eleventh prompt stands on screen row 23, the last inner row. Enter scrolls it to row 22
    // before the line is rejected, and the DIS above it to row 21.
    run(keys + "xyz\n\nQUI\n");
    const TextScreen last = with_title(" TAMBRIX RUDE Error Window ").at(0);
    EXPECT_EQ(row_text(last, 22, 1, 8), " > xyz  ");
    for (int col = 4; col < 7; ++col) EXPECT_EQ(cell_attr(last.at(col, 22)), 0x4F) << col;
    EXPECT_EQ(row_text(last, 21, 1, 8), " > DIS  ");
    EXPECT_EQ(cell_attr(last.at(4, 21)), 0x1F);

    // A line wrapping on the last line scrolls twice: marked where it stands.
    waits_.clear();
    set_cfg(kThree);
    // Prompt and 75 letters fill the 78 inner columns, so bcd wraps. The wrap scrolls once and
    // Enter again, leaving the two parts on rows 21 and 22, with d in column 3 the last marked
    // cell.
    const std::string line = std::string(75, 'a') + "bcd";
    run(keys + line + "\n\nQUI\n");
    const TextScreen wrapped = with_title(" TAMBRIX RUDE Error Window ").at(0);
    EXPECT_EQ(row_text(wrapped, 21), "║ > " + std::string(75, 'a') + "║");
    EXPECT_EQ(row_text(wrapped, 22), "║bcd" + std::string(75, ' ') + "║");
    EXPECT_EQ(row_text(wrapped, 20, 1, 8), " > DIS  ");
    EXPECT_EQ(cell_attr(wrapped.at(4, 21)), 0x4F);
    EXPECT_EQ(cell_attr(wrapped.at(3, 22)), 0x4F);
    EXPECT_EQ(cell_attr(wrapped.at(4, 22)), 0x1F);
}

// The refusal has to come before the type question: the empty line in the script is the Error
// Window's key and would otherwise be taken as a device type.
TEST_F(RudeCommands, AddOnAFullTableAsksNothing) {
    set_cfg(sixteen());
    EXPECT_EQ(run("ADD\n\nEND\n"), 0);
    ASSERT_EQ(waits_.size(), 3u);  // the command, the Error Window's key, END
    EXPECT_EQ(row_text(waits_[1], 0).find(" TAMBRIX RUDE Error Window ") != std::string::npos, true);
    EXPECT_EQ(row_text(waits_[1], 2), inner("  Error ADDing plotter :  no space available in configuration table"));
    EXPECT_EQ(cfg(), sixteen());
}

TEST_F(RudeCommands, DeleteMovesTheLaterEntriesUp) {
    set_cfg(kThree);
    EXPECT_EQ(run("DEL 2\nEND\n"), 0);
    EXPECT_EQ(cfg(), "2\n0 -1 0\n3 3 103 cc.cfg\n");
    set_cfg(kThree);
    // Entry 1 goes three times, emptying the table as the others move up; ADD must then work from
    // zero entries.
    EXPECT_EQ(run("delete 1\nDel 1\nDEL 1\nADD\n2\nEND\n"), 0);
    EXPECT_EQ(cfg(), "1\n1 -1 0\n");
    set_cfg(kThree);
    EXPECT_EQ(run("DEL 3\nDEL 3\n\nEND\n"), 0);  // the second is out of range now
    EXPECT_EQ(cfg(), "2\n0 -1 0\n2 0 0 tb-hpgl.cfg\n");
}

// Nothing of the old entry is kept: entry 3 loses its paper and file when it becomes a Hercules,
// and entry 2 takes the new type, port, paper and file.
TEST_F(RudeCommands, ModifyReplacesTheEntryByTheNewType) {
    set_cfg(kThree);
    EXPECT_EQ(run("MOD 3\n2\nmodify 2\n4\n5\n2\nC\ny\nnew.cfg\nEND\n"), 0);
    EXPECT_EQ(cfg(), "3\n0 -1 0\n3 4 2 new.cfg\n1 -1 0\n");
}

// The carriage returns and the extra line would be lost if the table were stored, so equal bytes
// prove that QUIT did not write it.
TEST_F(RudeCommands, QuitLeavesTheFileAsItWas) {
    const std::string hand_made = "3\r\n0 -1 0\r\n2 0 0 tb-hpgl.cfg\r\n3 3 103 cc.cfg\r\nextra line\r\n";
    set_cfg(hand_made);
    EXPECT_EQ(run("DEL 1\nADD\n2\nQUIT\n"), 0);
    EXPECT_EQ(cfg(), hand_made);
    EXPECT_EQ(output_, "\n\nProgram aborted by user - returning to DOS.\n\n");
    EXPECT_EQ(row_text(final_, 0), std::string(80, ' '));  // the screen given back
    EXPECT_EQ(cell_attr(final_.at(0, 0)), 0x07);
}

// Storing writes only the count and the entries, with plain line ends. The empty script works like
// an empty line, since the fixture gives Enter once the keys run out.
TEST_F(RudeCommands, EndAndAnEmptyLineStoreTheTable) {
    const std::string hand_made = "2\r\n2 0 0 tb-hpgl.cfg\r\n0 -1 0\r\nextra line\r\n";
    for (const char* keys : {"END\n", "end of session\n", "\n", ""}) {
        SCOPED_TRACE(keys);
        set_cfg(hand_made);
        EXPECT_EQ(run(keys), 0);
        EXPECT_EQ(cfg(), "2\n2 0 0 tb-hpgl.cfg\n0 -1 0\n");
        EXPECT_EQ(output_, "\n\nNew parameters saved in configuration file - returning to DOS.\n\n");
    }
}

}  // namespace
