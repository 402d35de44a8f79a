// Batch mode and link mode: the options they take, the files they refuse,
// the option block blanked into COM lines, and the spool header written.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

#include "dad/writer.hpp"
#include "frontend/link_block.hpp"
#include "vaze_fixture.hpp"

using namespace tb;
using tb::test::header;

namespace {

const std::string kPlotters = "3\n0 -1 0\n2 5 0 tb-hpgl.cfg\n4 3 102\n";

// A host drawing after the option block: sheet 841 x 594 mm.
const std::string kDrawing = "GLO  0 841 594\nPE  2\nLI  10 10 20 10\nEN\n";

class VazeBatch : public test::VazeTest {
protected:
    void SetUp() override {
        VazeTest::SetUp();
        set_cfg(kPlotters);
    }
};

TEST_F(VazeBatch, WritesTheHeaderOfThePlotterAndHandsOverWithoutRestart) {
    test::write_file(home_ / "demo.dad", test::dad_plot());
    EXPECT_EQ(run({"batch", "demo", "2"}), 0);
    ASSERT_TRUE(exec_);
    EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "demo.dad"}));
    EXPECT_EQ(output_, "");
    EXPECT_EQ(header_of(home_ / "demo.dad"), header({{0, 2}, {1, 2}, {2, 5}, {5, -100}, {7, -1}}));
    // Only the 96 header bytes changed.
    EXPECT_EQ(test::read_file(home_ / "demo.dad").substr(96), test::dad_plot().substr(96));

    EXPECT_EQ(run({"BATCH", "demo.dad", "3x"}), 0);  // the number read as "%d" reads it
    EXPECT_EQ(header_of(home_ / "demo.dad"), header({{0, 3}, {1, 4}, {2, 3}, {3, 102}, {5, -100}, {7, -1}}));
}

TEST_F(VazeBatch, RefusalsAndTheirMessages) {
    test::write_file(home_ / "demo.dad", test::dad_plot());
    test::write_file(home_ / "upper.DAD", test::dad_plot());
    ASSERT_EQ(::mkfifo((home_ / "fifo.tbx").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    } cases[] = {
        {{"batch", "demo"}, 2, "Usage : tb-vaze batch <filename> <plotter no.>\n\n"},
        {{"batch"}, 2, "Usage : tb-vaze batch <filename> <plotter no.>\n\n"},
        {{"batch", "demo", "4"}, 2, "\nPlotter number 4 not configured\nPlot aborted\n\n"},
        {{"batch", "demo", "x"}, 2, "\nPlotter number 0 not configured\nPlot aborted\n\n"},
        {{"batch", "nothere", "1"}, 2, "Plotfile not found.\nPlot aborted.\n"},
        {{"batch", "upper.DAD", "1"}, 2, "Plotfile corrupt.\nPlot aborted.\n"},  // a host file, no GLO
        {{"batch", "fifo.tbx", "1"}, 2, "Plotfile not found.\nPlot aborted.\n"},   // refused, not waited on
        {{"batch", std::string(70, 'n'), "1"}, 2,
         "Plotfile name " + std::string(70, 'n') + " is too long (at most 63 characters).\nPlot aborted.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.args.size();
        EXPECT_EQ(output_, c.output);
        EXPECT_FALSE(exec_);
    }
    EXPECT_EQ(test::read_file(home_ / "demo.dad"), test::dad_plot());
}

// The files in DIR, by name.
std::vector<std::string> names_in(const test::fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : test::fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string> kBareRunFiles = {"bare.dad", "bin", "console.out", "tb-plot.cfg"};

TEST_F(VazeBatch, DadFileWithoutSpoolHeaderGetsOneInFrontAndKeepsItsRecordsAndMode) {
    const std::string bare = test::dad_plot(3).substr(96);
    test::write_file(home_ / "bare.dad", bare);
    test::fs::permissions(home_ / "bare.dad", test::fs::perms(0640));
    EXPECT_EQ(run({"batch", "bare", "2"}), 0);
    EXPECT_EQ(output_, "");
    ASSERT_TRUE(exec_);
    EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "bare.dad"}));
    const std::string after = test::read_file(home_ / "bare.dad");
    ASSERT_EQ(after.size(), 96 + bare.size());
    EXPECT_EQ(after.substr(96), bare);
    EXPECT_EQ(header_of(home_ / "bare.dad"), header({{0, 2}, {1, 2}, {2, 5}, {5, -100}, {7, -1}}));
    EXPECT_EQ(test::fs::status(home_ / "bare.dad").permissions() & test::fs::perms::mask, test::fs::perms(0640));
    EXPECT_EQ(names_in(home_), kBareRunFiles);  // no temporary file left

    // The next run finds the header and writes it in place.
    EXPECT_EQ(run({"batch", "bare.dad", "3"}), 0);
    EXPECT_EQ(test::read_file(home_ / "bare.dad").substr(96), bare);
    EXPECT_EQ(header_of(home_ / "bare.dad"), header({{0, 3}, {1, 4}, {2, 3}, {3, 102}, {5, -100}, {7, -1}}));

    // A DAD file without a plot size is still refused, and left alone.
    const std::string no_size = bare.substr(0, 12);
    test::write_file(home_ / "bare.dad", no_size);
    EXPECT_EQ(run({"batch", "bare", "2"}), 2);
    EXPECT_EQ(output_, "Plotfile corrupt.\nPlot aborted.\n");
    EXPECT_EQ(test::read_file(home_ / "bare.dad"), no_size);
}

