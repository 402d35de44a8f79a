// tb-plot with a CalComp plotter on port "file": calcomp.out, decoded,
// says what the driver was told, and every block keeps its frame.
#include <gtest/gtest.h>

#include <map>

#include "calcomp/plot_job.hpp"
#include "support/decoders/calcomp.hpp"

namespace tb {
namespace {

using test::decode_calcomp;
using test::read_file;
using test::ScratchDir;
using test::write_file;

constexpr std::string_view kInit = test::kCalcompInit;

// What the trace says the plotter should do, pen numbers through the
// default pen map; HOMES are the moves that end each page.
std::vector<std::string> expected_calcomp(const std::vector<test::TraceCall>& calls,
                                          const std::vector<std::string>& homes) {
    const int map[16] = {8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7};
    std::vector<std::string> events;
    long x = 0, y = 0;
    std::size_t page = 0;
    for (const auto& c : calls) {
        if (c.name == "move_to" || c.name == "draw_to") {
            if (c.args[0] == x && c.args[1] == y) continue;
            x = c.args[0];
            y = c.args[1];
            events.push_back(c.name + " " + std::to_string(x) + " " + std::to_string(y));
        } else if (c.name == "select_pen") {
            events.push_back("pen " + std::to_string(map[c.args[0] & 15]));
        } else if (c.name == "end_page") {
            events.push_back(homes.at(page));
            ++page;
            events.push_back("end_page");
            x = y = 0;
        }
    }
    return events;
}

TEST(CalcompPlot, RollAndSheetPlotsThroughTbPlot) {
    struct Case {
        const char* name;
        std::string plotter;
        const char* config;  // plotter3.cfg, or nullptr for none
        int rotation;
        std::vector<std::string> homes;
    };
    const Case cases[] = {
        // A2 roll, upright: each page ends 100 mm (8000 steps) beyond its
        // own plot, 100 mm and 60 mm wide.
        {"roll", "3 5 103 plotter3.cfg", "MODE PCIX\nEND\n", 0, {"move_to 16000 0", "move_to 12800 0"}},
        // A3 sheet, turned, no configuration file: home is the origin.
        {"sheet", "3 5 2", nullptr, 1, {"move_to 0 0", "move_to 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        if (c.config) write_file("plotter3.cfg", c.config);
        ASSERT_EQ(test::run_plot(c.plotter, c.rotation), 0) << read_file("out.txt");
        const auto calls = test::read_trace("trace.txt");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().name, "open_device");
        const std::string out = read_file("calcomp.out");
        EXPECT_EQ(out.compare(0, kInit.size(), kInit), 0);
        // The initialisation comes again before the second page only.
        std::size_t inits = 0;
        for (std::size_t at = out.find(kInit); at != std::string::npos; at = out.find(kInit, at + 1)) ++inits;
        EXPECT_EQ(inits, 2u);
        const auto events = decode_calcomp(out);
        EXPECT_EQ(events, expected_calcomp(calls, c.homes));
        EXPECT_GE(std::count(events.begin(), events.end(), "end_page"), 2);
    }
}

TEST(CalcompPlot, AMissingConfigurationFileEndsTbPlot) {
    ScratchDir dir;
    EXPECT_EQ(test::run_plot("3 5 1 nowhere.cfg", 0), 2);
    EXPECT_NE(read_file("out.txt").find("Failed to open configuration file nowhere.cfg.\nPlot aborted.\n"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("calcomp.out"));
}

}  // namespace
}  // namespace tb
