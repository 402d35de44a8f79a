// Start-up, the modes of the command line, the end of the dialogue and the
// hand-over to tb-plot.
#include <gtest/gtest.h>

#include "frontend/vaze_texts.hpp"
#include "vaze_fixture.hpp"

using namespace tb;
using tb::test::header;
using tb::test::inner;
using tb::test::row_text;

namespace {

// Runs tb-vaze in-process on scripted keys and checks the way from the mode word through the
// command dialogue to the hand-over. Typically a test puts tb-plot.cfg and a plotfile into its
// home directory, calls run(), then reads the exit status, the console text, the recorded tb-plot
// call and the header left in the plotfile. run() clears the recorded screens, call and
// diagnostics and replaces the output, so checks on one run must stand before the next. Files stay
// between the runs of one test, so a second run meets the plotfile as the first left it.
const std::string kTwo = "2\n0 -1 0\n2 5 0 tb-hpgl.cfg\n";
// Compared with the whole console output, so the blank lines at both ends count too.
const std::string kConfigMissing =
    "\n\nSystem configuration file TB-PLOT.CFG not found.\nTB-PLOT aborted - returning to DOS.\n\n"
    "Run TB-RUDE to configure system.\n\n";

// The header of a plot on plotter 1 (the screen of kTwo) with default options.
std::vector<int32_t> defaults() { return header({{0, 1}, {2, -1}, {5, -100}, {7, -1}}); }

class VazeStartup : public test::VazeTest {};

// Extra letters after the mode word do no harm, but a shortened word is no match: "STARTUP" gives
// Start, while "star" falls back to Interactive.
TEST_F(VazeStartup, ModeWordsAreMatchedOnTheirFirstLettersInAnyCase) {
    using frontend::Mode;
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        int flag;
    } cases[] = {
        {{"tb-vaze"}, Mode::Interactive, 0},
        {{"tb-vaze", "start"}, Mode::Start, 1},
        {{"tb-vaze", "STARTUP"}, Mode::Start, 1},
        {{"tb-vaze", "star"}, Mode::Interactive, 0},
        {{"tb-vaze", "Restart"}, Mode::Restart, 2},
        {{"tb-vaze", "restar"}, Mode::Interactive, 0},
        {{"tb-vaze", "TBXLINK", "x"}, Mode::Link, 0},
        {{"tb-vaze", "batchx"}, Mode::Batch, 0},
        {{"tb-vaze", "file", "job.txt"}, Mode::Interactive, 0},
        {{"tb-vaze", "xyz"}, Mode::Interactive, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frontend::mode_of(c.args), c.mode) << c.args.back();
        EXPECT_EQ(frontend::display_flag(c.mode), c.flag) << c.args.back();
    }
}

TEST_F(VazeStartup, BannerAndCommandWindowAsTheUserSeesThem) {
    set_cfg(kTwo);
    EXPECT_EQ(dialogue("QUIT\n"), 0);
    ASSERT_FALSE(waits_.empty());
    const TextScreen& s = waits_[0];
    EXPECT_NE(row_text(s, 0).find("═ TAMBRIX PLOT, Version 2.2 ═"), std::string::npos);
    EXPECT_EQ(row_text(s, 7), inner("  Compatible with all TAMBRIX plotfiles except 3300/4400 User"));
    EXPECT_EQ(row_text(s, 8), inner("  Defined Symbols and *DRAW SHEET."));
    EXPECT_EQ(row_text(s, 10).substr(0, 3), "╚");
    EXPECT_NE(row_text(s, 11).find("═ Main Command Window ═"), std::string::npos);
    EXPECT_EQ(row_text(s, 12), inner(""));
    EXPECT_EQ(row_text(s, 13), inner(" > "));
    // The border takes column 0 and " > " columns 1 to 3, so typing begins in column 4.
    EXPECT_EQ(s.cursor_col(), 4);
    EXPECT_EQ(s.cursor_row(), 13);
    EXPECT_EQ(cell_attr(s.at(40, 5)), 0x1F);
    EXPECT_EQ(cell_attr(s.at(40, 20)), 0x1F);
}

TEST_F(VazeStartup, RestartShowsPlotCompletedAndTheCycleHandsOverWithRestart) {
    set_cfg(kTwo);
    test::write_file(home_ / "demo.dad", test::dad_plot());
    EXPECT_EQ(run({"restart"}, "FIL demo\nEND\n"), 0);
    EXPECT_EQ(row_text(waits_[0], 13), inner(" Plot completed."));
    EXPECT_EQ(row_text(waits_[0], 15), inner(" > "));
    ASSERT_TRUE(exec_);
    // The recorder stores the program name and then the argument list, which begins with the
    // program name again; hence tb-plot twice. The name typed as "demo" arrives with its
    // extension.
    EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "demo.dad", "restart"}));
    EXPECT_EQ(output_, "\n\nStarting plot\n\n");
    EXPECT_EQ(header_of(home_ / "demo.dad"), defaults());

    // start: no message, but the same cycle.
    EXPECT_EQ(run({"START"}, "FIL demo.dad\n\n"), 0);
    EXPECT_EQ(row_text(waits_[0], 13), inner(" > "));
    EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "demo.dad", "restart"}));
}