TEST_F(VazeBatch, FailedRewriteLeavesTheDadFileWithoutHeaderAsItWas) {
    // A file size limit below the rewritten file makes the copy fail half way.
    const std::string bare = test::dad_plot(200).substr(96);
    ASSERT_GT(bare.size(), 8192u);
    test::write_file(home_ / "bare.dad", bare);
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit limit = old_limit;
    limit.rlim_cur = 4096;
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int status = run({"batch", "bare", "2"});
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(output_, "Failed to write the spool header into bare.dad: File too large\nPlot aborted.\n");
    EXPECT_FALSE(exec_);
    EXPECT_EQ(test::read_file(home_ / "bare.dad"), bare);
    EXPECT_EQ(names_in(home_), kBareRunFiles);
}

// What the converter makes of kDrawing after the spool header.
const std::vector<std::string> kDrawingRecords = {"17 1", "21 8410 5940", "11 2", "14 1 0", "1 100 100 200 100", "29 1"};

TEST_F(VazeBatch, HostFileIsConvertedSilentlyIntoTheDadFileThatIsHandedOver) {
    test::write_file(home_ / "demo.tbx", kDrawing);
    EXPECT_EQ(run({"batch", "demo", "2"}), 0);
    ASSERT_TRUE(exec_);
    EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "demo.dad"}));
    EXPECT_EQ(output_, "");  // batch mode converts without progress lines
    EXPECT_EQ(header_of(home_ / "demo.dad"), header({{0, 2}, {1, 2}, {2, 5}, {5, -100}, {7, -1}}));
    EXPECT_EQ(test::records_after_header(home_ / "demo.dad"), kDrawingRecords);
    EXPECT_EQ(test::read_file(home_ / "demo.tbx"), kDrawing);  // batch mode leaves the host file alone

    // Named with its extension, the host file is converted again over the
    // DAD file of the first run; without one, that DAD file is plotted.
    EXPECT_EQ(run({"batch", "demo.tbx", "3"}), 0);
    EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "demo.dad"}));
    EXPECT_EQ(header_of(home_ / "demo.dad"), header({{0, 3}, {1, 4}, {2, 3}, {3, 102}, {5, -100}, {7, -1}}));
    EXPECT_EQ(test::records_after_header(home_ / "demo.dad"), kDrawingRecords);
}

TEST_F(VazeBatch, OptionBlockOfALinkFileIsNeitherDrawnNorTaken) {
    // PAG, DEV and END would otherwise be a page marker, an embedded drawing
    // and the end of the drawing.
    const std::string text = "PAG 2\nSCA 3\nDEV 1 SCREEN 0 0\nMON JanFebMrzAprMaiJunJulAugSepOktNovDez\nEND\n" + kDrawing;
    test::write_file(home_ / "demo.tbx", text);
    EXPECT_EQ(run({"batch", "demo.tbx", "2"}), 0);
    ASSERT_TRUE(exec_);
    EXPECT_EQ(header_of(home_ / "demo.dad"), header({{0, 2}, {1, 2}, {2, 5}, {5, -100}, {7, -1}}));
    EXPECT_EQ(test::records_after_header(home_ / "demo.dad"), kDrawingRecords);
    EXPECT_EQ(test::read_file(home_ / "demo.tbx"), text);
}

