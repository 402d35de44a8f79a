// The HP-GL driver talking with a simulated plotter on a serial line.
#include "devices/hpgl/hpgl_driver.hpp"

#include <gtest/gtest.h>

#include "common/exit_request.hpp"
#include "device_test_support.hpp"
#include "support/device_nodes.hpp"
#include "devices/plot_outputs.hpp"

#include <algorithm>

namespace tb {
namespace {

using namespace std::chrono_literals;
using test::DriverHarness;
using test::kHpglPrefix;
using test::ScopedEnv;
using test::ScratchDir;
using test::SimPlotter;
using test::write_file;

// The driver is run on a serial port whose other end is a SimPlotter that replies to queries with
// prepared answers. Those must be set before the driver call that asks: open_device identifies the
// plotter or takes its settings from a configuration file, set_scaling asks for scaling points the
// file does not give, and end_page may ask for the pen's state. The tests compare the driver's
// state, the queries and the bytes received; wait_for is used for the bytes because they arrive
// over the line while the test goes on.
constexpr int kCom1 = 3;

class HpglSerialTest : public ::testing::Test {
protected:
    HpglOptions fast() {
        HpglOptions o;
        o.port.second = 5ms;  // a 30 s read limit takes 150 ms here
        return o;
    }
    ScratchDir dir;
    ScopedEnv path{"PATH", std::nullopt};
    SimPlotter plotter;
    // Declared after plotter, since it needs that object's line name; on destruction the variable
    // is put back first.
    ScopedEnv com1{"TB_COM1", plotter.slave_name()};
};

// A null options means that OO; must not be asked, and the expected bytes are built accordingly.
struct ModelCase {
    const char* id;
    const char* options;  // answer to OO, or nullptr
    int16_t pens;
    int16_t page_mode;
};

TEST_F(HpglSerialTest, IdentificationChoosesPensAndPageMode) {
    // OO; is asked of the 7586B and 7596A alone: the answers "1 0" and "3" choose autofeed, "0"
    // and an empty one choose not-ready. An identification that matches no model, even an empty
    // one, gives 6 pens and a prompt.
    const ModelCase cases[] = {
        {"7550A", nullptr, 8, kPageAutoFeed}, {"7570A", nullptr, 8, kPageNotReady},
        {"7578A", nullptr, 8, kPageNotReady}, {"7580B", nullptr, 8, kPageNotReady},
        {"7585B", nullptr, 8, kPageNotReady}, {"7595A", nullptr, 8, kPageNotReady},
        {"7586B", "1 0", 8, kPageAutoFeed},   {"7596A", "3", 8, kPageAutoFeed},
        {"7586B", "0", 8, kPageNotReady},     {"7596A", "", 8, kPageNotReady},
        {"7440A", nullptr, 6, kPagePrompt},   {"", nullptr, 6, kPagePrompt},
        {" 7550A", nullptr, 6, kPagePrompt},  // the answer must begin with the model
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + (c.options ? c.options : "-"));
        plotter.answer("OI;", {std::string(c.id) + "\r"});
        if (c.options) plotter.answer("OO;", {std::string(c.options) + "\r"});
        // The plotter collects bytes over all the cases, so each case compares only what came
        // after this point.
        const std::size_t before = plotter.received().size();
        DriverHarness h(kCom1);
        HpglDriver d(h.ctx(), fast());
        d.open_device();
        EXPECT_EQ(d.pens(), c.pens);
        EXPECT_EQ(d.page_mode(), c.page_mode);
        EXPECT_FALSE(d.p1p2_known());
        // 300 is the limit once open_device is through; the first answer is given 30 waits, as the
        // time-out test shows.
        EXPECT_EQ(d.read_limit(), 300);
        d.close_device();
        std::string expected = kHpglPrefix + "OI;\x11" + (c.options ? "OO;\x11" : "") + "\x1b.Z";
        EXPECT_EQ(plotter.wait_for(before + expected.size()).substr(before), expected);
    }
}

TEST_F(HpglSerialTest, PenDownModeWaitsForThePenAtOpenAndAtEveryPageEnd) {
    plotter.answer("OI;", {"7475A\r"});
    // The wait ends once the third number is not zero. open_device asks three times, getting a
    // raised pen, an unreadable answer and then 100,200,1; the first page end asks twice more,
    // which with OI; makes 6 queries.
    plotter.answer("OA;", {"0,0,0\r", "junk\r", "100,200,1\r", "0,0,0\r", "5,5,2\r"});
    DriverHarness h(kCom1);
    HpglDriver d(h.ctx(), fast());
    d.open_device();
    EXPECT_EQ(d.pens(), 6);
    EXPECT_EQ(d.page_mode(), kPagePenDown);
    EXPECT_EQ(plotter.queries(), (std::vector<std::string>{"OI;", "OA;", "OA;", "OA;"}));
    d.end_page(kEndPageMore);
    EXPECT_EQ(plotter.queries().size(), 6u);
    d.end_page(kEndPageLast);  // nothing to wait for after the last page
    d.close_device();
    EXPECT_EQ(plotter.queries().size(), 6u);
    EXPECT_EQ(h.console.output(), "");
}

TEST_F(HpglSerialTest, ScalingPointsAreAskedForAtEverySetUp) {
    write_file("tb-hpgl.cfg", "PENS 8\nPAGE AUTOFEED\nEND\n");  // no P1-P2: ask the plotter
    plotter.answer("OP;", {"10080,7520,80,320\r", "garbage\r", "0,0,400,800\r"});
    DriverHarness h(kCom1);
    HpglDriver d(h.ctx(), fast());
    d.open_device();
    EXPECT_EQ(plotter.queries().size(), 0u);
    EXPECT_EQ(d.page_mode(), kPageAutoFeed);

    d.set_scaling();
    EXPECT_EQ(d.p1p2(), (std::array<int32_t, 4>{80, 320, 10080, 7520}));
    EXPECT_EQ(h.desc.origin_y, 7520);
    EXPECT_EQ(h.desc.plot_width, 2500);
    EXPECT_EQ(h.desc.plot_height, 1800);
    d.set_scaling();  // already done: nothing asked
    EXPECT_EQ(plotter.queries().size(), 1u);

    // Clearing scaling_done is what makes set_scaling ask the plotter again.
    h.desc.scaling_done = 0;
    d.set_scaling();  // an answer that does not parse keeps the points
    EXPECT_EQ(d.p1p2(), (std::array<int32_t, 4>{80, 320, 10080, 7520}));
    h.desc.scaling_done = 0;
    h.desc.orientation = 1;
    d.set_scaling();
    // Orientation 1 exchanges the axes: the width is 800 / 4 and the height 400 / 4.
    EXPECT_EQ(h.desc.plot_width, 200);
    EXPECT_EQ(h.desc.plot_height, 100);
    EXPECT_EQ(plotter.queries(), (std::vector<std::string>{"OP;", "OP;", "OP;"}));
    d.close_device();
}

// An answer beyond the device file's P1-P2 range would make the plot send
// without end (a solid fill over the whole range).
TEST_F(HpglSerialTest, ScalingPointsAnsweredOutOfRangeEndThePlot) {
    for (const char* answer : {"-2147483648,-2147483648,2147483647,2147483647", "0,0,4000001,10", "-4000001,0,0,1"}) {
        SCOPED_TRACE(answer);
        // The 7475A is waited for at open, so OA; needs a pen-down answer before set_scaling can
        // send OP;.
        plotter.answer("OI;", {"7475A\r"});
        plotter.answer("OA;", {"0,0,1\r"});
        plotter.answer("OP;", {std::string(answer) + "\r"});
        DriverHarness h(kCom1, "k");
        std::vector<std::string> notes;
        // Declared before the driver, whose options point to it, and so destroyed after it.
        PlotOutputs outputs;
        outputs.note = [&](const std::string& l) { notes.push_back(l); };
        HpglOptions o = fast();
        o.port.outputs = &outputs;
        HpglDriver d(h.ctx(), o);
        d.open_device();
        test::expect_exit_2([&] { d.set_scaling(); });
        // Both messages show the numbers separated by spaces, whereas the plotter sends commas.
        std::string spaced = answer;
        std::replace(spaced.begin(), spaced.end(), ',', ' ');
        EXPECT_EQ(h.console.output().substr(h.console.output().find("Scaling points")),
                  "Scaling points (P1 and P2) from the plotter out of range:\n" + spaced +
                      "\nPlot aborted.\n\nPress any key to continue....\n");
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], "tb-plot: " + plotter.slave_name() + ": the plotter's scaling points \"" + spaced +
                                "\" lie beyond 4000000 plotter units (100 m)");
    }
    // The ends of the range are taken.
    plotter.answer("OP;", {"-4000000,-4000000,4000000,4000000\r"});
    DriverHarness h(kCom1, "k");
    HpglDriver d(h.ctx(), fast());
    d.open_device();
    d.set_scaling();
    EXPECT_EQ(d.p1p2(), (std::array<int32_t, 4>{-4000000, -4000000, 4000000, 4000000}));
    d.close_device();
}

