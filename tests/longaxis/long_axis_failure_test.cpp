// Long-axis plotting when something goes wrong: configuration errors, work
// files that cannot be created or written, a plotter that does not answer.
// Whatever ends the plot, no work file is left behind, and no other file is
// ever written through a work file's name.
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>

#include "common/exit_request.hpp"
#include "long_axis_fixture.hpp"
#include "support/device_nodes.hpp"

namespace tb {
namespace {

using namespace std::chrono_literals;
using test::DriverHarness;
using test::kHpglPrefix;
using test::no_work_files;
using test::status_of;
using test::read_file;
using test::ScopedEnv;
using test::ScratchDir;
using test::SimPlotter;
using test::StreamPlotter;
using test::open_work_files;
using test::write_file;

namespace fs = std::filesystem;

class LongAxisFailureTest : public ::testing::Test {
protected:
    ScratchDir dir;
    ScopedEnv path{"PATH", std::nullopt};
};

const std::string kFrame1000 = "PAGE STREAM P1-P2 0 0 1000 2000 END";

// A drawing three frames long on a 1000-unit frame.
void draw_long(HpglDriver& d) {
    d.select_pen(1);
    d.move_to(900, 700);
    d.draw_to(-2500, 1300);
}

TEST_F(LongAxisFailureTest, ConfigurationErrorsEndThePlotAndLeaveNoWorkFile) {
    struct Case {
        const char* name;
        const char* config;
        std::string output;
    };
    const std::string no_room =
        "Scaling points P1 and P2 leave no room for long axis plotting.\nPlot aborted.\n\n"
        "Press any key to continue....\n";
    const Case cases[] = {
        {"no scaling points", "PAGE STREAM END",
         "Scaling point (P1 and P2) coordinates not found in\nconfiguration file tb-hpgl.cfg.\nPlot aborted.\n\n"
         "Consult device configuration section of TAMBIRX PLOT\ndocumantation.\n\n"
         "Press any key to continue .....\n\n"},
        {"no frame length", "PAGE STREAM P1-P2 500 0 500 4000 END", no_room},
        {"roll too narrow for its margins", "PAGE STREAM P1-P2 0 0 1000 1200 END", no_room},
        {"frame under 10 mm", "PAGE STREAM P1-P2 100 0 499 4000 END",
         "Error in configuration file tb-hpgl.cfg\n"
         "line 1: P1-P2 gives a panel of 399 plotter units; STREAM needs at least 400 (10 mm).\n"
         "Plot aborted.\n\nPress any key to continue....\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir sub;
        {
            StreamPlotter p(c.config, 0, "k");
            EXPECT_EQ(status_of([&] {
                          p.d.open_device();
                          p.d.set_scaling();
                      }),
                      2);
            EXPECT_EQ(p.h.console.output(), c.output);
            EXPECT_EQ(p.h.console.keys_taken(), 1u);
        }
        EXPECT_TRUE(no_work_files());
    }
}

TEST_F(LongAxisFailureTest, AWorkFileThatCannotBeCreatedEndsThePlot) {
    // The plotter on lpt1 writes into this directory; the work file cannot
    // be made where the plot runs.
    write_file("tb-hpgl.cfg", kFrame1000);
    write_file("plotter", "");
    ScopedEnv lpt("TB_LPT1", (dir.path() / "plotter").string());
    ScopedEnv p("PATH", dir.path().string());
    const fs::path here = fs::current_path();
    fs::current_path("/proc");
    DriverHarness h(0, "k");
    {
        HpglDriver d(h.ctx());
        EXPECT_EQ(status_of([&] { d.open_device(); }), 2);
    }
    fs::current_path(here);
    EXPECT_EQ(h.console.output(), "Failed to open long axis work file.\nPlot aborted.\n");
    EXPECT_EQ(h.console.keys_taken(), 0u);
}

// A work file that cannot grow: the plot ends rather than losing frames.
TEST_F(LongAxisFailureTest, AWorkFileThatCannotBeWrittenEndsThePlot) {
    const test::DeviceNode null("null", test::kNullMinor);
    if (!null) GTEST_SKIP() << "device nodes cannot be made here";
    ScopedEnv lpt("TB_LPT1", null.path());  // the plotter's bytes are not limited
    write_file("tb-hpgl.cfg", kFrame1000);
    DriverHarness h(0, "k");
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        int status = 99;
        {
            HpglDriver d(h.ctx());
            try {
                d.open_device();
                d.set_scaling();
                d.select_pen(1);
                for (int i = 0; i < 2000; ++i) d.draw_to(-10 - i, 700 + (i % 2));
                d.end_page(kEndPageLast);
                d.close_device();
                status = 0;
            } catch (const ExitRequest& e) {
                status = e.status;
            }
        }
        _exit(status);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 2);
    EXPECT_EQ(h.console.output(), "Error writing to long axis work file.\nPlot aborted.\n");
    EXPECT_TRUE(no_work_files());
}

// A plotter on com1 that gives its hard-clip limits once and then falls
// silent: the plot ends at the second page's scaling with the time-out box.
TEST_F(LongAxisFailureTest, APlotterThatStopsAnsweringLeavesNoWorkFile) {
    SimPlotter plotter;
    ScopedEnv com1("TB_COM1", plotter.slave_name());
    write_file("tb-hpgl.cfg", "PENS 8 PAGE STREAM END");
    plotter.answer("OH;", {"-100,-200,16000,11000\r"});
    {
        DriverHarness h(3, "k");
        HpglOptions fast;
        fast.port.second = 5ms;
        HpglDriver d(h.ctx(), fast);
        d.open_device();
        d.set_scaling();
        EXPECT_EQ(d.p1p2(), (std::array<int32_t, 4>{16000, 400, -100, 10400}));
        EXPECT_EQ(h.desc.limit_x1, -100 - 4000000);
        d.select_pen(2);
        d.move_to(100, 1000);
        d.draw_to(-200, 1000);
        d.end_page(kEndPageMore);
        plotter.answer("OH;", {});
        h.desc.scaling_done = 0;
        EXPECT_EQ(status_of([&] { d.set_scaling(); }), 2);
        EXPECT_EQ(h.console.output(),
                  "\n\nPlotter Timed out on read operation\nCheck plotter is connected and online\n"
                  "then re-submit plot\n\nPress any key to continue....\n");
        EXPECT_EQ(open_work_files(), 1);
    }
    EXPECT_EQ(open_work_files(), 0);
    EXPECT_TRUE(no_work_files());
    EXPECT_EQ(plotter.queries(), (std::vector<std::string>{"OH;", "OH;"}));
    const std::string want = kHpglPrefix +
                             "IN;OH;\x11PU100,1000PU;SP2;PA;PD-100,1000PU;SP0;"
                             "FR;PU16000,1000PU;SP2;PA;PD15900,1000PU;SP0;AF;IN;OH;\x11";
    EXPECT_EQ(plotter.wait_for(want.size()), want);
}

// Hard-clip limits from the plotter that leave a frame under 10 mm end the
// plot as such scaling points in the configuration do; 10 mm is enough.
TEST_F(LongAxisFailureTest, APlotterWithATinyFrameIsRefused) {
    SimPlotter plotter;
    ScopedEnv com1("TB_COM1", plotter.slave_name());
    write_file("tb-hpgl.cfg", "PENS 8 PAGE STREAM END");
    for (const auto& [answer, status] : {std::pair{"5,0,4,147483648\r", 2}, std::pair{"0,0,399,11000\r", 2},
                                         std::pair{"0,0,400,11000\r", 0}}) {
        SCOPED_TRACE(answer);
        plotter.answer("OH;", {answer});
        DriverHarness h(3, "k");
        HpglOptions fast;
        fast.port.second = 5ms;
        HpglDriver d(h.ctx(), fast);
        d.open_device();
        EXPECT_EQ(status_of([&] {
                      d.set_scaling();
                      throw ExitRequest{0};
                  }),
                  status);
        if (status == 2) {
            EXPECT_EQ(h.console.output(),
                      "Scaling points P1 and P2 leave no room for long axis plotting.\nPlot aborted.\n\n"
                      "Press any key to continue....\n");
        }
        d.close_device();
    }
    EXPECT_TRUE(no_work_files());
}

// Files and links under names a work file might have are never touched: the
// work file is private and nameless.
TEST_F(LongAxisFailureTest, WorkFilesNeverTouchOtherFiles) {
    write_file("precious", "keep me");
    fs::create_symlink("precious", "longaxis.w01");
    write_file("longaxis.work", "not ours");
    {
        StreamPlotter p(kFrame1000);
        p.d.open_device();
        p.d.set_scaling();
        draw_long(p.d);
        p.d.end_page(kEndPageMore);
        draw_long(p.d);
        p.d.end_page(kEndPageLast);
        p.d.close_device();
    }
    EXPECT_EQ(read_file("precious"), "keep me");
    EXPECT_EQ(read_file("longaxis.w01"), "keep me");
    EXPECT_EQ(read_file("longaxis.work"), "not ours");
    EXPECT_EQ(open_work_files(), 0);
    const test::HpglReading r = test::read_hpgl(read_file("hpgl01.out"));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.frames, 6);
}

}  // namespace
}  // namespace tb
