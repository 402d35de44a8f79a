// tb-plot with an HP-GL plotter in STREAM mode on port "file": hpgl01.out,
// read back frame by frame, draws what the driver was told (its trace), no
// work file is left, and hp2xx reads the whole output and every frame.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "long_axis_fixture.hpp"

namespace tb {
namespace {

using test::no_work_files;
using test::PlotLine;
using test::read_file;
using test::ScratchDir;
using test::write_file;

int run(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Assembles JOB and plots it with a trace; gives tb-plot's exit status.
int plot(const std::string& plotter_table, const std::string& job) {
    write_file("tb-plot.cfg", plotter_table);
    write_file("job.txt", job);
    const std::string dist = TB_DIST_DIR;
    if (run(dist + "/dadtool asm job.txt job.dad") != 0) return -1;
    return run("TB_TRACE=trace.txt " + dist + "/tb-plot job </dev/null >out.txt 2>&1");
}

// The lines of each page as the engine gave them to the driver.
std::vector<std::vector<PlotLine>> traced_pages(const std::string& path) {
    std::vector<std::vector<PlotLine>> pages(1);
    std::ifstream in(path);
    std::string line;
    char pen = '0';
    long x = 0, y = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string call;
        s >> call;
        long a = 0, b = 0;
        if (call == "select_pen") {
            s >> a;
            pen = HpglDriver::pen_digit(8, static_cast<int16_t>(a));
        } else if (call == "move_to") {
            s >> x >> y;
        } else if (call == "draw_to") {
            s >> a >> b;
            pages.back().push_back({pen, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(a),
                                    static_cast<int32_t>(b)});
            x = a;
            y = b;
        } else if (call == "end_page") {
            pages.emplace_back();
        }
    }
    pages.pop_back();
    return pages;
}

bool has_hp2xx() { return std::system("command -v hp2xx >/dev/null 2>&1") == 0; }

// hp2xx reads FILE; gives its log.
std::string hp2xx(const std::string& file) {
    const int rc = run("hp2xx -m png -f " + file + ".png " + file + " >hp2xx.log 2>&1");
    const std::string log = read_file("hp2xx.log");
    EXPECT_EQ(rc, 0) << log;
    EXPECT_EQ(read_file(file + ".png").substr(0, 8), "\x89PNG\r\n\x1a\n") << file;
    return log;
}

// Each frame of the output by itself, from its first instruction up to the
// pen put away before the next frame or page.
std::vector<std::string> frames_of(const std::string& out) {
    std::vector<std::string> frames;
    std::size_t start = out.find("IN;") + 3;
    for (;;) {
        const std::size_t fr = out.find("FR;", start), af = out.find("AF;IN;", start);
        if (af == std::string::npos) break;
        const std::size_t end = std::min(fr, af);
        frames.push_back(out.substr(start, end - start));
        start = end + (end == af ? 6 : 3);
    }
    return frames;
}

class LongAxisPlotTest : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST_F(LongAxisPlotTest, UprightPlotOfFourFramesAndAPageThatFitsOne) {
    write_file("tb-hpgl.cfg", "PENS 8\nPAGE STREAM\nP1-P2 0 0 4000 4000\nEND\n");
    // Page 1: 350 x 60 mm at scale 1, 3.5 frames of 100 mm; page 2 fits one.
    const std::string job =
        "1000 23 1 0 0 0 1 100 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
        "17 1 1\n21 2 3500 600\n11 1 1\n1 4 0 0 3500 600\n11 1 2\n7 4 100 100 3400 500\n"
        "11 1 3\n1 6 0 600 1750 0 3500 600\n29 1 0\n"
        "17 1 2\n21 2 500 300\n11 1 4\n1 4 0 0 500 300\n29 1 1\n";
    ASSERT_EQ(plot("1\n2 5 0\n", job), 0) << read_file("out.txt");
    const std::string outcome = read_file("out.txt");
    EXPECT_EQ(outcome.substr(0, outcome.find("tb-plot: page 1")),
              "tb-plot: plotter table tb-plot.cfg\ntb-plot: wrote hpgl01.out (2 pages, " +
                  std::to_string(std::filesystem::file_size("hpgl01.out")) + " bytes)\n");
    // The figures of the lines as drawn on the roll, before they are cut into
    // frames: 355 + 740 + 370 mm of pen-down lines on page 1, 58 mm on page 2.
    EXPECT_NE(outcome.find("tb-plot: page 1: pen down 1.47 m, pen up 0.50 m, 3 pen changes, 7 segments\n"
                           "tb-plot: page 2: pen down 0.06 m, pen up "),
              std::string::npos)
        << outcome;
    EXPECT_TRUE(no_work_files());

