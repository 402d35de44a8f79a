// The engine with the real rendering services and the installed fonts and
// symbols (found along PATH, where the distribution directory comes first).
#include "engine_fixture.hpp"

#include "engine/engine_render.hpp"
#include "support/scoped_env.hpp"

namespace tb::engine::test {
namespace {

using Strings = std::vector<std::string>;

class RenderedTest : public EngineTest {
protected:
    int plot_rendered(const std::string& text) {
        write_file("job.dad", dad_bytes(text));
        return run_with([](Engine& e) { e.render = make_engine_render(e); });
    }
};

const std::string kExact = header({1, 0, 0, 0, 1, 100, 0, 1});

// Horizontal hatch spans on the scan line y: (x_start, x_end) pairs.
std::vector<std::pair<int, int>> spans_at(const Strings& log, int y) {
    std::vector<std::pair<int, int>> v;
    for (size_t i = 0; i + 1 < log.size(); ++i) {
        int x1, y1, x2, y2;
        if (std::sscanf(log[i].c_str(), "move_to %d %d", &x1, &y1) == 2 &&
            std::sscanf(log[i + 1].c_str(), "draw_to %d %d", &x2, &y2) == 2 && y1 == y && y2 == y)
            v.emplace_back(x1, x2);
    }
    return v;
}

TEST_F(RenderedTest, TextIsStrokedAndHiddenByAClip) {
    std::string body = "12 6 100 60 0 0 0 0\n2 3 100 100 3 \"AB\\x00\"\n";
    ASSERT_EQ(plot_rendered(kExact + page(1, body, 1000, 1000, 1)), 0);
    size_t drawn = calls_matching("draw_to").size();
    EXPECT_GT(drawn, 4u);

    log.clear();
    ASSERT_EQ(plot_rendered(kExact + page(1, "23 5 500 500 600 600 0\n" + body, 1000, 1000, 1)), 0);
    EXPECT_TRUE(calls_matching("draw_to").empty());
}

TEST_F(RenderedTest, TextInsideAnAreaLeavesItsBoxUnshaded) {
    std::string body =
        "15 2 8 -1\n"
        "1 10 0 0 1000 0 1000 1000 0 1000 0 0\n"
        "12 6 40 30 0 0 0 0\n"
        "2 3 400 480 3 \"AB\\x00\"\n"
        "16 0\n";
    ASSERT_EQ(plot_rendered(kExact + page(1, body, 1000, 1000, 1)), 0);
    // The box of the text runs from (400, 480) to (460, 520): the scan line
    // at 500 stops before it and starts again after it.
    auto spans = spans_at(log, 500);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].first, 1);
    EXPECT_LE(spans[0].second, 400);
    EXPECT_GE(spans[1].first, 460);
    EXPECT_EQ(spans[1].second, 999);
    // A scan line clear of the text is whole.
    EXPECT_EQ(spans_at(log, 300), (std::vector<std::pair<int, int>>{{1, 999}}));
}

TEST_F(RenderedTest, WindowCaptionIsDrawnInPenThree) {
    upright = Geometry{1, 0, 0, 1, 0, 0, 2050, 1050, 0, 0, 2050, 1050, 100};
    ASSERT_EQ(plot_rendered(header({1, 0, 0, 0, 1, 0, 0, 1, 2000, 1000, 2, 1}) + page(1, "", 4000, 3000, 1)), 0);
    // Pen 3, the cut line to the lower neighbour, then the caption's strokes
    // near the window's lower edge.
    auto pen = std::find(log.begin(), log.end(), "select_pen 3");
    ASSERT_NE(pen, log.end());
    EXPECT_EQ(*(pen + 1), "move_to 0 1000");
    EXPECT_EQ(*(pen + 2), "draw_to 2050 1000");
    EXPECT_GT(calls_matching("draw_to").size(), 10u);
}

// The library is read when the plot first calls into it: a plot without a
// call needs no tb-plot.lib; one with a call stops there without it.
TEST_F(RenderedTest, TheLibraryIsReadAtTheFirstCall) {
    tb::test::ScopedEnv path("PATH", "/nonexistent");
    std::filesystem::remove("tb-plot.lib");
    ASSERT_EQ(plot_rendered(kExact + page(1, "1 4 0 0 100 100\n", 1000, 1000, 1)), 0) << console_output();
    EXPECT_EQ(calls_matching("draw_to").size(), 1u);
    EXPECT_EQ(console_output(), "");

    log.clear();
    EXPECT_EQ(plot_rendered(kExact + page(1, "1 4 0 0 100 100\n33 3 1 0 0\n1 4 0 0 200 200\n", 1000, 1000, 1)), 2);
    EXPECT_EQ(console_output(), "Failed to open specified library file.\nPlot aborted.\n\nPress any key to continue ...\n");
    EXPECT_EQ(calls_matching("draw_to").size(), 1u);  // what came before the call
}

}  // namespace
}  // namespace tb::engine::test