TEST_F(HpglSerialTest, ScalingPointsFromTheConfigurationMeanNoQueries) {
    write_file("tb-hpgl.cfg", "PAGE PENDOWN P1-P2 0 0 4000 2000 END");
    DriverHarness h(kCom1, "k");
    HpglDriver d(h.ctx(), fast());
    d.open_device();
    EXPECT_TRUE(d.p1p2_known());
    EXPECT_EQ(d.page_mode(), kPagePrompt);  // the pen-down cannot be seen without asking
    d.set_scaling();
    d.select_pen(1);
    d.move_to(1, 2);
    d.draw_to(3, 4);
    d.end_page(kEndPageMore);
    d.end_page(kEndPageLast);
    d.close_device();
    EXPECT_EQ(plotter.queries().size(), 0u);
    // The key goes to the first page end; the last page has no prompt.
    EXPECT_EQ(h.console.keys_taken(), 1u);
    const std::string expected = kHpglPrefix + "PU1,2PU;SP1;PA;PD3,4PU;SP0;PU;SP0;\x1b.Z";
    EXPECT_EQ(plotter.wait_for(expected.size()), expected);
}

TEST_F(HpglSerialTest, APlotterThatDoesNotAnswerTimesOut) {
    DriverHarness h(kCom1, "k");
    HpglDriver d(h.ctx(), fast());
    const auto start = std::chrono::steady_clock::now();
    try {
        d.open_device();
        ADD_FAILURE() << "no time-out";
    } catch (const ExitRequest& e) {
        EXPECT_EQ(e.status, 2);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);  // 30 waits
    EXPECT_EQ(h.console.output(),
              "\n\nPlotter Timed out on read operation\nCheck plotter is connected and online\n"
              "then re-submit plot\n\nPress any key to continue....\n");
    EXPECT_EQ(h.console.keys_taken(), 1u);
    // OI; went out once: a time-out ends the plot with no second try.
    EXPECT_EQ(plotter.queries(), std::vector<std::string>{"OI;"});
}

