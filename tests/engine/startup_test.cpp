// The command line, the spool header, the start-up messages and the ends of
// a run.
#include "engine_fixture.hpp"

#include <cstdlib>

#include "engine/job_settings.hpp"
#include "engine/messages.hpp"

namespace tb::engine::test {
namespace {

using Strings = std::vector<std::string>;

// A page holding a single line from (1, 1) to (2, 2), enough for tests that only need a plot
// running through to its end.
const std::string kOnePage = page(1, "1 4 1 1 2 2\n", 1000, 1000, 1);

// PATH without the distribution directory, so that no installed data file
// is found there; restored afterwards.
class ScopedPath {
public:
    explicit ScopedPath(const char* value) {
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // survive a change to that variable.
        if (const char* p = std::getenv("PATH")) saved_ = p;
        ::setenv("PATH", value, 1);
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, so later
    // tests find the old PATH.
    ~ScopedPath() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

// The configuration is removed first: a run that needed it would end with status 2 instead of 0.
// The empty log shows that no device was opened either.
TEST_F(EngineTest, NoArgumentStartsTheFrontEndWithoutReadingTheConfiguration) {
    std::filesystem::remove("tb-plot.cfg");
    tb_vaze_starts = true;
    EXPECT_EQ(run({"tb-plot"}), 0);
    EXPECT_EQ(started, (std::vector<Strings>{{"tb-vaze", "start"}}));
    EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, FrontEndThatCannotBeStartedEndsWithStatus1) {
    EXPECT_EQ(run({"tb-plot"}), 1);
    EXPECT_EQ(console_output(),
              "Error scheduling command decoding module\nTB-VAZE.EXE. Program aborted.\nPress any key to continue...\n\n");
}

// A name with an extension other than .dad goes to the front end with its further arguments. A
// bare name is looked up as a .dad file first and is handed over as typed only when there is none.
// The list of started programs grows over both runs.
TEST_F(EngineTest, NamesAreHandedOverUnlessTheyArePlotFiles) {
    tb_vaze_starts = true;
    EXPECT_EQ(run({"tb-plot", "job.txt", "RESTART"}), 0);
    EXPECT_EQ(run({"tb-plot", "job"}), 0);  // no job.dad
    EXPECT_EQ(started, (std::vector<Strings>{{"tb-vaze", "file", "job.txt", "RESTART"}, {"tb-vaze", "file", "job"}}));
    EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, NameWithoutExtensionPlotsTheDadFile) {
    write_file("job.dad", dad_bytes(header({1}) + kOnePage));
    EXPECT_EQ(run({"tb-plot", "job"}), 0);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(log.front(), "open_device");
    EXPECT_EQ(log.back(), "close_device");
}

// An explicit .dad name is taken as a plot even if the file is absent, so it ends with status 2
// and is not passed to the front end.
TEST_F(EngineTest, MissingDadFileIsAFailure) {
    EXPECT_EQ(run({"tb-plot", "gone.dad"}), 2);
    EXPECT_EQ(console_output(), "Failed to open input file gone.dad\nProgram aborted.\nPress any key to continue...\n\n");
    EXPECT_TRUE(started.empty());
}

// "Restarted" counts as the restart word although its case and ending differ, while "restar", one
// letter short, does not. The plot itself succeeds both times; only the hand-back depends on the
// word.
TEST_F(EngineTest, RestartHandsBackAfterThePlot) {
    tb_vaze_starts = true;
    EXPECT_EQ(plot(header({1}) + kOnePage, {"tb-plot", "job.dad", "Restarted"}), 0);
    EXPECT_EQ(started, (std::vector<Strings>{{"tb-vaze", "restart"}}));
    EXPECT_EQ(log.back(), "close_device");

    started.clear();
    EXPECT_EQ(plot(header({1}) + kOnePage, {"tb-plot", "job.dad", "restar"}), 0);
    EXPECT_TRUE(started.empty());
}

// The directory has a dot in its name. Searching the whole path for an extension would find
// "d/job" and miss that .dad has to be added.
TEST_F(EngineTest, ExtensionIsTakenFromTheFileNameOnly) {
    std::filesystem::create_directories("plots.d");
    write_file("plots.d/job.dad", dad_bytes(header({1}) + kOnePage));
    EXPECT_EQ(run({"tb-plot", "plots.d/job"}), 0);
    EXPECT_EQ(log.back(), "close_device");
}

TEST_F(EngineTest, MissingSpoolHeaderPlotsWithDefaults) {
    ASSERT_EQ(plot(kOnePage), 0);
    EXPECT_EQ(console_output(), "No spool header found in plot file.\nDefault settings selected.\n\n"
                                "Press any key to continue ...\n");
    EXPECT_EQ(engine().job.placement, 5);
    EXPECT_EQ(engine().job.copies, 0);
    EXPECT_EQ(log.back(), "close_device");
}

// With 0 as the first header value, the next three are the device type, port and paper code: 2, 0
// and 3. The table's only row, with type 5 and port 5, must leave no trace, not even its
// configuration file name.
TEST_F(EngineTest, HeaderValuesBypassTheTable) {
    write_file("tb-plot.cfg", "1\n5 5 0 tb-prpl.cfg\n");
    ASSERT_EQ(plot(header({0, 2, 0, 3}) + kOnePage), 0);
    EXPECT_EQ(driver_types, std::vector<int>{2});
    EXPECT_EQ(engine().dev.port, 0);
    EXPECT_EQ(engine().dev.paper_code, 3);
    EXPECT_EQ(engine().dev.config_file, "");
}

// Plotter 3 picks the third row: type 5, port 1, paper 104, b.cfg. The header's fourth value, 102,
// replaces just the paper code.
TEST_F(EngineTest, PlotterOfTheTableAndPaperOverride) {
    write_file("tb-plot.cfg", "3\n0 -1 0\n2 5 3 a.cfg\n5 1 104 b.cfg\n");
    ASSERT_EQ(plot(header({3, 0, 0, 102}) + kOnePage), 0);
    EXPECT_EQ(driver_types, std::vector<int>{5});
    EXPECT_EQ(engine().dev.port, 1);
    EXPECT_EQ(engine().dev.paper_code, 102);
    EXPECT_EQ(engine().dev.config_file, "b.cfg");
}

// The table has three rows, so plotter 7 does not exist. This is only a warning: the first row is
// used and the status stays 0.
TEST_F(EngineTest, PlotterNotInTableFallsBackToPlotterOne) {
    write_file("tb-plot.cfg", "3\n2 5 1 first.cfg\n0 -1 0\n0 -1 0\n");
    ASSERT_EQ(plot(header({7}) + kOnePage), 0);
    EXPECT_EQ(console_output(), "Requested plotter not in system table.\nDefault device (plotter 1) selected.\n\n"
              "Press any key to continue ...\n");
    EXPECT_EQ(driver_types, std::vector<int>{2});
    EXPECT_EQ(engine().dev.config_file, "first.cfg");
}

TEST_F(EngineTest, ConfigurationFileNotFound) {
    // Both steps are needed, since the file is looked for in the working directory and along PATH.
    ScopedPath path("/nonexistent");
    std::filesystem::remove("tb-plot.cfg");
    EXPECT_EQ(plot(header({1}) + kOnePage), 2);
    EXPECT_EQ(console_output(), "Configuration file not found.\nPlot aborted.\n\nPress any key to continue ...\n");
    EXPECT_TRUE(log.empty());
}

// The library is opened only after the device, so this failure has a device to close, unlike a
// missing configuration, which leaves the log empty.
TEST_F(EngineTest, LibraryNotFoundEndsTheRunAfterClosingTheDevice) {
    ScopedPath path("/nonexistent");
    std::filesystem::remove("tb-plot.lib");
    EXPECT_EQ(plot(header({1}) + kOnePage), 2);
    EXPECT_EQ(console_output(), "Failed to open specified library file.\nPlot aborted.\n\nPress any key to continue ...\n");
    EXPECT_EQ(log, (Strings{"open_device", "select_pen 1", "close_device"}));
}

// Type 9 is rejected before a driver is requested, so driver_types stays empty. Type 3 is known,
// so the request is made and recorded before it fails.
TEST_F(EngineTest, UnknownDeviceTypeIsRefusedBeforeTheDriverIsCalled) {
    EXPECT_EQ(plot(header({0, 9, 5, 0}) + kOnePage), 2);
    EXPECT_TRUE(driver_types.empty());
    EXPECT_NE(console_output().find("Device type 9 is not known"), std::string::npos);

    no_driver = true;  // a type this build has no driver for
    EXPECT_EQ(plot(header({0, 3, 5, 0}) + kOnePage), 2);
    EXPECT_EQ(driver_types, std::vector<int>{3});
    EXPECT_NE(console_output().find("No driver for device type 3 (CalComp 104x Plotter)"), std::string::npos);
    EXPECT_TRUE(log.empty());
}

// No record 21 gives a plot size here. The 100 x 100 window is also below the 300-unit minimum,
// but the missing size is what gets reported.
TEST_F(EngineTest, WindowsWithoutPlotSizeAreRefused) {
    EXPECT_EQ(plot(header({1, 0, 0, 0, 1, 0, 0, 5, 100, 100}) + "17 1 1\n29 1 1\n"), 2);
    EXPECT_EQ(console_output(), "Plotfile corrupt or invalid.\nPlot aborted.\n\nPress any key to continue ...\n");
    EXPECT_TRUE(log.empty());
}

// Headers tb-vaze could never write would plot without end: refused with
// status 2 before the driver is installed. Values at the limits are taken.
TEST_F(EngineTest, SpoolHeadersBeyondWhatTbVazeWritesAreRefused) {
    const std::string plot_size = "17 1 1\n21 2 4000 3000\n1 4 1 1 2 2\n29 1 1\n";
    struct Case {
        std::vector<int32_t> header;
        const char* message;  // nullptr: plotted
    };
    // The plot is 4000 x 3000, so windows of 300 x 300 need 14 across (13.3 rounded up) and 10
    // down. 140 windows times 234 copies is 32760, just within 32767. A negative window side
    // switches windows off, so the minimum does not apply.
    const Case cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 5, 299, 1000}, "Window size 299 x 1000 in the spool header is below the 300 plot units"},
        {{1, 0, 0, 0, 1, 0, 0, 5, 1000, 1}, "Window size 1000 x 1 in the spool header is below the 300 plot units"},
        // 14 x 10 windows of 235 copies: 32900 pages.
        {{1, 0, 0, 0, 235, 0, 0, 5, 300, 300}, "Spool header asks for 14 x 10 windows of 235 copies (32767 pages at most)"},
        {{1, 0, 0, 0, 234, 0, 0, 5, 300, 300}, nullptr},  // 32760
        {{1, 0, 0, 0, 1, 0, 0, 5, 300, -5}, nullptr},     // no windows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "plotted");
        // Requests pile up over the runs, so the list is emptied for the check that a refused
        // header never reached the driver.
        driver_types.clear();
        write_file("job.dad", dad_bytes(header(c.header) + plot_size));
        // A plot that is taken need not run through all its pages.
        EXPECT_EQ(run_with([](Engine& e) { e.record_limit = 10; }), c.message ? 2 : 0);
        if (c.message) {
            EXPECT_EQ(console_output(), std::string(c.message) + (std::string(c.message).find("Window") == 0
                                                                      ? " (30 mm) that WINDOW allows.\n"
                                                                      : ".\n") +
                                            "Plot aborted.\n\nPress any key to continue ...\n");
            EXPECT_TRUE(driver_types.empty());
        }
    }
}

// The last record takes 20 bytes: two 16-bit words and four 32-bit values. Cutting 6 bytes leaves
// it incomplete, so its line is not drawn and the message gives its start. Uncut, both records are
// whole but the page end is missing, and the message gives the file's end. The page and device are
// closed either way.
TEST_F(EngineTest, FileEndingBeforeItsLastPageEndEndsThePlotCleanly) {
    std::string bytes =
        dad_bytes(header({1, 0, 0, 0, 1, 100}) + "17 1 1\n21 2 1000 1000\n1 4 1 1 2 2\n1 4 3 3 4 4\n");
    EXPECT_EQ(plot_bytes(bytes.substr(0, bytes.size() - 6)), 2);
    EXPECT_EQ(calls_matching("draw_to"), Strings{"draw_to 2 2"});
    EXPECT_EQ(Strings(log.end() - 2, log.end()), (Strings{"end_page 4", "close_device"}));
    std::string offset = std::to_string(bytes.size() - 20);  // where the cut record starts
    EXPECT_NE(console_output().find("record at byte " + offset), std::string::npos) << console_output();

    log.clear();
    EXPECT_EQ(plot_bytes(bytes), 2);
    EXPECT_EQ(Strings(log.end() - 2, log.end()), (Strings{"end_page 4", "close_device"}));
    EXPECT_NE(console_output().find("ends at byte " + std::to_string(bytes.size())), std::string::npos);
}

TEST_F(EngineTest, DamagedRecordEndsThePlotCleanly) {
    std::string bytes = dad_bytes(header({1}) + "17 1 1\n21 2 1000 1000\n1 4 1 1 2 2\n");
    // The count 0x7ff0 promises values that do not follow, so reading must stop at this record's
    // start, 4 bytes before the end.
    bytes += std::string("\x01\x00\xf0\x7f", 4);  // a polyline of 32752 items
    EXPECT_EQ(plot_bytes(bytes), 2);
    EXPECT_EQ(Strings(log.end() - 2, log.end()), (Strings{"end_page 4", "close_device"}));
    EXPECT_NE(console_output().find("record at byte " + std::to_string(bytes.size() - 4)), std::string::npos);
}

TEST(JobSettings, RotationTurnsThePlacementWithThePlot) {
    // Indexed by the placement before turning; entry 0 is unused. Placements run down the columns,
    // so 1, 2, 3 form the first column, and turning makes them 7, 4, 1, the first row read
    // backwards. The centre, 5, stays.
    const int16_t want[10] = {0, 7, 4, 1, 8, 5, 2, 9, 6, 3};
    for (int p = 1; p <= 9; ++p) {
        JobSettings j;
        std::vector<int32_t> v{0, 0, 0, 0, 1, 100, 1, p};
        apply_layout_values(j, v);
        EXPECT_EQ(j.placement, want[p]) << "placement " << p;
        EXPECT_EQ(j.rotation, 1);
    }
    struct Case {
        int32_t rotation, placement;
        int16_t want;
    } cases[] = {{0, 3, 3}, {0, -1, 5}, {1, -1, 5}, {0, 0, 0}, {1, 0, 0}, {1, 12, 7}};
    // Values outside 1 to 9: -1 gives the central 5, and 0 is kept even when turned. 12 with
    // rotation ends at 7, just as placement 1 does.
    for (const Case& c : cases) {
        JobSettings j;
        std::vector<int32_t> v{0, 0, 0, 0, 1, 100, c.rotation, c.placement};
        apply_layout_values(j, v);
        EXPECT_EQ(j.placement, c.want) << c.rotation << " " << c.placement;
    }
}

TEST(JobSettings, CopiesScaleAndShortHeaders) {
    JobSettings j;
    // Negative values are replaced, not rejected: -4 copies become 1 and a scale of -250 becomes
    // 0, the value that fits the plot to the page.
    std::vector<int32_t> v{0, 0, 0, 0, -4, -250};
    apply_layout_values(j, v);
    EXPECT_EQ(j.copies, 1);
    EXPECT_EQ(j.scale, 0.0);
    v = {0, 0, 0, 0, 2, 1234};
    apply_layout_values(j, v);
    EXPECT_EQ(j.copies, 2);
    // Copies are a 16-bit field: the high half of the word is not theirs.
    for (const auto& [word, copies] : {std::pair{0x10003, 3}, std::pair{0x8000, 1}, std::pair{32767, 32767}}) {
        // 0x10003 keeps its low half, 3. 0x8000 is negative as a 16-bit number and so becomes 1,
        // while 32767 is the largest count that passes.
        v[4] = word;
        apply_layout_values(j, v);
        EXPECT_EQ(j.copies, copies) << word;
    }
    v[4] = 2;
    apply_layout_values(j, v);
    EXPECT_DOUBLE_EQ(j.scale, 12.34);
    // A header of 6 values leaves rotation, placement and pages alone.
    EXPECT_EQ(j.placement, 5);
    EXPECT_TRUE(j.pages.empty());
}

TEST(JobSettings, WindowsCoverThePlot) {
    JobSettings j;
    j.copies = 2;
    // Window 0, 0 asks for all of them: 4000 / 2000 across times 3000 / 1000 down is 6, and the 2
    // copies make 12.
    set_up_windows(j, 2000, 1000, 0, 0, 4000, 3000);
    EXPECT_EQ(j.window_mode, kAllWindows);
    EXPECT_EQ(j.windows_across, 2);
    EXPECT_EQ(j.windows_down, 3);
    EXPECT_EQ(j.copies, 12);
    EXPECT_EQ(j.caption_height, 50);

    JobSettings k;
    // One unit more than two widths needs a third column. Naming window 2, 3 selects that one
    // alone, so the copy count is not multiplied and keeps its initial 0.
    set_up_windows(k, 2000, 1000, 2, 3, 4001, 3000);
    EXPECT_EQ(k.windows_across, 3);
    EXPECT_EQ(k.window_mode, kOneWindow);
    EXPECT_EQ(k.copies, 0);

    JobSettings small;
    set_up_windows(small, 900, 1000, 0, 0, 4000, 3000);
    EXPECT_EQ(small.caption_height, 45);

    JobSettings big;
    // A window one unit higher than the plot turns windowing off, although its width would still
    // divide the plot in two.
    set_up_windows(big, 2000, 3001, 0, 0, 4000, 3000);
    EXPECT_EQ(big.window_mode, kNoWindows);
}

}  // namespace
}  // namespace tb::engine::test