TEST_F(VazeBatch, ConverterFailureEndsTheRunWithItsMessagesAndNoHandOver) {
    // A directory where the DAD file would go: it cannot be created.
    test::write_file(home_ / "demo.tbx", kDrawing);
    test::fs::create_directory(home_ / "demo.dad");
    const std::string messages = "Failed to create output file demo.dad\n.Plot aborted.\n";
    EXPECT_EQ(run({"batch", "demo.tbx", "2"}), 2);
    EXPECT_EQ(output_, messages);
    EXPECT_FALSE(exec_);

    // In link mode the option block stays as it was, so the run can be
    // repeated with the same options.
    test::write_file(home_ / "demo.tbx", "COP 2\nEND\n" + kDrawing);
    EXPECT_EQ(run({"tbxlink", "demo"}), 2);
    EXPECT_EQ(output_, messages);
    EXPECT_FALSE(exec_);
    EXPECT_EQ(test::read_file(home_ / "demo.tbx"), "COP 2\nEND\n" + kDrawing);
    EXPECT_TRUE(test::fs::is_directory(home_ / "demo.dad"));
}

// What the converter reads in a way the host format leaves open is a
// warning beside the console texts in batch and link modes, naming the line;
// the console shows only the Part's texts. A DAD name that reaches the host
// file itself is refused, and the host file kept.
TEST_F(VazeBatch, ConverterWarningsAndAHostFileThatWouldBeOverwritten) {
    const std::string text = "GLO  0 841 594\nLI  1 x 2 3\nEN\n";
    const std::string warning = ": warning: LI record: field 2 is not a number; it and the fields after it read as 0\n";
    test::write_file(home_ / "demo.tbx", text);
    EXPECT_EQ(run({"batch", "demo.tbx", "2"}), 0);
    EXPECT_EQ(diagnostics_, std::vector<std::string>{"demo.tbx:2" + warning});
    EXPECT_EQ(output_, "");
    ASSERT_TRUE(exec_);

    // The lines of the option block count.
    test::write_file(home_ / "demo.tbx", "COP 2\nEND\n" + text);
    EXPECT_EQ(run({"tbxlink", "demo"}), 0);
    EXPECT_EQ(diagnostics_, std::vector<std::string>{"demo.tbx:4" + warning});
    EXPECT_EQ(output_, "");

    test::fs::remove(home_ / "demo.dad");
    test::fs::create_symlink("demo.tbx", home_ / "demo.dad");
    test::write_file(home_ / "demo.tbx", text);
    EXPECT_EQ(run({"batch", "demo.tbx", "2"}), 2);
    EXPECT_EQ(output_, "Output file demo.dad would overwrite the input file demo.tbx.\nPlot aborted.\n");
    EXPECT_FALSE(exec_);
    EXPECT_EQ(test::read_file(home_ / "demo.tbx"), text);
}

// A stand-in for the converter: writes NAME.dad with a placeholder header
// and one page of the sheet size, and records what it was given.
struct FakeConverter {
    struct Job {
        int display_flag;
        double sheet_width, sheet_height;
        std::string month_names;
    };
    std::vector<Job> jobs;
    std::string host_text;  // the host file as the converter found it
    frontend::ConversionOutcome operator()(frontend::ConversionJob& job) {
        std::rewind(job.host);
        host_text.clear();
        for (int c; (c = std::getc(job.host)) != EOF;) host_text.push_back(static_cast<char>(c));
        std::fclose(job.host);
        job.host = nullptr;
        jobs.push_back({job.display_flag, job.sheet_width, job.sheet_height, std::string(job.month_names)});
        job.plot_file_name = frontend::with_extension(job.plot_file_name, ".dad");
        std::string bytes;
        dad::RecordWriter w(bytes);
        w.write(dad::kSpoolHeader, std::vector<int32_t>(23, 0));
        w.write(dad::kPageStart, {1});
        w.write(dad::kPlotSize, {static_cast<int32_t>(job.sheet_width * 10), static_cast<int32_t>(job.sheet_height * 10)});
        w.write(dad::kPageEnd, {1});
        test::write_file(job.plot_file_name, bytes);
        frontend::ConversionOutcome out;
        out.converted = true;
        out.dad_fd = ::open(job.plot_file_name.c_str(), O_RDWR);
        return out;
    }
};

class VazeLink : public test::VazeTest {
protected:
    void SetUp() override {
        VazeTest::SetUp();
        converter_ = [this](frontend::ConversionJob& job) { return fake_(job); };
    }
    FakeConverter fake_;
};