    const std::string out = read_file("hpgl01.out");
    const test::HpglReading r = test::read_hpgl(out);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.pages, 2);
    EXPECT_EQ(r.frames, 3);
    const auto pages = traced_pages("trace.txt");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 7u);
    // The plot starts at the beginning of the roll: the placement moved to
    // the left column.
    EXPECT_EQ(pages[0][0].x1, 4000);
    test::expect_frames_cover(r, 0, pages[0], 0, 4000, 600, 3400);
    test::expect_frames_cover(r, 1, pages[1], 0, 4000, 600, 3400);
    EXPECT_EQ(out.substr(out.size() - 9), "AF;IN;\x1b.Z");

    if (!has_hp2xx()) GTEST_SKIP() << "hp2xx is not installed";
    // It ignores FR and starts a new picture at each AF.
    const std::string log = hp2xx("hpgl01.out");
    EXPECT_NE(log.find("FR: ignored"), std::string::npos) << log;
    EXPECT_NE(log.find("Pens used: 1 2 3 \n"), std::string::npos) << log;
    EXPECT_NE(log.find("Pens used: 4 \n"), std::string::npos) << log;
    const auto frames = frames_of(out);
    ASSERT_EQ(frames.size(), 5u);  // four of page 1, one of page 2
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k);
        const std::string name = "frame" + std::to_string(k) + ".hpgl";
        write_file(name, "IN;" + frames[k]);
        const std::string log = hp2xx(name);
        const std::size_t at = log.find("Coordinate range: (");
        ASSERT_NE(at, std::string::npos) << log;
        long x0, y0, x1, y1;
        ASSERT_EQ(std::sscanf(log.c_str() + at, "Coordinate range: (%ld, %ld) ... (%ld, %ld)", &x0, &y0, &x1, &y1), 4)
            << log;
        EXPECT_TRUE(x0 >= 0 && x1 <= 4000 && y0 >= 600 && y1 <= 3400) << log;
    }
}

// Twenty plots at once in one directory, each to a plotter of its own: the
// work files never meet, every plot draws the same, nothing is left.
TEST_F(LongAxisPlotTest, ParallelPlotsInOneDirectory) {
    write_file("tb-hpgl.cfg", "PENS 8\nPAGE STREAM\nP1-P2 0 0 4000 4000\nEND\n");
    write_file("tb-plot.cfg", "1\n2 0 0\n");
    write_file("job.txt",
               "1000 23 1 0 0 0 1 100 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
               "17 1 1\n21 2 6000 600\n11 1 1\n1 6 0 0 6000 600 0 600\n11 1 2\n7 4 100 100 5900 500\n29 1 1\n");
    const std::string dist = TB_DIST_DIR;
    ASSERT_EQ(run(dist + "/dadtool asm job.txt job.dad"), 0);
    ASSERT_EQ(run("for i in $(seq 1 20); do : >out$i; (TB_LPT1=$PWD/out$i " + dist +
                  "/tb-plot job </dev/null >log$i 2>&1; echo $? >rc$i) & done; wait"),
              0);
    const std::string first = read_file("out1");
    EXPECT_EQ(test::read_hpgl(first).frames, 5);  // frame advances: six frames
    for (int i = 1; i <= 20; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(read_file("rc" + n), "0\n") << read_file("log" + n);
        EXPECT_TRUE(read_file("out" + n) == first) << "plot " << n << " differs";
    }
    EXPECT_TRUE(no_work_files());
}

