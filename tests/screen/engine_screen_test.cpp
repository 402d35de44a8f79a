// The screen drivers under the plot engine: the job values they force, a
// zoom and a restore that plot the page again, and Hercules showing every
// window of a tiled plot as a screen of its own.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dad/text_form.hpp"
#include "devices/hercules/hercules_driver.hpp"
#include "engine/engine.hpp"
#include "engine/startup.hpp"
#include "screen/screen_test_support.hpp"

namespace tb::screen::test {
namespace {

std::string dad_bytes(const std::string& text) {
    std::string out;
    dad::AssembleError err;
    EXPECT_TRUE(dad::assemble(text, out, err)) << "line " << err.line << ": " << err.message;
    return out;
}

// A spool header naming no plotter: device type, port and paper follow.
std::string header(std::vector<int32_t> values) {
    values.resize(23, 0);
    std::string s = "1000 23";
    for (int32_t v : values) s += " " + std::to_string(v);
    return s + "\n";
}

class EngineScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        tb::test::write_file("tb-plot.cfg", "1\n0 -1 0\n");
        tb::test::write_file("tb-plot.lib", dad_bytes("31 6 1000 400 10 10 10 10\n29 1 1\n"));
    }

    // Plots TEXT with the device of its header; the presenter plays KEYS.
    int plot(const std::string& text, std::vector<Key> keys, int adapter_kind = kVga) {
        tb::test::write_file("job.dad", dad_bytes(text));
        presenter_ = std::make_shared<TestPresenter>();
        presenter_->keys.assign(keys.begin(), keys.end());
        presenter_->scripted_mouse().present = false;
        engine_ = std::make_unique<engine::Engine>(console_.console());
        auto p = presenter_;
        auto opener = [p](video::KeySource&) {
            return std::unique_ptr<video::Presenter>(new ScreenRig::ForwardingPresenter(p));
        };
        engine_->make_driver = [opener, adapter_kind](int type, DeviceContext ctx) -> std::unique_ptr<DeviceDriver> {
            if (type == 1) return std::make_unique<hercules::HerculesDriver>(ctx, opener);
            ScreenSetup setup;
            setup.adapter_kind = adapter_kind;
            setup.open_presenter = opener;
            return std::make_unique<ScreenDriver>(ctx, std::move(setup));
        };
        engine::Startup s;
        return engine::run_tb_plot(*engine_, s, {"tb-plot", "job.dad"});
    }

