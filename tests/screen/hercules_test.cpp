// The Hercules screen driver: dots in the four banks, the display
// controller programming, scaling and engine values, and the page ends.
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "devices/hercules/hercules_driver.hpp"
#include "screen/screen_test_support.hpp"

namespace tb::hercules {
namespace {

using screen::test::TestPresenter;
using Dots = std::vector<std::pair<int, int>>;

// Driver, harness and recording presenter for one test. The factory given to the driver wraps the
// shared TestPresenter in a ForwardingPresenter, so the test can still queue keys and look at the
// pictures through the plain pointer.
struct HerculesRig {
    HerculesRig() : harness(-1) {
        auto p = std::make_shared<TestPresenter>();
        presenter = p.get();
        driver = std::make_unique<HerculesDriver>(harness.ctx(), [p](video::KeySource&) {
            return std::unique_ptr<video::Presenter>(new screen::test::ScreenRig::ForwardingPresenter(p));
        });
    }
    HerculesDriver& open() {
        driver->open_device();
        driver->set_scaling();
        return *driver;
    }
    std::span<const uint8_t, 0x8000> memory() const { return driver->card().memory.memory(); }
    // Counts over all 0x8000 bytes, not just the visible ones: 348 rows are 87 in each bank, or 87
    // * 90 = 7830 of its 8192 bytes. A dot written past the picture therefore spoils the count
    // too.
    int dots_set() const {
        int n = 0;
        for (uint8_t b : memory()) n += __builtin_popcount(b);
        return n;
    }

    // Declared before the driver, which is built on its context, so that it is constructed first
    // and destroyed last.
    tb::test::DriverHarness harness;
    TestPresenter* presenter = nullptr;
    std::unique_ptr<HerculesDriver> driver;
};

TEST(HerculesDriver, DiagonalOfTheScreenSetsTheCornerBitsInTheirBanks) {
    HerculesRig rig;
    HerculesDriver& d = rig.open();
    d.move_to(0, 0);
    d.draw_to(719, 347);
    EXPECT_EQ(rig.memory()[0] & 0x80, 0x80);
    // Dot (719, 347): 347 % 4 = 3 gives the bank, 347 / 4 = 86 the row in it, 719 / 8 = 89 the
    // byte, and x & 7 = 7 the lowest bit.
    EXPECT_EQ(rig.memory()[3 * 0x2000 + 86 * 90 + 89] & 0x01, 0x01);
    EXPECT_EQ(32405, 3 * 0x2000 + 86 * 90 + 89);
    // The width is the longer side, so the line has one dot in each of the 720 columns.
    EXPECT_EQ(rig.dots_set(), 720);
    // Row 1 lies in bank 1.
    EXPECT_EQ(rig.memory()[0x2000], 0x30);  // dots (2, 1) and (3, 1)
}

// Exact halves go towards the end point, so direction matters: from (0, 0) to (4, 2) column 1 lies
// at 0.5 and gets row 1, but from (4, 2) back to (0, 0) it gets row 0.
TEST(HerculesDriver, BresenhamStepsFromTheCurrentPointTowardsTheEnd) {
    struct Case {
        int x1, y1, x2, y2;
        Dots dots;
    };
    const Case cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {10, 10, 12, 15, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {12, 14}, {12, 15}}},
        {12, 15, 10, 10, {{12, 15}, {12, 14}, {11, 13}, {11, 12}, {10, 11}, {10, 10}}},
        {7, 3, 7, 3, {{7, 3}}},
        {5, 9, 2, 9, {{5, 9}, {4, 9}, {3, 9}, {2, 9}}},
    };
    for (const Case& c : cases) {
        Dots got;
        // Dots is a vector, so this comparison also fixes the order of the dots; the driver check
        // below sees only which ones are set.
        bresenham_line(c.x1, c.y1, c.x2, c.y2, [&](int x, int y) { got.emplace_back(x, y); });
        EXPECT_EQ(got, c.dots) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;

        HerculesRig rig;
        HerculesDriver& d = rig.open();
        d.move_to(c.x1, c.y1);
        d.draw_to(c.x2, c.y2);
        for (auto [x, y] : c.dots) EXPECT_EQ(rig.driver->card().memory.pixel(x, y), 1);
        // With each listed dot found set, an equal count means that no other dot was touched.
        EXPECT_EQ(rig.dots_set(), static_cast<int>(c.dots.size()));
    }
}