// A plot killed while it sends leaves nothing of its work file: the file
// has no name from the moment it is made. The plotter is a FIFO held open
// by a reader that never reads, so the plot stops in the middle.
TEST_F(LongAxisPlotTest, AKilledPlotLeavesNoWorkFile) {
    write_file("tb-hpgl.cfg", "PENS 8\nPAGE STREAM\nP1-P2 0 0 4000 4000\nEND\n");
    write_file("tb-plot.cfg", "1\n2 0 0\n");
    std::string job = "1000 23 1 0 0 0 1 100 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n17 1 1\n21 2 30000 600\n11 1 1\n";
    for (int i = 0; i < 3000; ++i)
        job += "1 4 " + std::to_string(i * 10) + " 0 " + std::to_string(30000 - i * 10) + " 600\n";
    write_file("job.txt", job + "29 1 1\n");
    const std::string dist = TB_DIST_DIR;
    ASSERT_EQ(run(dist + "/dadtool asm job.txt job.dad"), 0);
    ASSERT_EQ(run("mkfifo plotter"), 0);
    // This shell is the reader: it opens the FIFO and never reads, so
    // tb-plot fills it and waits.
    const std::string script =
        "TB_LPT1=$PWD/plotter " + dist + "/tb-plot job </dev/null >out.txt 2>&1 & plot=$!; "
        "exec 3<plotter; "
        "for i in $(seq 1 100); do "
        "  ls -l /proc/$plot/fd 2>/dev/null | grep -q 'longaxis.work.*(deleted)' && break; sleep 0.05; done; "
        "ls -l /proc/$plot/fd 2>/dev/null | grep -q 'longaxis.work.*(deleted)'; held=$?; "
        "kill -9 $plot; wait $plot 2>/dev/null; exec 3<&-; exit $held";
    write_file("kill.sh", script + "\n");
    EXPECT_EQ(run("sh kill.sh"), 0) << "the plot never held its work file: " << read_file("out.txt");
    EXPECT_TRUE(no_work_files());
}

// The shipped longaxis.cfg, named in the plotter table and found along
// PATH, with the plot turned: a drawing 3 m long on frames of 1189 mm.
TEST_F(LongAxisPlotTest, TurnedPlotWithTheShippedConfiguration) {
    // Its remarks hide no keyword: every setting is read, up to the last line.
    const HpglConfig cfg = parse_hpgl_config(read_file(std::string(TB_DIST_DIR) + "/longaxis.cfg"));
    EXPECT_EQ(cfg.pens, 8);
    EXPECT_EQ(cfg.page_mode, kPageStream);
    EXPECT_EQ(cfg.p1p2, (std::array<int32_t, 4>{0, 0, 47560, 33640}));
    EXPECT_EQ(cfg.shade, 10);

    const std::string job =
        "1000 23 1 0 0 0 1 100 1 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
        "17 1 1\n21 2 800 30000\n11 1 1\n1 4 0 0 800 30000\n11 1 2\n7 4 50 50 750 29950\n29 1 1\n";
    ASSERT_EQ(plot("1\n2 5 105 longaxis.cfg\n", job), 0) << read_file("out.txt");
    const std::string outcome = read_file("out.txt");
    EXPECT_EQ(outcome.substr(0, outcome.find("tb-plot: page 1")),
              "tb-plot: plotter table tb-plot.cfg\ntb-plot: wrote hpgl01.out (1 page, " +
                  std::to_string(std::filesystem::file_size("hpgl01.out")) + " bytes)\n");
    EXPECT_TRUE(no_work_files());

    const std::string out = read_file("hpgl01.out");
    const test::HpglReading r = test::read_hpgl(out);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.pages, 1);
    EXPECT_EQ(r.frames, 2);
    const auto pages = traced_pages("trace.txt");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].size(), 5u);
    test::expect_frames_cover(r, 0, pages[0], 0, 47560, 600, 33040);

    if (!has_hp2xx()) GTEST_SKIP() << "hp2xx is not installed";
    const std::string log = hp2xx("hpgl01.out");
    EXPECT_NE(log.find("Pens used: 1 2 \n"), std::string::npos) << log;
}

}  // namespace
}  // namespace tb