    // The rows of a picture that hold a drawn pixel, and the columns of one row.
    static std::vector<int> rows_drawn(const video::RgbImage& img) {
        std::vector<int> rows;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (!(img.at(x, y) == video::Rgb{})) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    static std::pair<int, int> extent_of_row(const video::RgbImage& img, int y) {
        int first = -1, last = -1;
        for (int x = 0; x < img.width; ++x)
            if (!(img.at(x, y) == video::Rgb{})) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }

    tb::test::ScratchDir dir_;
    tb::test::TestConsole console_;
    std::shared_ptr<TestPresenter> presenter_;
    std::unique_ptr<engine::Engine> engine_;
};

// One page of 1000 x 1000 with a horizontal line across its middle. On VGA
// it is fitted to the height (scale 1.57) and centred across: with 638 / 2100
// and 478 / 1570 pixels a plot unit the line runs on pixel row 239 (just
// under 1 + 239 before truncation) from x 82 to 558.
const std::string kOnePage = header({0, 0, -1, 0, 3, 250, 1, 9}) +
                             "17 1 1\n21 2 1000 1000\n1 4 0 500 1000 500\n29 1 1\n";

TEST_F(EngineScreenTest, TheWholePageOnceFittedAndCentredWhateverTheJobAsks) {
    // Copies 3, scale 2.5, turned and placed bottom right: the preview shows it once, fitted.
    ASSERT_EQ(plot(kOnePage, {fkey(3)}), 0);
    ASSERT_EQ(presenter_->waits(), 1);
    const video::RgbImage& img = presenter_->shots[0].picture;
    // The line, and the help lines on text rows 32 and 33 (pixel rows 448 to 475).
    std::vector<int> rows = {239};
    for (int y = 448; y <= 475; ++y) rows.push_back(y);
    EXPECT_EQ(rows_drawn(img), rows);
    EXPECT_EQ(extent_of_row(img, 239), (std::pair<int, int>{82, 558}));
}

TEST_F(EngineScreenTest, ZoomPlotsThePageAgainInTheRectangleAndRestoreGoesBack) {
    // Zoom into the pixels (191, 207)-(287, 271) around the line: the first
    // corner 4 left and 1 up from the middle (319, 239), the second 1 left and
    // 1 down from it. Then restore the whole page, then abort.
    std::vector<Key> keys = {fkey(5), kLeftKey, kLeftKey, kLeftKey, kLeftKey, kUpKey, kEnterKey,
                             kLeftKey, kDownKey, kEnterKey, fkey(6), fkey(10)};
    ASSERT_EQ(plot(kOnePage, keys), 0);
    const auto& shots = presenter_->shots;
    // A shot at every key: the page, 6 + 3 while zooming, the zoomed page, the restored one.
    ASSERT_EQ(presenter_->waits(), 1 + 6 + 3 + 1 + 1);
    const video::RgbImage& zoomed = shots[shots.size() - 2].picture;
    const video::RgbImage& restored = shots.back().picture;
    EXPECT_EQ(restored, shots.front().picture);
    // The first corner (191, 207), the second (287, 271): the line crosses the
    // window at its middle row, magnified to the window's width on screen.
    std::vector<int> rows = rows_drawn(zoomed);
    ASSERT_FALSE(rows.empty());
    const int line_row = rows.front();
    // The corners in plot units are (229, 431) and (430, 565); fitted to the
    // width (scale 2100 / 201) and centred down, y 500 lands on row 246.
    EXPECT_EQ(line_row, 246);
    auto [first, last] = extent_of_row(zoomed, line_row);
    EXPECT_LE(first, 2);
    EXPECT_GE(last, 637);
}

TEST_F(EngineScreenTest, OverviewPlotsThePageAgainAndAbortEndsThePlot) {
    const std::string two_pages = header({0, 0, -1, 0}) + "17 1 1\n21 2 1000 1000\n1 4 0 500 1000 500\n29 1 0\n" +
                                  "17 1 2\n21 2 1000 1000\n1 4 500 0 500 1000\n29 1 1\n";
    ASSERT_EQ(plot(two_pages, {fkey(2), fkey(10)}), 0);
    ASSERT_EQ(presenter_->waits(), 2);
    EXPECT_EQ(presenter_->shots[0].picture, presenter_->shots[1].picture);

    // Next page, then the last page ends the plot.
    ASSERT_EQ(plot(two_pages, {fkey(3), fkey(3)}), 0);
    ASSERT_EQ(presenter_->waits(), 2);
    EXPECT_NE(presenter_->shots[0].picture, presenter_->shots[1].picture);
}

TEST_F(EngineScreenTest, HerculesShowsEachWindowOfATiledPlotAsAScreen) {
    // 4000 x 3000 in windows of 2000 x 1000: 2 across, 3 down, all of them (column 0), copies 2.
    const std::string tiled = header({0, 1, -1, 0, 2, 0, 0, 5, 2000, 1000, 0, 0}) +
                              "17 1 1\n21 2 4000 3000\n1 4 0 0 4000 3000\n29 1 1\n";
    ASSERT_EQ(plot(tiled, {}), 0);
    ASSERT_EQ(presenter_->waits(), 6);
    // Every window shows a different part of the diagonal.
    for (size_t i = 1; i < presenter_->shots.size(); ++i)
        EXPECT_NE(presenter_->shots[i].picture, presenter_->shots[i - 1].picture) << i;
}

}  // namespace
}  // namespace tb::screen::test