TEST_F(VazeLink, OptionBlockIsTakenBlankedAndWrittenIntoTheHeader) {
    const std::string block =
        "PAG 3\nWIN SIZ 297.5 210\nWIN 2 1\nSCA 0.5\nCOP 2\nPLA 7\nROT\nROT OFF\nREM anything\n"
        "MON JanFebMrzAprMaiJunJulAugSepOktNovDez\nDEV 0 PLOTTER 0 3\nEND\n";
    test::write_file(home_ / "job.tbx", block + kDrawing);
    EXPECT_EQ(run({"tbxlink", "job"}), 0);
    ASSERT_TRUE(exec_);
    EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "job.dad"}));
    EXPECT_EQ(header_of(home_ / "job.dad"),
              header({{0, 0}, {1, 2}, {2, 0}, {4, 2}, {5, 50}, {7, 7}, {8, 2975}, {9, 2100}, {10, 2}, {11, 1},
                      {12, 1}, {13, 3}}));
    ASSERT_EQ(fake_.jobs.size(), 1u);
    EXPECT_EQ(fake_.jobs[0].display_flag, 0);
    EXPECT_EQ(fake_.jobs[0].sheet_width, 841.0);
    EXPECT_EQ(fake_.jobs[0].sheet_height, 594.0);
    EXPECT_EQ(fake_.jobs[0].month_names, "JanFebMrzAprMaiJunJulAugSepOktNovDez");

    // Every line of the block is a COM line of its former length; the drawing is untouched.
    std::string blanked;
    std::size_t start = 0;
    for (std::size_t nl; (nl = block.find('\n', start)) != std::string::npos; start = nl + 1)
        blanked += "COM" + std::string(nl - start - 3, ' ') + "\n";
    EXPECT_EQ(test::read_file(home_ / "job.tbx"), blanked + kDrawing);
    // The block is blanked once the DAD file is complete: the converter
    // meets it as it stands (the real one reads it as COM lines).
    EXPECT_EQ(fake_.host_text, block + kDrawing);

    // A second run finds no options: the defaults of link mode.
    EXPECT_EQ(run({"tbxlink", "job.tbx"}), 0);
    EXPECT_EQ(header_of(home_ / "job.dad"), header({{5, -100}, {7, -1}}));
    EXPECT_EQ(test::read_file(home_ / "job.tbx"), blanked + kDrawing);
}

TEST_F(VazeLink, DeviceLines) {
    struct Case {
        const char* dev;
        std::vector<std::pair<int, int32_t>> values;  // header values 0 to 3
    } cases[] = {
        {"DEV 0 SCREEN 0 0", {{2, -1}}},
        {"DEV 0 SCREEN 1 0", {{1, 1}, {2, -1}}},
        {"DEV 0 HP7475 0 2", {{1, 2}, {2, 4}}},
        {"DEV 0 PLOTTER 0 5", {{1, 2}, {2, 2}}},
        {"DEV 0 CALCA1 0 1", {{1, 3}, {2, 3}, {3, 4}}},
        {"DEV 0 CALCX9 0 4", {{1, 3}, {2, 1}}},
        {"DEV 0 ZETAR2 0 0", {{1, 4}, {2, 5}, {3, 103}}},
        {"DEV 0 ZETAA0 0 0", {{1, 4}, {2, 5}, {3, 5}}},
        {"DEV 0 PRINTER 0 3", {{1, 5}, {2, 0}}},
        {"DEV 0 DOCUMENT 0 0", {{1, 6}, {2, 5}}},
        {"DEV 0 PDF 0 3", {{1, 6}, {2, 0}}},
        {"DEV 0 WHATEVER 0 3", {{2, -1}}},
        {"DEV 0 SLAVE 2 0", {{0, 2}, {1, 2}, {2, 5}}},
        {"DEV 0 SLAVE 3 0\nDEV 0 PRINTER 0 0", {{1, 5}, {2, 5}}},  // the later line wins
    };
    for (const Case& c : cases) {
        set_cfg(kPlotters);
        test::write_file(home_ / "job.tbx", std::string(c.dev) + "\nEND\n" + kDrawing);
        EXPECT_EQ(run({"tbxlink", "job"}), 0) << c.dev;
        std::vector<int32_t> expected = header({{5, -100}, {7, -1}});
        for (auto [i, v] : c.values) expected[static_cast<std::size_t>(i)] = v;
        EXPECT_EQ(header_of(home_ / "job.dad"), expected) << c.dev;
    }
}

