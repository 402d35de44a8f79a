// The command language: every command with its limits, what an error does to
// the options (seen in the spool header the hand-over writes), the Error
// Window and the marking of a rejected line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "frontend/vaze_texts.hpp"
#include "vaze_fixture.hpp"

using namespace tb;
using tb::test::header;
using tb::test::inner;
using tb::test::row_text;

namespace {

// Plotter 1 a screen, 2 an HP-GL plotter on file, 3 a CalComp on lpt1 with
// A2 roll paper, 4 a ZETA on com1 with A4 cut sheets, 5 a document on file.
const std::string kPlotters = "5\n0 -1 0\n2 5 0 tb-hpgl.cfg\n3 0 103 cc.cfg\n4 3 1\n6 5 0 tb-doc.cfg\n";

// The Error Window row that names the error of CODE.
std::string shown(int code) {
    using namespace frontend;
    // Codes map to the first text row of their window, indented by two spaces as drawn. Where a
    // message runs over two rows, as for kNeedsPlotfile, the second row has to be checked
    // separately.
    static const std::map<int, std::string> kRows = {
        {kNotRecognised, "  Input error     : input not recognised"},
        {kFileNotFound, "  Plotfile error  : file not found"},
        {kNotPlotfile, "  Plotfile error  : file not in correct format for plotfile"},
        {kPlotterOutOfRange, "  Device error    : plotter number out of range"},
        {kPortOutOfRange, "  Device error    : comms. port index out of range"},
        {kPaperOutOfRange, "  Device error    : paper size index out of range"},
        {kScaleOutOfRange, "  Scaling error   : factor out of range 0.01 -> 100.0"},
        {kBadCopies, "  Copies error    : how many copies do you want ?"},
        {kNeedsPlotfile, "  Input error     : plotfile must be specified before"},
        {kPageNotFound, "  Input error     : requested page not found"},
        {kNumberExpected, "  Input error     : number expected"},
        {kFilenameExpected, "  Plotfile error  : filename expected"},
        {kWindowSizeOutOfRange, "  Window error    : window size(s) out of range"},
        {kWindowNumberOutOfRange, "  Window error    : window number out of range"},
        {kPlacementOutOfRange, "  Placement error : placement index out of range"},
        {kNoHeader, "  Label error     : B.P.S. plotfiles do not have a header"},
        {kSizeNotAvailable, "  Size error      : Command not available with this device"},
        {kSizeWindowFailed, "  Size error      : Command buggered"},
        {kNameTooLongError, "  Plotfile error  : file name too long (at most 63 characters)"},
    };
    // at() throws for a code that has no row here, so a new code used in a test fails loudly
    // instead of being compared with an empty text.
    return inner(kRows.at(code));
}

// Types command lines into the dialogue with demo.dad at hand. What a command did is read back in
// two ways: from the 23 values of the spool header written at END, and from the screens recorded
// while the dialogue waited for a key.
class VazeCommands : public test::VazeTest {
protected:
    // Tests rely on the 420 x 297 mm sheet and the two pages of demo.dad: window limits and page
    // numbers in the expectations follow from them.
    void SetUp() override {
        VazeTest::SetUp();
        set_cfg(kPlotters);
        test::write_file(home_ / "demo.dad", test::dad_plot(2));  // 420 x 297 mm, pages 1 and 2
    }
    // Selects demo.dad, runs KEYS (each rejected command followed by "x",
    // the key that closes its Error Window) and END; the header written.
    std::vector<int32_t> plot(const std::string& keys) {
        // EXPECT, not ASSERT, because the fatal gtest macros return without a value and do not
        // compile in a function that returns one. KEYS must end with a line end or a window key,
        // or END would be glued to the last command.
        EXPECT_EQ(dialogue("FIL demo\n" + keys + "END\n"), 0) << keys;
        EXPECT_TRUE(exec_) << keys;
        return header_of(home_ / "demo.dad");
    }
    // Keeps the order and the repeats of CODES, so comparing it with errors() checks the sequence
    // of the windows as well as their texts.
    std::vector<std::string> shown_codes(std::initializer_list<int> codes) {
        std::vector<std::string> out;
        for (int c : codes) out.push_back(shown(c));
        return out;
    }
};

// Plotter 1 with default options, VALUES set on top.
std::vector<int32_t> with(const std::vector<std::pair<int, int32_t>>& values) {
    // Values 0 to 3 are the plotter number and the three numbers of its configuration line: "0 -1
    // 0" for plotter 1 gives the -1 in value 2. Value 5 is the scale in hundredths, -100 while
    // none is set and 0 after AUTO.
    std::vector<int32_t> v = header({{0, 1}, {2, -1}, {5, -100}, {7, -1}});
    // Set after the defaults, so a case that selects another plotter replaces the values of
    // plotter 1.
    for (auto [i, x] : values) v[static_cast<std::size_t>(i)] = x;
    return v;
}

// A value out of range puts the option back to its default, while a missing number mostly keeps
// the earlier one: SCA 2 then SCA 0.001 ends at -100, but SCA 2 then SCA ends at 200. PAG differs,
// as PAG x drops the page chosen before. A bad window number drops the window but keeps the window
// size; a bad window size drops both.
TEST_F(VazeCommands, OptionsTheirLimitsAndWhatAnErrorLeaves) {
    using namespace frontend;
    // The "x" after a rejected line is the key that closes its Error Window. Left out, the window
    // would swallow the first letter of the next command; one too many would be typed into the
    // next prompt.
    struct Case {
        const char* keys;
        std::vector<int> errors;
        // Differences from the defaults in with(). Scale is stored in hundredths and window sizes
        // in tenths of a millimetre, both cut: 0.556 gives 55 and 200.09 gives 2000. Part windows
        // count: 200 x 100 on the 420 x 297 sheet makes 3 columns and 3 rows, so WIN 3 3 is taken
        // and WIN 4 1 refused.
        std::vector<std::pair<int, int32_t>> values;
    } cases[] = {
        {"SCA 0.01\n", {}, {{5, 1}}},
        {"SCALE 100\n", {}, {{5, 10000}}},
        {"sca 0.5\n", {}, {{5, 50}}},
        {"SCA 0.556\n", {}, {{5, 55}}},  // cut, not rounded
        {"SCA 99.999\n", {}, {{5, 9999}}},
        {"SCA 100.5\nx", {kScaleOutOfRange}, {}},
        {"SCA 2\nSCA 0.001\nx", {kScaleOutOfRange}, {}},
        {"SCA 2\nSCA\nx", {kNumberExpected}, {{5, 200}}},
        {"SCA 2\nAUTO\n", {}, {{5, 0}}},
        {"COP -1\nx", {kBadCopies}, {}},
        {"COP 5\nCOP 0\n", {}, {}},
        {"COP 5\n", {}, {{4, 5}}},
        {"COP 5\nCOP\nx", {kNumberExpected}, {{4, 5}}},
        {"ROT\n", {}, {{6, 1}}},
        {"ROT on\n", {}, {{6, 1}}},
        {"ROT\nROT OFF\n", {}, {}},
        {"ROT\nROT OF\nx", {kNotRecognised}, {}},
        {"PLA 9\n", {}, {{7, 9}}},
        {"PLA 1\nPLA 10\nx", {kPlacementOutOfRange}, {}},
        {"PLA 3\nPLA\nx", {kNumberExpected}, {{7, 3}}},
        {"ON 2\n", {}, {{0, 2}, {1, 2}, {2, 5}}},
        {"ON 3\n", {}, {{0, 3}, {1, 3}, {2, 0}, {3, 103}}},
        {"ON 2\nON 0\nx", {kPlotterOutOfRange}, {}},
        {"ON 17\nx", {kPlotterOutOfRange}, {}},
        {"ON\nx", {kNumberExpected}, {}},
        {"PAG 2\n", {}, {{12, 1}, {13, 2}}},
        {"PAG 2\nPAG 3\nx", {kPageNotFound}, {}},
        {"PAG 2\nPAG x\nx", {kNumberExpected}, {}},
        {"WIN SIZ 200 100\n", {}, {{8, 2000}, {9, 1000}}},
        {"WIN SIZE 297.5 30\n", {}, {{8, 2975}, {9, 300}}},
        {"WIN SIZ 200.09 100.99\n", {}, {{8, 2000}, {9, 1009}}},
        {"WIN SIZ 200 100\nWIN 3 3\n", {}, {{8, 2000}, {9, 1000}, {10, 3}, {11, 3}}},
        {"WIN SIZ 200 100\nWIN 2 3\nWIN 4 1\nx", {kWindowNumberOutOfRange}, {{8, 2000}, {9, 1000}}},
        {"WIN SIZ 420 297\nWIN 1 1\n", {}, {{8, 4200}, {9, 2970}, {10, 1}, {11, 1}}},
        {"WIN SIZ 420 297\nWIN 2 1\nx", {kWindowNumberOutOfRange}, {{8, 4200}, {9, 2970}}},
        {"WIN 2 1\nx", {kWindowNumberOutOfRange}, {}},
        {"WIN SIZ 200 100\nWIN 2 2\nWIN SIZ 29 100\nx", {kWindowSizeOutOfRange}, {}},
        {"WIN SIZ 421 100\nx", {kWindowSizeOutOfRange}, {}},
        {"WIN SIZ 200 100\nWIN SIZ 300\nx", {kNumberExpected}, {{8, 2000}, {9, 1000}}},
        {"WIN SIZ 200 100\nWIN 2\nx", {kNumberExpected}, {{8, 2000}, {9, 1000}}},
        {"WIN\nx", {kNotRecognised}, {}},
        {"WIN ALL\nx", {kNotRecognised}, {}},
        {"HE\nx", {kNotRecognised}, {}},
        {"bogus\nx", {kNotRecognised}, {}},
        {" SCA 2\nx", {kNotRecognised}, {}},
        {"SIZ\nx", {kSizeNotAvailable}, {}},
        {"ON 2\nSIZ\nx", {kSizeNotAvailable}, {{0, 2}, {1, 2}, {2, 5}}},
        {"ON 5\nSIZ\nx", {kSizeNotAvailable}, {{0, 5}, {1, 6}, {2, 5}}},
        {"LAB\nx", {kNoHeader}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        for (int e : c.errors) expected.push_back(shown(e));
        // The dialogue has to run before errors() is asked, since that reports the windows of the
        // run just made.
        const std::vector<int32_t> h = plot(c.keys);
        EXPECT_EQ(errors(), expected) << c.keys;
        EXPECT_EQ(h, with(c.values)) << c.keys;
    }
}

// Ends with QUIT, not END: without a plot file there is no header to look at, so the windows are
// the whole evidence.
TEST_F(VazeCommands, CommandsThatNeedAPlotfile) {
    EXPECT_EQ(dialogue("PAG 2\nxWIN SIZ 200 100\nxWIN 1 1\nxLAB\nxQUIT\n"), 0);
    EXPECT_EQ(errors(), shown_codes({frontend::kNeedsPlotfile, frontend::kNeedsPlotfile,
                                     frontend::kNeedsPlotfile, frontend::kNeedsPlotfile}));
    const auto windows = with_title(" TAMBRIX PLOT Error Window ");
    ASSERT_FALSE(windows.empty());
    // The message continues on the second text row, which shown() does not cover.
    EXPECT_EQ(row_text(windows[0], 3), inner("                    using this command"));
}

TEST_F(VazeCommands, ErrorWindowAndTheRejectedLineInRed) {
    EXPECT_EQ(dialogue("bogus\nxQUIT\n"), 0);
    const auto windows = with_title(" TAMBRIX PLOT Error Window ");
    ASSERT_EQ(windows.size(), 1u);
    const TextScreen& s = windows[0];
    EXPECT_NE(row_text(s, 0).find("═ TAMBRIX PLOT Error Window ═"), std::string::npos);
    EXPECT_EQ(row_text(s, 1), inner("  "));
    EXPECT_EQ(row_text(s, 2), inner("  Input error     : input not recognised"));
    EXPECT_EQ(row_text(s, 3), inner("  Command ignored"));
    EXPECT_EQ(row_text(s, 8), inner("  Press any key to continue ....."));
    // Text attributes hold the background in the high four bits and the foreground in the low
    // four: 0x4F is bright white on red, 0x1F bright white on blue.
    EXPECT_EQ(cell_attr(s.at(1, 2)), 0x4F);
    // The command window: the line again in bright white on red.
    EXPECT_EQ(row_text(s, 13), inner(" > bogus"));
    EXPECT_EQ(cell_attr(s.at(3, 13)), 0x1F);
    // Columns 4 to 8 hold the five letters of "bogus", after the frame and the prompt " > ". The
    // cells on both sides, 3 and 9, must stay blue, so the marking covers the typed text and no
    // more.
    for (int c = 4; c < 9; ++c) EXPECT_EQ(cell_attr(s.at(c, 13)), 0x4F) << c;
    EXPECT_EQ(cell_attr(s.at(9, 13)), 0x1F);
    // Closed again, the banner is back and the next prompt follows.
    EXPECT_NE(row_text(waits_.back(), 0).find(" TAMBRIX PLOT, Version 2.2 "), std::string::npos);
    EXPECT_EQ(row_text(waits_.back(), 14), inner(" > "));
}

// The first prompt stands on screen row 13, so ten accepted commands put the eleventh on row 23,
// the last inner row. Entering it scrolls the window by one, and the marking has to follow the
// line to row 22 instead of using the row it was typed on.
TEST_F(VazeCommands, LineRejectedOnTheLastRowIsMarkedWhereItStandsAfterScrolling) {
    std::string keys;
    for (int i = 0; i < 10; ++i) keys += "AUT\n";  // prompts on the inner rows 1 to 10
    EXPECT_EQ(dialogue(keys + "bogus\nxQUIT\n"), 0);
    const auto windows = with_title(" TAMBRIX PLOT Error Window ");
    ASSERT_EQ(windows.size(), 1u);
    const TextScreen& s = windows[0];
    // Entered on the last row (screen row 23), it moved up one row.
    EXPECT_EQ(row_text(s, 22), inner(" > bogus"));
    for (int c = 4; c < 9; ++c) EXPECT_EQ(cell_attr(s.at(c, 22)), 0x4F) << c;
    EXPECT_EQ(row_text(s, 21), inner(" > AUT"));
    // The line above keeps its colour, which catches a marking that is one row off.
    EXPECT_EQ(cell_attr(s.at(4, 21)), 0x1F);
}

TEST_F(VazeCommands, FileSelectsResetsAndRefuses) {
    using namespace frontend;
    test::write_file(home_ / "upper.DAD", test::dad_plot());                    // read as a host file
    // The 96 header bytes (4 + 4 * 23) and 12 more, which ends the file before a plot size can be
    // read.
    test::write_file(home_ / "nosize.dad", test::dad_plot().substr(0, 4 + 4 * 23 + 12));
    // 60 characters fit the limit of 63, but ".dad" makes 64. The file exists, so the refusal can
    // come from the length alone and not from a failed search.
    const std::string long_name(60, 'n');
    test::write_file(home_ / (long_name + ".dad"), test::dad_plot());
    // A FIFO or a device is refused at once, not waited on.
    ASSERT_EQ(::mkfifo((home_ / "pipe.tbx").c_str(), 0600), 0);
    // Reading /dev/zero never meets an end of file, so opening it as a plot file would hang the
    // test or fill memory.
    test::fs::create_symlink("/dev/zero", home_ / "device.dad");
    // Seven refusals in one session, then a good file: a refused FILe must not end the dialogue or
    // spoil the next selection.
    EXPECT_EQ(dialogue("FIL\nxFIL nothere\nxFIL upper.DAD\nxFIL nosize.dad\nx"
                       "FIL " + long_name + "\nxFIL pipe.tbx\nxFIL device\nxFIL demo\nEND\n"),
              0);
    EXPECT_EQ(errors(), shown_codes({kFilenameExpected, kFileNotFound, kNotPlotfile, kNotPlotfile,
                                     kNameTooLongError, kFileNotFound, kFileNotFound}));
    ASSERT_TRUE(exec_);
    EXPECT_EQ(exec_->back(), "demo.dad");

    // A failed FILe leaves no plot file selected, and so does one without a
    // name (after the warning that the file is dropped).
    for (const char* keys : {"FIL demo\nFIL nothere\nxEND\n", "FIL demo\nPAG 2\nFIL\nxxEND\n"}) {
        // The second key string has "xx" because two windows follow each other: the Warning Window
        // about the dropped file, then the Error Window for the missing name.
        EXPECT_EQ(dialogue(keys), 0) << keys;
        EXPECT_FALSE(exec_) << keys;
        EXPECT_EQ(output_, "\n\nNo plotfile specified - returning to DOS.\n\n") << keys;
    }
    // Counts the windows of the last dialogue, the one with PAG 2 and the bare FIL.
    EXPECT_EQ(with_title(" TAMBRIX PLOT Warning Window ").size(), 1u);
}

// Nothing is drawn when standard output is not a terminal (as here): each
// Error Window's text also goes to the diagnostic lines.
TEST_F(VazeCommands, ErrorTextsAreDiagnosticsWhenNothingIsDrawn) {
    // The expected lines join the text rows of a window into one, without the padding that lines
    // them up on the screen.
    EXPECT_EQ(dialogue("bogus\nxPAG 2\nxQUIT\n"), 0);
    EXPECT_EQ(diagnostics_,
              (std::vector<std::string>{
                  "\"bogus\": Input error     : input not recognised - command ignored\n",
                  "\"PAG 2\": Input error     : plotfile must be specified before using this command - "
                  "command ignored\n"}));
}

TEST_F(VazeCommands, DadFileWithoutSpoolHeaderGetsOneInFrontOfItsRecords) {
    // Cuts off the whole header record, 4 + 4 * 23 = 96 bytes, so the file begins with its first
    // page record.
    const std::string bare = test::dad_plot(2).substr(4 + 4 * 23);
    test::write_file(home_ / "bare.dad", bare);
    EXPECT_EQ(dialogue("FIL bare\nCOP 2\nEND\n"), 0);
    EXPECT_TRUE(errors().empty());
    ASSERT_TRUE(exec_);
    EXPECT_EQ(exec_->back(), "bare.dad");
    const std::string after = test::read_file(home_ / "bare.dad");
    // Fatal, because substr(96) below throws when the file is shorter than that.
    ASSERT_EQ(after.size(), 96 + bare.size());
    EXPECT_EQ(after.substr(96), bare);
    EXPECT_EQ(header_of(home_ / "bare.dad"), header({{0, 1}, {2, -1}, {4, 2}, {5, -100}, {7, -1}}));
}

TEST_F(VazeCommands, SecondFileShowsTheWarningAndForgetsPageAndWindows) {
    test::write_file(home_ / "other.dad", test::dad_plot(2, 8410, 5940));
    // The last "x" closes the Warning Window. The header that plot() returns is that of demo.dad
    // and is dropped here, as the hand-over goes to other.dad.
    plot("PAG 2\nWIN SIZ 200 100\nWIN 1 1\nFIL other\nx");
    ASSERT_TRUE(exec_);
    EXPECT_EQ(exec_->back(), "other.dad");
    // Plain defaults: neither page 2 nor the window size and number given for the first file may
    // carry over.
    EXPECT_EQ(header_of(home_ / "other.dad"), with({}));
    EXPECT_EQ(test::read_file(home_ / "demo.dad"), test::dad_plot(2));  // the first file is not written
    const auto warnings = with_title(" TAMBRIX PLOT Warning Window ");
    ASSERT_EQ(warnings.size(), 1u);
    const TextScreen& s = warnings[0];
    EXPECT_EQ(row_text(s, 2), inner("  File warning : file already specified, together with"));
    EXPECT_EQ(row_text(s, 3), inner("  associated PAGE and WINDOW requests will be ignored."));
    EXPECT_EQ(row_text(s, 8), inner("  Press any key to continue ....."));
    // The frame character takes three bytes in UTF-8, hence substr(0, 3). It is the lower left
    // corner, so the window ends on row 10.
    EXPECT_EQ(row_text(s, 10).substr(0, 3), "╚");
    EXPECT_EQ(cell_attr(s.at(10, 2)), 0x60);
}

TEST_F(VazeCommands, PaperSizeDialogOfCalCompAndZeta) {
    using namespace frontend;
    struct Case {
        const char* keys;
        std::vector<int> errors;
        // Header value 3: the size index, 1 for A4 to 5 for A0, plus 100 for roll paper. Plotter 3
        // starts at 103, so choosing 2 gives 102; plotter 4 starts at 1 and gets 105 from 5 with
        // "r", or 2 from 2 with "C".
        int32_t paper;
    } cases[] = {
        {"ON 3\nSIZ\n2\n", {}, 102},             // CalComp: the roll flag is kept
        {"ON 3\nSIZ\n6\nx", {kPaperOutOfRange}, 103},
        {"ON 3\nSIZ\nA3\nx", {kPaperOutOfRange}, 103},
        {"ON 4\nSIZE\n5\nr\n", {}, 105},          // ZETA: asked for roll or cut sheet
        {"ON 4\nSIZ\n2\nC\n", {}, 2},
        {"ON 4\nSIZ\n3\nq\nx", {kPaperOutOfRange}, 3},  // the size is kept, the roll answer not
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> h = plot(c.keys);
        std::vector<std::string> expected;
        for (int e : c.errors) expected.push_back(shown(e));
        EXPECT_EQ(errors(), expected) << c.keys;
        // Guards the index below: a header that could not be read would otherwise be accessed past
        // its end.
        ASSERT_EQ(h.size(), 23u);
        EXPECT_EQ(h[3], c.paper) << c.keys;
    }
    plot("ON 4\nSIZ\n5\nr\n");
    const auto dialogs = with_title(" TAMBRIX PLOT Page Size Window ");
    // One recorded screen for each question, the size first and then roll or cut sheet.
    ASSERT_EQ(dialogs.size(), 2u);
    const TextScreen& size = dialogs[0];
    EXPECT_EQ(row_text(size, 2), inner("  Enter paper size index ---> "));
    EXPECT_EQ(row_text(size, 4), inner("  1 = A4"));
    EXPECT_EQ(row_text(size, 8), inner("  5 = A0"));
    // The prompt is 30 characters long and starts after the frame in column 0, so the answer is
    // typed in column 31.
    EXPECT_EQ(size.cursor_col(), 31);
    EXPECT_EQ(size.cursor_row(), 2);
    EXPECT_EQ(cell_attr(size.at(5, 4)), 0x3F);
    const TextScreen& roll = dialogs[1];
    // The second question reuses the window: the list of sizes that began on row 4 must be gone.
    EXPECT_EQ(row_text(roll, 1), inner(""));
    EXPECT_EQ(row_text(roll, 2), inner("  Roll feed or cut sheet (Enter R or C) ---> "));
    EXPECT_EQ(row_text(roll, 4), inner(""));
}

TEST_F(VazeCommands, HostFileIsSelectedAndConvertedAtEnd) {
    const std::string host = "CO  A header\nGLO  0 841 594\nPE  2\nLI  10 10 20 10\nEN\n";
    test::write_file(home_ / "job.tbx", host);
    // On the 841 x 594 sheet, windows of 300 x 300 make 3 columns and 2 rows, so WIN 3 2 is the
    // last valid one. Taking it shows that the limits come from the GLO line, before any
    // conversion. The "x" closes the review window.
    EXPECT_EQ(dialogue("FIL job\nREV\nxWIN SIZ 300 300\nWIN 3 2\nEND\n"), 0);
    EXPECT_TRUE(errors().empty());
    const auto review = with_title(" TAMBRIX PLOT Option Review Window ");
    ASSERT_EQ(review.size(), 1u);
    EXPECT_EQ(row_text(review[0], 3), inner("  Plotfile name                    : job.tbx"));
    EXPECT_EQ(row_text(review[0], 4), inner("  Plot Size (in m.m.)              : 841.000000 x 594.000000"));
    // Without a mode word: converted silently, handed over without restart.
    ASSERT_TRUE(exec_);
    EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "job.dad"}));
    EXPECT_EQ(output_, "");
    EXPECT_EQ(header_of(home_ / "job.dad"), with({{8, 3000}, {9, 3000}, {10, 3}, {11, 2}}));
    EXPECT_EQ(test::records_after_header(home_ / "job.dad"),
              (std::vector<std::string>{"17 1", "21 8410 5940", "11 2", "14 1 0", "1 100 100 200 100", "29 1"}));
    EXPECT_EQ(test::read_file(home_ / "job.tbx"), host);  // the command window never rewrites it

    // In the plot cycle the conversion shows its progress before the plot starts.
    EXPECT_EQ(run({"start"}, "FIL job.tbx\nEND\n"), 0);
    EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "job.dad", "restart"}));
    EXPECT_EQ(output_,
              "\n\nConverting plotfile from U.P.F.F. format\nto B.P.S. format.\n\n"
              "    0 records processed.\rProcessing Complete.      \n\nStarting plot\n\n");
    // The window options of the first run are gone, since the converted file gets a header made
    // from this run's options alone.
    EXPECT_EQ(header_of(home_ / "job.dad"), with({}));
}

TEST_F(VazeCommands, HostFilePagesAreFoundPastTextBlocks) {
    // The PA 3 inside the text block is text, not a page marker.
    test::write_file(home_ / "job.tbx",
               "GLO  0 100 50\nPO  1 1 2\nPA  3\nPA  9\nPA  2\nLI  1 1 2 2\nEN\n");
    // PO 1 1 2 announces two lines of text, so "PA  3" and "PA  9" are skipped and PA 2 is the
    // first real marker. PAG 3 and PAG 9 are refused, and the PAG 2 after them shows that a failed
    // search does not hinder the next one.
    EXPECT_EQ(dialogue("FIL job.tbx\nPAG 2\nPAG 3\nxPAG 9\nxPAG 2\nQUIT\n"), 0);
    EXPECT_EQ(errors(), shown_codes({frontend::kPageNotFound, frontend::kPageNotFound}));
}

}  // namespace