// Words that are no mode word leave the run interactive: the trailing "restart" argument and the
// "Starting plot" text are both absent.
TEST_F(VazeStartup, WithoutAModeWordTheEngineIsExecutedWithoutRestart) {
    set_cfg(kTwo);
    test::write_file(home_ / "demo.dad", test::dad_plot());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"xyz"}, {"file", "demo.txt"}}) {
        EXPECT_EQ(run(args, "FIL demo\nEND\n"), 0);
        ASSERT_TRUE(exec_);
        EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "demo.dad"}));
        EXPECT_EQ(output_, "");
    }
}

TEST_F(VazeStartup, QuitAndNoPlotfileReturnWithoutHandingOver) {
    set_cfg(kTwo);
    test::write_file(home_ / "demo.dad", test::dad_plot());
    // The plotfile is already chosen when quit comes, so the zeros still in its header show that
    // choosing a file does not write to it.
    EXPECT_EQ(run({"start"}, "FIL demo\nquit\n"), 0);
    EXPECT_FALSE(exec_);
    EXPECT_EQ(output_, "\n\nProgram aborted by user - returning to DOS.\n\n");
    EXPECT_EQ(header_of(home_ / "demo.dad"), std::vector<int32_t>(23, 0));  // untouched

    for (const char* keys : {"END\n", "\n", ""}) {  // END, an empty line, the end of input
        EXPECT_EQ(run({"start"}, keys), 0);
        EXPECT_FALSE(exec_);
        EXPECT_EQ(output_, "\n\nNo plotfile specified - returning to DOS.\n\n");
    }
    // The final screen is cleared: the windows are closed and the kit ended.
    EXPECT_EQ(row_text(final_, 0), std::string(80, ' '));
}

// No set_cfg here, which is the whole set-up. The empty waits_ shows that the run ends before any
// key is asked for, in batch mode as well.
TEST_F(VazeStartup, MissingConfigurationFileEndsWithStatus2) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"start"}, {"batch", "demo", "1"}}) {
        EXPECT_EQ(run(args, "END\n"), 2);
        EXPECT_EQ(output_, kConfigMissing);
        EXPECT_TRUE(waits_.empty());
        EXPECT_FALSE(exec_);
    }
}

TEST_F(VazeStartup, UnreadableConfigurationFileEndsWithStatus2) {
    // A word stands where the number of plotters belongs.
    set_cfg("plotters\n0 -1 0\n");
    EXPECT_EQ(run({}, "END\n"), 2);
    EXPECT_NE(output_.find("TB-PLOT aborted - returning to DOS.\n\n"), std::string::npos) << output_;
    EXPECT_TRUE(waits_.empty());
}

TEST_F(VazeStartup, EmptyPlotterTableStillStarts) {
    set_cfg("0\n");
    // The Enter after ON 1 closes the error window, so QUI reaches the prompt as a command of its
    // own.
    EXPECT_EQ(run({}, "ON 1\n\nQUI\n"), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{inner("  Device error    : plotter number out of range")});
}

TEST_F(VazeStartup, TableAbove16EntriesIsNotedInTheCommandWindow) {
    std::string cfg = "17\n";
    for (int i = 0; i < 17; ++i) cfg += "2 5 0\n";
    set_cfg(cfg);
    EXPECT_EQ(run({}, "QUIT\n"), 0);
    // The note takes the first row of the command window and pushes the prompt down by one, from
    // row 13 to 14.
    EXPECT_EQ(row_text(waits_[0], 13), inner("  TB-PLOT.CFG lists 17 plotters; only the first 16 are used."));
    EXPECT_EQ(row_text(waits_[0], 14), inner(" > "));
}

TEST_F(VazeStartup, FailedExecutionOfTheEngineIsASchedulingError) {
    set_cfg(kTwo);
    test::write_file(home_ / "demo.dad", test::dad_plot());
    exec_fails_ = true;
    EXPECT_EQ(run({"start"}, "FIL demo\nEND\n"), 1);
    // "Starting plot" is printed before the execution is tried, so it stays in the output of a
    // failed start. The reason goes to the diagnostic line, not to the console.
    EXPECT_EQ(output_, "\n\nStarting plot\n\nScheduling error\n");
    EXPECT_EQ(diagnostics_, std::vector<std::string>{"cannot start tb-plot: not found\n"});
}

TEST_F(VazeStartup, EveryRunStartsFromTheDefaults) {
    set_cfg(kTwo);
    test::write_file(home_ / "demo.dad", test::dad_plot());
    EXPECT_EQ(run({"start"}, "FIL demo\nSCA 2\nCOP 3\nON 2\nROT\nEND\n"), 0);
    // ON 2 brings type 2 and port 5 from the second line of kTwo, and SCA 2 is stored times 100 as
    // 200.
    EXPECT_EQ(header_of(home_ / "demo.dad"),
              header({{0, 2}, {1, 2}, {2, 5}, {4, 3}, {5, 200}, {6, 1}, {7, -1}}));
    // The same file is used again, so an option carried over from the first run would show in its
    // header.
    EXPECT_EQ(run({"restart"}, "FIL demo\nEND\n"), 0);
    EXPECT_EQ(header_of(home_ / "demo.dad"), defaults());
}

}  // namespace