TEST_F(VazeLink, DeviceFailuresWaitForAKeyAndLeaveTheFileAsItWas) {
    struct Case {
        std::string dev;
        std::string cfg;  // TB-PLOT.CFG, none when empty
        int status;
        std::string output;
    } cases[] = {
        {"DEV 0 SLAVE 2 0", "", 2,
         "\n\nSystem configuration file TB-PLOT.CFG not found.\nTB-PLOT aborted - returning to DOS.\n\n"
         "Run TB-RUDE to configure system.\n\nPress any key to continue...\n\n"},
        {"DEV 0 SLAVE 9 0", kPlotters, 2,
         "\nPlotter number 9 not configured\nPlot aborted.\n\nPress any key to continue...\n\n"},
        {"DEV 0 PLOTTER 0 6", kPlotters, 2,
         "\nPort number 6 of the DEV line out of range 0 to 5\nPlot aborted.\n\nPress any key to continue...\n\n"},
        {"DEV 0 HP7475 0 -1", "", 2,
         "\nPort number -1 of the DEV line out of range 0 to 5\nPlot aborted.\n\nPress any key to continue...\n\n"},
        {"DEV 0 PRINTER 0", "", 2,
         "\nDEV line without a port number\nPlot aborted.\n\nPress any key to continue...\n\n"},
        {"DEV 0 SLAVE 1 0", "plotters\n0 -1 0\n", 2,
         "\n\nTB-PLOT.CFG does not begin with the number of plotters.\nTB-PLOT aborted - returning to DOS.\n\n"
         "Press any key to continue...\n\n"},
    };
    for (const Case& c : cases) {
        test::fs::remove(home_ / "tb-plot.cfg");
        if (!c.cfg.empty()) set_cfg(c.cfg);
        const std::string text = "PAG 2\n" + c.dev + "\nEND\n" + kDrawing;
        test::write_file(home_ / "job.tbx", text);
        EXPECT_EQ(run({"tbxlink", "job"}), c.status) << c.dev;
        EXPECT_EQ(output_, c.output);
        EXPECT_FALSE(exec_);
        EXPECT_EQ(test::read_file(home_ / "job.tbx"), text);
    }
}

// The host file is replaced by its blanked copy as a whole: a link to it
// stays a link, its mode stays, and nothing is left beside it.
TEST_F(VazeLink, TheHostFileIsReplacedWholeThroughALinkWithItsMode) {
    test::fs::create_directories(home_ / "real");
    test::write_file(home_ / "real/job.tbx", std::string("SCA 2\nEND\n") + kDrawing);
    test::fs::permissions(home_ / "real/job.tbx", test::fs::perms(0640));
    test::fs::create_symlink("real/job.tbx", home_ / "job.tbx");
    EXPECT_EQ(run({"tbxlink", "job"}), 0) << output_;
    EXPECT_TRUE(test::fs::is_symlink(home_ / "job.tbx"));
    EXPECT_EQ(test::read_file(home_ / "real/job.tbx"), std::string("COM  \nCOM\n") + kDrawing);
    EXPECT_EQ(test::fs::status(home_ / "real/job.tbx").permissions() & test::fs::perms::all, test::fs::perms(0640));
    EXPECT_EQ(std::distance(test::fs::directory_iterator(home_ / "real"), test::fs::directory_iterator{}), 1);
}

TEST_F(VazeLink, FilesThatCannotBeUsed) {
    EXPECT_EQ(run({"tbxlink", "nothere"}), 2);
    EXPECT_EQ(output_, "Failed to open input file nothere.tbx\n");
    EXPECT_EQ(run({"tbxlink"}), 2);
    EXPECT_EQ(output_, "Usage : tb-vaze tbxlink <filename>\n\n");

    // No GLO line: refused, and the block is kept.
    const std::string no_sheet = "SCA 2\nEND\nPE  2\nEN\n";
    test::write_file(home_ / "job.tbx", no_sheet);
    EXPECT_EQ(run({"tbxlink", "job"}), 2);
    EXPECT_EQ(output_, "Plotfile not in correct format.\nPlot aborted.\n");
    EXPECT_EQ(test::read_file(home_ / "job.tbx"), no_sheet);
    EXPECT_FALSE(exec_);
}