TEST_F(HpglSerialTest, ALineThatCannotBeWrittenShowsTheErrorBox) {
    const std::string box =
        "Error writing to output device\nPlot aborted\nCheck device is online and has paper\n"
        "loaded then replot\n\nPress any key to continue....\n";
    write_file("tb-hpgl.cfg", "P1-P2 0 0 4000 2000");
    {
        SCOPED_TRACE("plotter gone during the plot");
        DriverHarness h(kCom1, "k");
        HpglDriver d(h.ctx(), fast());
        d.open_device();
        plotter.close_master();
        d.select_pen(1);
        // Stays -1 if nothing is thrown, which fails the check below.
        int status = -1;
        try {
            // Output is buffered, so the failure may come from one of the draws or only from
            // end_page; both are inside the try.
            for (int i = 0; i < 1000; ++i) d.draw_to(i, i);
            d.end_page(kEndPageLast);
        } catch (const ExitRequest& e) {
            status = e.status;
        }
        EXPECT_EQ(status, 2);
        EXPECT_EQ(h.console.output(), box);
        EXPECT_EQ(h.console.keys_taken(), 1u);
    }
    const test::DeviceNode full("full", test::kFullMinor);
    for (const char* device : {"full", "no-such-tty"}) {
        SCOPED_TRACE(device);
        // Passes over this one device; the line that does not exist is still tried.
        if (device == full.path() && !full) continue;  // no device nodes here
        ScopedEnv env("TB_COM1", device);
        DriverHarness h(kCom1, "k");
        HpglDriver d(h.ctx(), fast());
        // no-such-tty fails on opening and full on writing, and both end in the same box.
        EXPECT_THROW(d.open_device(), ExitRequest);
        EXPECT_EQ(h.console.output(), box);
    }
}

}  // namespace
}  // namespace tb