TEST(HerculesDriver, EveryPenSetsDotsAndNoneClears) {
    HerculesRig rig;
    HerculesDriver& d = rig.open();
    d.move_to(0, 5);
    d.draw_to(9, 5);
    // Pen 0 draws like the others. The column meets the row at (5, 5), so its 10 dots add 9, and
    // the box adds none.
    d.select_pen(0);
    d.move_to(5, 0);
    d.draw_to(5, 9);
    d.fill_box(0, 0, 100, 100);
    EXPECT_EQ(rig.memory()[1 * 0x2000 + 90] , 0xFF);  // row 5: bank 1, row 1; x 0..7
    EXPECT_EQ(rig.dots_set(), 10 + 9);
}

TEST(HerculesDriver, ControllerTablesModePortAndTextScreen) {
    HerculesRig rig;
    const HerculesCard& card = rig.driver->card();
    rig.open();
    EXPECT_EQ(card.controller,
              (ControllerTable{0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00}));
    EXPECT_EQ(card.mode_control, 0x0A);
    EXPECT_EQ(rig.presenter->shown, &card.memory);
    rig.driver->move_to(0, 0);
    rig.driver->draw_to(719, 0);
    rig.driver->close_device();
    EXPECT_EQ(card.controller,
              (ControllerTable{0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C}));
    EXPECT_EQ(card.mode_control, 0x28);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(card.text_cell(i), 0x0720) << i;
}

TEST(HerculesDriver, ScalingAndEngineValues) {
    HerculesRig rig;
    DeviceSettings& s = rig.harness.settings;
    // Set to values the driver must replace, so that a setting it leaves alone shows up below.
    s.copies = 3;
    s.scale = 1.5;
    s.placement = 1;
    s.rotation = 1;
    rig.harness.desc.orientation = 1;
    rig.open();
    const DeviceDescription& d = rig.harness.desc;
    // The full plot width of 2540 units lands on the last column, 719, with the origin at 0.
    EXPECT_DOUBLE_EQ(d.M11, 719.0 / 2540);
    EXPECT_DOUBLE_EQ(d.M22, 347.0 / 1690);
    EXPECT_EQ(d.M12, 0);
    EXPECT_EQ(d.M21, 0);
    EXPECT_EQ(d.origin_x, 0);
    EXPECT_EQ(d.origin_y, 0);
    EXPECT_EQ(d.plot_width, 2540);
    EXPECT_EQ(d.plot_height, 1690);
    EXPECT_EQ((std::array<int32_t, 4>{d.limit_x0, d.limit_y0, d.limit_x1, d.limit_y1}),
              (std::array<int32_t, 4>{0, 0, 719, 347}));
    EXPECT_EQ(d.scaling_done, 1);
    EXPECT_EQ(d.solid_fill_spacing, 1);
    EXPECT_EQ(d.hatch_base_spacing, 25);
    EXPECT_EQ(d.orientation, 0);
    EXPECT_EQ(s.copies, 1);
    EXPECT_EQ(s.scale, 0.0);
    EXPECT_EQ(s.placement, 5);

    // All windows: each shown once.
    HerculesRig tiled;
    tiled.harness.settings.copies = 12;
    tiled.harness.settings.window_mode = 1;
    tiled.harness.settings.windows_across = 2;
    tiled.harness.settings.windows_down = 3;
    tiled.open();
    // With windows on, the 12 copies asked for become 2 * 3 = 6, not 1 as above.
    EXPECT_EQ(tiled.harness.settings.copies, 6);
    EXPECT_EQ(tiled.harness.settings.window_mode, 1);
}

TEST(HerculesDriver, EachPageEndWaitsForAKeyThenClears) {
    HerculesRig rig;
    HerculesDriver& d = rig.open();
    rig.presenter->keys = {kEscKey};
    for (int16_t kind : {kEndPageMore, kEndPageLast}) {
        d.move_to(0, 0);
        d.draw_to(100, 0);
        d.end_page(kind);
        EXPECT_EQ(rig.dots_set(), 0);
        ASSERT_FALSE(rig.presenter->shots.empty());
        // The shot was taken while the driver waited, so the line is still in it although the
        // card's memory is already empty.
        EXPECT_EQ(rig.presenter->shots.back().picture.at(50, 0), (video::Rgb{255, 255, 255}));
    }
    EXPECT_EQ(rig.presenter->waits(), 2);
    // Esc was the queued key, yet no action is set: here a key just ends the wait.
    EXPECT_EQ(rig.harness.request.page_action, kPageActionNone);
}

}  // namespace
}  // namespace tb::hercules