TEST_F(VazeLink, WithoutItsEndLineTheFileHasNoOptionBlock) {
    // Option lines, then the drawing, but no END before the GLO line, no END
    // at all, or a line without a line end before END: nothing is taken or
    // blanked, and the sheet is found from the start of the file.
    const std::string long_line = "MON " + std::string(300, 'x') + "\n";
    struct Case {
        std::string text;
        std::string output;
    } cases[] = {
        {"SCA 2\nCOP 3\nCO  Header\n" + kDrawing, ""},
        {"PAG 2\nDEV 0 PLOTTER 0 9\n" + kDrawing + "END\n", ""},
        {"COP 4\n" + long_line + "SCA 3\nEND\n" + kDrawing, "Newline not found\n"},
        {kDrawing, ""},
    };
    for (const Case& c : cases) {
        test::write_file(home_ / "job.tbx", c.text);
        EXPECT_EQ(run({"tbxlink", "job"}), 0) << c.text;
        EXPECT_EQ(output_, c.output);
        ASSERT_TRUE(exec_);
        EXPECT_EQ(test::read_file(home_ / "job.tbx"), c.text);
        EXPECT_EQ(fake_.host_text, c.text);
        EXPECT_EQ(fake_.jobs.back().sheet_width, 841.0);
        EXPECT_EQ(header_of(home_ / "job.dad"), header({{5, -100}, {7, -1}}));
    }

    // A last line without a line end: the message, then no sheet.
    test::write_file(home_ / "job.tbx", "SCA 2");
    EXPECT_EQ(run({"tbxlink", "job"}), 2);
    EXPECT_EQ(output_, "Newline not found\nPlotfile not in correct format.\nPlot aborted.\n");
    EXPECT_EQ(test::read_file(home_ / "job.tbx"), "SCA 2");
}

// An option line holds up to 255 characters with its line feed: 254 and
// the LF are a line of the block; 255 or 256 and the LF are a line without
// its line end, and the block is not taken.
TEST_F(VazeLink, OptionLinesAtTheLengthLimit) {
    for (const std::size_t length : {254u, 255u, 256u}) {
        SCOPED_TRACE(length);
        const std::string line = "CO  " + std::string(length - 4, 'x') + "\n";
        const std::string text = "COP 4\n" + line + "SCA 3\nEND\n" + kDrawing;
        test::write_file(home_ / "job.tbx", text);
        EXPECT_EQ(run({"tbxlink", "job"}), 0);
        const bool whole = length == 254;
        EXPECT_EQ(output_, whole ? "" : "Newline not found\n");
        const std::string after = test::read_file(home_ / "job.tbx");
        if (whole)
            EXPECT_EQ(after.substr(0, 6 + line.size()), "COM  \nCOM" + std::string(line.size() - 4, ' ') + "\n");
        else
            EXPECT_EQ(after, text);
    }
}

TEST_F(VazeLink, LongLineAfterTheBlockIsPartOfTheDrawing) {
    const std::string text = "COP 4\nEND\nCO  " + std::string(300, 'x') + "\n" + kDrawing;
    test::write_file(home_ / "job.tbx", text);
    EXPECT_EQ(run({"tbxlink", "job"}), 0);
    EXPECT_EQ(output_, "");
    EXPECT_EQ(header_of(home_ / "job.dad"), header({{4, 4}, {5, -100}, {7, -1}}));
    EXPECT_EQ(test::read_file(home_ / "job.tbx"), "COM  \nCOM\n" + text.substr(10));
}

TEST_F(VazeLink, NameWithoutExtensionInADirectoryWithADot) {
    test::fs::create_directory(home_ / "jobs.d");
    test::write_file(home_ / "jobs.d" / "job.tbx", "COP 2\nEND\n" + kDrawing);
    EXPECT_EQ(run({"tbxlink", "jobs.d/job"}), 0);
    ASSERT_TRUE(exec_);
    EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "jobs.d/job.dad"}));
    EXPECT_EQ(header_of(home_ / "jobs.d" / "job.dad"), header({{4, 2}, {5, -100}, {7, -1}}));
}

