// tb-plot with a ZETA plotter on port "file": zetagml.out is made of whole
// records and, decoded, says what the driver was told.
#include <gtest/gtest.h>

#include "calcomp/plot_job.hpp"
#include "support/decoders/zeta.hpp"

namespace tb {
namespace {

using test::decode_zeta;
using test::read_file;
using test::ScratchDir;

// The same from the trace. Sheets go home and end the plot at every page
// end; a roll advances by the page's ADVANCES and starts the next page from
// there, so its positions go on from the advance.
std::vector<std::string> expected_zeta(const std::vector<test::TraceCall>& calls, bool roll,
                                       const std::vector<long>& advances) {
    std::vector<std::string> events = {"start"};
    long x = 0, y = 0, origin = 0;
    char pen = '1';
    bool moving = false;
    auto close_move = [&] {
        if (moving) events.push_back("move_to " + std::to_string(origin + x) + " " + std::to_string(y));
        moving = false;
    };
    const std::string pens = "A1234567A1234567";
    std::size_t page = 0;
    for (const auto& c : calls) {
        if (c.name == "move_to" || c.name == "draw_to") {
            if (c.args[0] == x && c.args[1] == y) continue;
            if (c.name == "draw_to") close_move();
            x = c.args[0];
            y = c.args[1];
            if (c.name == "move_to")
                moving = true;
            else
                events.push_back("draw_to " + std::to_string(origin + x) + " " + std::to_string(y));
        } else if (c.name == "select_pen") {
            const char p = pens[static_cast<std::size_t>(c.args[0] & 15)];
            if (p == pen) continue;
            close_move();
            pen = p;
            events.push_back(std::string("pen ") + p);
        } else if (c.name == "end_page") {
            const bool last = c.args[0] == 4;
            if (roll) {
                const long to = advances.at(page);
                if (x != to || y != 0) {
                    x = to;
                    y = 0;
                    moving = true;
                }
                close_move();
                origin += to;
                if (last) events.push_back("end");
            } else {
                if (x != 0 || y != 0) moving = true;
                x = y = 0;
                close_move();
                events.push_back("end");
                pen = '1';
                if (!last) events.push_back("start");
            }
            x = y = 0;
            ++page;
        }
    }
    return events;
}

TEST(ZetaPlot, SheetAndRollPlotsThroughTbPlot) {
    struct Case {
        const char* name;
        const char* plotter;
        int rotation;
        bool roll;
        std::vector<long> advances;
    };
    const Case cases[] = {
        // A3 sheet, upright.
        {"sheet", "4 5 2", 0, false, {}},
        // A4 roll, turned: the pages lie along the roll, 100 and 50 mm
        // long, each followed by 100 mm (2000 steps) of paper.
        {"roll", "4 5 101", 1, true, {4000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ASSERT_EQ(test::run_plot(c.plotter, c.rotation), 0) << read_file("out.txt");
        const auto calls = test::read_trace("trace.txt");
        ASSERT_FALSE(calls.empty());
        const std::string out = read_file("zetagml.out");
        const auto events = decode_zeta(out);
        EXPECT_EQ(events, expected_zeta(calls, c.roll, c.advances));
        EXPECT_EQ(std::count(events.begin(), events.end(), "end"), c.roll ? 1 : 2);
        EXPECT_EQ(std::count(events.begin(), events.end(), "pen A"), 0);  // pens 2 and 9 only
    }
}

}  // namespace
}  // namespace tb