TEST_F(VazeLink, TheConverterOfThisBuildTakesTheBlankedFile) {
    converter_ = nullptr;  // the converter built into tb-vaze
    const std::string text = "SCA 2\nDEV 0 PLOTTER 0 0\nEND\n" + kDrawing;
    test::write_file(home_ / "job.tbx", text);
    EXPECT_EQ(run({"tbxlink", "job"}), 0);
    EXPECT_EQ(output_, "");
    ASSERT_TRUE(exec_);
    EXPECT_EQ(*exec_, (std::vector<std::string>{"tb-plot", "tb-plot", "job.dad"}));
    EXPECT_EQ(test::read_file(home_ / "job.tbx"), "COM  \nCOM" + std::string(14, ' ') + "\nCOM\n" + kDrawing);
    EXPECT_EQ(header_of(home_ / "job.dad"), header({{1, 2}, {2, 5}, {5, 200}, {7, -1}}));
    EXPECT_EQ(test::records_after_header(home_ / "job.dad"), kDrawingRecords);
}

TEST(HostSheetSearch, FirstGloLineAfterThePositionWithTextBlocksSkipped) {
    struct Case {
        std::string text;
        std::optional<std::pair<double, double>> sheet;
    } cases[] = {
        {"PO  1 1 2\nGLO 0 1 1\nglo 0 2 2\nGLO  0 841 594\n", std::pair{841.0, 594.0}},
        {"LI  1 1 2 2\nglo  0 100 50.5\n", std::pair{100.0, 50.5}},
        {"PO  1 1 0\nGLO  0 5 6\n", std::pair{5.0, 6.0}},
        {"PO  1 1 -3\nGLO  0 5 6\n", std::pair{5.0, 6.0}},
        {"PO  1 1 5\nGLO  0 5 6\n", std::nullopt},  // the text block runs to the end
        {"GL  0 5 6\nLI  1 1 2 2\n", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string text = "XX  skipped\n" + c.text;
        std::FILE* f = ::fmemopen(text.data(), text.size(), "r");
        ASSERT_TRUE(f);
        std::fseek(f, 12, SEEK_SET);
        const auto size = frontend::find_host_sheet(f);
        ASSERT_EQ(size.has_value(), c.sheet.has_value()) << c.text;
        if (size) {
            EXPECT_EQ(size->width, c.sheet->first);
            EXPECT_EQ(size->height, c.sheet->second);
            EXPECT_EQ(std::ftell(f), 12);  // the position is restored
        }
        std::fclose(f);
    }
    // The search starts where the file stands: a GLO line before it is not seen.
    std::string text = "GLO  0 5 6\nLI  1 1 2 2\n";
    std::FILE* f = ::fmemopen(text.data(), text.size(), "r");
    std::fseek(f, 11, SEEK_SET);
    EXPECT_FALSE(frontend::find_host_sheet(f));
    std::fclose(f);
}

TEST(LinkBlockLines, CommentLinesKeepTheirLength) {
    using frontend::comment_line;
    EXPECT_EQ(comment_line("SCA 2\n"), "COM  \n");
    EXPECT_EQ(comment_line("PAG 12\r\n"), "COM   \r\n");
    EXPECT_EQ(comment_line("END\n"), "COM\n");
    EXPECT_EQ(comment_line("X\n"), "C\n");
    EXPECT_EQ(comment_line("\n"), "\n");
    EXPECT_EQ(comment_line("\r\n"), "\r\n");
}

TEST(LinkBlockLines, OptionLinesAsTheyCome) {
    frontend::Options o;
    frontend::DeviceRequest d;
    frontend::apply_option_line("SCA 250\n", o, &d);  // no interactive limit
    EXPECT_EQ(o.scale, 250.0);
    frontend::apply_option_line("AUT\n", o, &d);
    EXPECT_EQ(o.scale, 0.0);
    frontend::apply_option_line("COP x\n", o, &d);  // nothing read, nothing changed
    EXPECT_EQ(o.copies, 0);
    frontend::apply_option_line("MON Jan\n", o, &d);  // a short list replaces the first names only
    EXPECT_EQ(o.month_names, "JanFebMarAprMayJunJulAugSepOctNovDec");
    frontend::apply_option_line("MON XxxYyy\n", o, &d);
    EXPECT_EQ(o.month_names, "XxxYyyMarAprMayJunJulAugSepOctNovDec");
    frontend::apply_option_line("sca 2\n", o, &d);  // option words are upper case
    EXPECT_EQ(o.scale, 0.0);
    frontend::apply_option_line("ROTATE\n", o, &d);
    EXPECT_EQ(o.rotation, 1);
    EXPECT_EQ(d.kind, frontend::DeviceRequest::None);
}

}  // namespace
