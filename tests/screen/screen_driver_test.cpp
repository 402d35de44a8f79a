// The screen preview driver: set-up per adapter, the missing adapter, the
// page-end keys, the text overlay, saved views and zooming by cursor keys
// and by mouse.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/exit_request.hpp"
#include "platform/video/text_font.hpp"
#include "screen/screen_test_support.hpp"

namespace tb::screen::test {
namespace {

// The overlay lines, as the user must see them.
constexpr std::string_view kHelp1 =
    "      F1 = Help on/off, F2 = Overview, F3 / ENTER = Continue with next page     ";
constexpr std::string_view kHelp2 =
    "      F4 = Save view, F5 = Zoom, F6 = Restore view, F10 / ESC = Abort Plot      ";
constexpr std::string_view kInvalidPosition =
    "    INVALID CURSOR POSITION SELECTED. RE-ENTER POSITION.                        ";
// Codes 0x18 to 0x1B are the arrow glyphs of the PC character set. The space after each one also
// ends the hex escape; a hex digit right behind it would be read as part of the number.
constexpr std::string_view kKeysCorner1 =
    "    Locate 1st corner of zoom window with cursor keys \x18 \x19 \x1A \x1B  then press ENTER       ";
// Longer than the 80 columns of a text row. shows_line compares the first 80 characters, and what
// it cuts off here is blanks.
constexpr std::string_view kKeysCorner2 =
    "    Locate 2nd corner of zoom window then press ENTER                                          ";
constexpr std::string_view kKeysSpeed =
    "    Use F4 key to change cursor speed                                                      ";
constexpr std::string_view kViewSaved =
    "          Current view saved. F6 will restore it after further zooming.         ";

using Window = std::array<int32_t, 4>;
using namespace std::chrono_literals;

// Whether text row ROW of the picture shows TEXT black on a COLOUR bar
// (but for the pixel column SKIP_X, where a cross-hair may run).
::testing::AssertionResult shows_line(const video::RgbImage& img, video::Mode mode, int row, std::string_view text,
                                      uint8_t colour, int skip_x = -1) {
    // The expected bar is drawn into a second framebuffer with the same font routine and compared
    // pixel by pixel. That proves text, place and colours, but not the shape of the glyphs. The
    // mode must be the one the picture was taken in, or the sizes differ.
    video::PlanarFramebuffer ref(mode);
    std::string line(text.substr(0, std::min<size_t>(text.size(), 80)));
    // Padding to the full width makes the bar part of the check: an empty text stands for a row of
    // plain bar colour.
    line.resize(80, ' ');
    video::draw_string(ref, 0, row, line, 0, colour);
    const video::RgbImage want = ref.to_rgb();
    // Text cells are 14 pixels high, so row 32 covers pixel rows 448 to 461.
    for (int y = row * 14; y < row * 14 + 14; ++y)
        for (int x = 0; x < img.width; ++x)
            if (x != skip_x && !(img.at(x, y) == want.at(x, y)))
                return ::testing::AssertionFailure() << "row " << row << " differs at pixel " << x << "," << y;
    return ::testing::AssertionSuccess();
}

// The colour index of a picture's pixel in the 16-colour palette.
int colour_at(const video::RgbImage& img, int x, int y) {
    // Gives the first palette entry with the same RGB value, or -1 for a colour outside the
    // default palette, which then fails any comparison with an index.
    const auto& pal = video::default_16_colour_palette();
    for (int i = 0; i < 16; ++i)
        if (pal[static_cast<size_t>(i)] == img.at(x, y)) return i;
    return -1;
}

// What one adapter kind must give. x1 and y1 are the last pixel column and row, so the screen is
// x1 + 1 by y1 + 1. A help_state of -1 belongs to adapters without help lines, 0 means hidden and
// 1 shown.
struct ScalingCase {
    int kind;
    double m11, m22, width, height;
    int32_t x1, y1;
    int32_t hatch;
    int16_t solid_default, help_state;
};

TEST(ScreenDriverSetUp, ScalingAndEngineValuesForEachAdapter) {
    // The plot starts at pixel 1, so the scale spreads its size over one pixel less than the last
    // column: on kind 4, 1 + 2540 * 638 / 2540 = 639. Kinds 2, 3 and 5 share one size and scale
    // but differ in solid_default and help_state.
    const ScalingCase cases[] = {
        {1, 318.0 / 2540, 198.0 / 1690, 2540, 1690, 319, 199, 15, 1, -1},
        {2, 638.0 / 2100, 478.0 / 1570, 2100, 1570, 639, 479, 25, 0, -1},
        {3, 638.0 / 2100, 478.0 / 1570, 2100, 1570, 639, 479, 25, 0, -1},
        {4, 638.0 / 2540, 348.0 / 1690, 2540, 1690, 639, 349, 25, 1, 1},
        {5, 638.0 / 2100, 478.0 / 1570, 2100, 1570, 639, 479, 25, 1, 1},
    };
    for (const ScalingCase& c : cases) {
        ScreenRig rig(c.kind);
        DeviceSettings& s = rig.harness.settings;
        // The settings start away from the expected values, so the checks at the end show that the
        // driver overrides what the user asked for.
        s.copies = 4;
        s.scale = 2.5;
        s.placement = 9;
        s.rotation = 1;
        s.window_mode = 1;
        rig.harness.desc.orientation = 1;
        rig.open();
        const DeviceDescription& d = rig.harness.desc;
        SCOPED_TRACE(c.kind);
        EXPECT_DOUBLE_EQ(d.M11, c.m11);
        EXPECT_EQ(d.M12, 0);
        EXPECT_EQ(d.M21, 0);
        EXPECT_DOUBLE_EQ(d.M22, c.m22);
        EXPECT_EQ(d.origin_x, 1);
        EXPECT_EQ(d.origin_y, 1);
        EXPECT_EQ(d.plot_width, c.width);
        EXPECT_EQ(d.plot_height, c.height);
        EXPECT_EQ((std::array<int32_t, 4>{d.limit_x0, d.limit_y0, d.limit_x1, d.limit_y1}),
                  (std::array<int32_t, 4>{1, 1, c.x1, c.y1}));
        EXPECT_EQ(d.scaling_done, 1);
        EXPECT_EQ(d.hatch_base_spacing, c.hatch);
        EXPECT_EQ(d.solid_fill_spacing, 1);
        EXPECT_EQ(d.solid_default, c.solid_default);
        EXPECT_EQ(d.orientation, 0);
        EXPECT_EQ(rig.driver->help_state(), c.help_state);
        // The whole page, fitted and centred, once, without windows.
        EXPECT_EQ(s.copies, 1);
        EXPECT_EQ(s.scale, 0.0);
        EXPECT_EQ(s.placement, 5);
        EXPECT_EQ(s.window_mode, 0);
        EXPECT_EQ(rig.presenter->shown->width(), c.x1 + 1);
        EXPECT_EQ(rig.presenter->shown->height(), c.y1 + 1);
    }
}

TEST(ScreenDriverSetUp, ScalingIsLeftAloneWhileDone) {
    ScreenRig rig(kVga);
    rig.open();
    // A value no adapter gives: it survives the next call only if set_scaling returns early while
    // scaling_done is set. Clearing the flag brings the real scale back.
    rig.harness.desc.M11 = 7;
    rig.driver->set_scaling();
    EXPECT_EQ(rig.harness.desc.M11, 7);
    rig.harness.desc.scaling_done = 0;
    rig.driver->set_scaling();
    EXPECT_DOUBLE_EQ(rig.harness.desc.M11, 638.0 / 2100);
}

TEST(ScreenDriverSetUp, NoAdapterEndsThePlotWithItsMessage) {
    ScreenRig rig(kNoAdapter, false, "x");
    // Caught by hand rather than with a throw assertion, because the exit status inside the
    // request is checked too.
    try {
        rig.driver->open_device();
        FAIL() << "open_device returned";
    } catch (const ExitRequest& r) {
        EXPECT_EQ(r.status, 2);
    }
    EXPECT_EQ(rig.harness.console.output(),
              "No graphics apaptor detected.\nPlot aborted.\n\nPress any key to continue....\n");
    // The driver really waits for the key its message asks for, and takes just one.
    EXPECT_EQ(rig.harness.console.keys_taken(), 1u);
    // The plot ends before anything is handed to the presenter.
    EXPECT_EQ(rig.presenter->shown, nullptr);
}

TEST(ScreenDriverDrawing, PensAndLinesReachTheAdapter) {
    ScreenRig rig(kEga);
    ScreenDriver& d = rig.open();
    d.select_pen(2);
    d.move_to(10, 20);
    d.draw_to(14, 22);
    d.select_pen(5);
    d.fill_box(100, 100, 103, 101);
    video::Framebuffer& fb = d.graphics()->framebuffer();
    // Pen 2 is stored as colour 12 and pen 5, used for the box, as colour 14.
    EXPECT_EQ(fb.pixel(10, 20), 12);
    EXPECT_EQ(fb.pixel(12, 21), 12);
    EXPECT_EQ(fb.pixel(14, 22), 12);
    EXPECT_EQ(fb.pixel(103, 101), 14);
    // The box includes its last column, 103, and stops there.
    EXPECT_EQ(fb.pixel(104, 101), 0);
}

struct KeyCase {
    Key key;
    int16_t engine_action;  // what the engine set before end_page
    int16_t action;
};

TEST(ScreenDriverPageEnd, KeysThatEndTheWait) {
    // F3, Enter and an ordinary key leave the action as the engine set it, which is why F3 appears
    // with both 0 and 1. F10 and Esc replace it with -1, F2 with 1.
    const KeyCase cases[] = {
        {fkey(3), 0, 0},   {kEnterKey, 0, 0},  {Key{30, 'a'}, 0, 0}, {fkey(3), 1, 1},
        {fkey(10), 0, -1}, {kEscKey, 0, -1},   {fkey(2), 0, 1},
    };
    for (const KeyCase& c : cases) {
        ScreenRig rig(kVga);
        rig.open();
        rig.keys({c.key});
        rig.request().page_action = c.engine_action;
        rig.driver->end_page(kEndPageMore);
        EXPECT_EQ(rig.request().page_action, c.action) << int(c.key.scan);
        EXPECT_EQ(rig.presenter->waits(), 1);
    }
}

// Each shot shows the screen as it stood before the key with the same index was taken: help shown,
// hidden after the first F1, shown again after the second. The line on row 460 runs under text row
// 32 (448 to 461), so hiding the help must bring it back.
TEST(ScreenDriverPageEnd, HelpLinesShownToggledAndTheScreenClearedAfter) {
    ScreenRig rig(kVga);
    ScreenDriver& d = rig.open();
    d.select_pen(3);  // colour 9 under the help lines
    d.move_to(0, 460);
    d.draw_to(639, 460);
    rig.keys({fkey(1), fkey(1), fkey(3)});
    d.end_page(kEndPageMore);
    const auto& shots = rig.presenter->shots;
    ASSERT_EQ(shots.size(), 3u);
    const video::Mode vga = video::Mode::vga_640x480;
    EXPECT_TRUE(shows_line(shots[0].picture, vga, 32, kHelp1, 7));
    EXPECT_TRUE(shows_line(shots[0].picture, vga, 33, kHelp2, 7));
    // F1 gives back what the lines covered.
    EXPECT_EQ(colour_at(shots[1].picture, 200, 460), 9);
    // The row above the line is black again, so the whole bar was removed and not just the line
    // redrawn over it.
    EXPECT_EQ(colour_at(shots[1].picture, 200, 459), 0);
    EXPECT_TRUE(shows_line(shots[2].picture, vga, 32, kHelp1, 7));
    EXPECT_EQ(d.help_state(), 1);
    // The page's picture is gone.
    EXPECT_EQ(d.graphics()->framebuffer().pixel(200, 460), 0);
    // Row 448 is the top of the first help line: the overlay goes with the page's picture.
    EXPECT_EQ(d.graphics()->framebuffer().pixel(0, 448), 0);
}

// The hidden state belongs to the driver and not to the page, so one F1 also holds for later
// pages.
TEST(ScreenDriverPageEnd, HiddenHelpStaysHiddenAtTheNextPage) {
    ScreenRig rig(kEga);
    rig.open();
    rig.keys({fkey(1), fkey(3)});
    rig.driver->end_page(kEndPageMore);
    EXPECT_EQ(rig.driver->help_state(), 0);
    rig.driver->end_page(kEndPageLast);
    // EGA: help rows 23 and 24; nothing there now.
    EXPECT_EQ(colour_at(rig.presenter->shots.back().picture, 0, 23 * 14), 0);
}

TEST(ScreenDriverPageEnd, SaveViewShowsItsMessageForThreeSecondsThenRestoreReturnsIt) {
    ScreenRig rig(kVga);
    rig.open();
    // The window differs from the full extent, so the restored one can only come from the saved
    // view.
    rig.request().current_window = {100, 200, 900, 700};
    rig.request().plot_extent = {2000, 1500};
    rig.keys({fkey(4), fkey(6)});
    rig.driver->end_page(kEndPageMore);
    const auto& shots = rig.presenter->shots;
    ASSERT_EQ(shots.size(), 3u);  // wait, the message, wait
    ASSERT_TRUE(shots[1].pause);
    EXPECT_EQ(rig.presenter->pauses, (std::vector<std::chrono::milliseconds>{3000ms}));
    const video::Mode vga = video::Mode::vga_640x480;
    EXPECT_TRUE(shows_line(shots[1].picture, vga, 32, kViewSaved, 11));
    // The message has one line, but the second row takes its colour as well, so no help text stays
    // under it.
    EXPECT_TRUE(shows_line(shots[1].picture, vga, 33, "", 11));
    EXPECT_TRUE(shows_line(shots[2].picture, vga, 32, kHelp1, 7));
    EXPECT_TRUE(shows_line(shots[2].picture, vga, 33, kHelp2, 7));
    EXPECT_EQ(rig.request().page_action, kPageActionRestore);
    EXPECT_EQ(rig.request().zoom_window, (Window{100, 200, 900, 700}));
    // Restoring does not use the view up; F6 can return to it again.
    EXPECT_TRUE(rig.driver->view_saved());
}

TEST(ScreenDriverPageEnd, RestoreWithoutASavedViewShowsTheWholePlot) {
    ScreenRig rig(kVga);
    rig.open();
    rig.request().current_window = {100, 200, 900, 700};
    rig.request().plot_extent = {2000, 1500};
    rig.keys({fkey(6)});
    rig.driver->end_page(kEndPageMore);
    EXPECT_EQ(rig.request().page_action, kPageActionRestore);
    // Without a saved view the window runs from 0, 0 to the plot's extent.
    EXPECT_EQ(rig.request().zoom_window, (Window{0, 0, 2000, 1500}));
}

TEST(ScreenDriverPageEnd, TheNextPageForgetsTheSavedViewAZoomKeepsIt) {
    ScreenRig rig(kVga);
    rig.open();
    rig.request().current_window = {1, 2, 3, 4};
    // F4 saves, F5 starts the zoom and the two Enters take both corners where the cursor starts.
    // The second corner begins 10 pixels right of and below a first one in the middle, so the zoom
    // is valid without moving.
    rig.keys({fkey(4), fkey(5), kEnterKey, kEnterKey});
    rig.driver->end_page(kEndPageMore);
    EXPECT_EQ(rig.request().page_action, kPageActionZoom);
    EXPECT_TRUE(rig.driver->view_saved());

    // F3 keeps whatever action it finds, so the zoom left over from the first call is cleared by
    // hand before the next page end.
    rig.request().page_action = 0;
    rig.keys({fkey(3)});
    rig.driver->end_page(kEndPageMore);
    EXPECT_FALSE(rig.driver->view_saved());
}

// Without help lines F1 does nothing but cost a wait, so three keys make three waits, and F4 has
// no row for its message and does not pause. The view is still saved, as F6 proves.
TEST(ScreenDriverPageEnd, CgaIgnoresHelpKeyAndSavesTheViewSilently) {
    ScreenRig rig(kCga);
    rig.open();
    rig.request().current_window = {5, 6, 7, 8};
    rig.keys({fkey(1), fkey(4), fkey(6)});
    rig.driver->end_page(kEndPageLast);
    EXPECT_EQ(rig.presenter->waits(), 3);
    EXPECT_TRUE(rig.presenter->pauses.empty());
    EXPECT_EQ(rig.request().zoom_window, (Window{5, 6, 7, 8}));
    EXPECT_EQ(rig.driver->help_state(), -1);
}

// Zoom by cursor keys on VGA: the middle of the screen is (319, 239).

TEST(ScreenDriverZoom, CursorKeysChooseTheCornersInPixels) {
    // The cursor moves 32 pixels a key. The first corner goes from (319, 239) to (383, 271), the
    // second starts in the middle again and goes to (287, 207). The window is then put in order,
    // smaller x and y first, whichever corner came first.
    ScreenRig rig(kVga);
    rig.open();
    ASSERT_FALSE(rig.driver->mouse_present());
    rig.keys({fkey(5), kRightKey, kRightKey, kDownKey, kEnterKey, kLeftKey, kUpKey, kEnterKey});
    rig.driver->end_page(kEndPageMore);
    EXPECT_EQ(rig.request().page_action, kPageActionZoom);
    EXPECT_EQ(rig.request().zoom_window, (Window{287, 207, 383, 271}));

    const auto& shots = rig.presenter->shots;
    // Eight keys, eight waits: shot 1 follows F5, shot 2 the first Right, and shot 5 the Enter
    // that fixed the first corner.
    ASSERT_EQ(shots.size(), 8u);
    const video::Mode vga = video::Mode::vga_640x480;
    // The upright of the cross-hair runs through both text rows at column 319, so that column is
    // left out of the comparison.
    EXPECT_TRUE(shows_line(shots[1].picture, vga, 32, kKeysCorner1, 11, 319));
    EXPECT_TRUE(shows_line(shots[1].picture, vga, 33, kKeysSpeed, 11, 319));
    // The cross-hair in exclusive-or through the whole screen at the middle.
    EXPECT_EQ(colour_at(shots[1].picture, 319, 0), 15);
    EXPECT_EQ(colour_at(shots[1].picture, 319, 300), 15);
    EXPECT_EQ(colour_at(shots[1].picture, 0, 239), 15);
    EXPECT_EQ(colour_at(shots[1].picture, 639, 239), 15);
    EXPECT_EQ(colour_at(shots[1].picture, 320, 240), 0);
    // Moved: the old one is gone.
    EXPECT_EQ(colour_at(shots[2].picture, 319, 100), 0);
    // One Right moves the upright from 319 to 351.
    EXPECT_EQ(colour_at(shots[2].picture, 351, 100), 15);
    // Second corner: the rubber band from (383, 271) to the middle.
    EXPECT_TRUE(shows_line(shots[5].picture, vga, 32, kKeysCorner2, 11));
    EXPECT_EQ(colour_at(shots[5].picture, 383, 100), 0);  // the first cross-hair is gone
    // The four edges of the rectangle between (319, 239) and (383, 271) are probed in turn: top,
    // bottom, left and right. The last probe shows that the inside stays empty.
    EXPECT_EQ(colour_at(shots[5].picture, 350, 239), 15);
    EXPECT_EQ(colour_at(shots[5].picture, 350, 271), 15);
    EXPECT_EQ(colour_at(shots[5].picture, 319, 250), 15);
    EXPECT_EQ(colour_at(shots[5].picture, 383, 250), 15);
    EXPECT_EQ(colour_at(shots[5].picture, 350, 250), 0);
    // Everything is cleared after the page end.
    EXPECT_EQ(rig.driver->graphics()->framebuffer().pixel(350, 239), 0);
}

TEST(ScreenDriverZoom, CursorStopsAtTheScreenEdgeAndF4SwitchesTheSpeed) {
    ScreenRig rig(kVga);
    rig.open();
    std::deque<Key>& k = rig.presenter->keys;
    k.push_back(fkey(5));
    for (int i = 0; i < 11; ++i) k.push_back(kRightKey);  // 319 + 10 * 32 = 639, then no further
    for (int i = 0; i < 8; ++i) k.push_back(kUpKey);      // 239 - 7 * 32 = 15, then 0
    // While a corner is being chosen F4 changes the step from 32 to 1 and does not save the view;
    // the check for no pauses below would catch the message.
    k.push_back(fkey(4));
    k.push_back(kLeftKey);  // by 1
    k.push_back(kEnterKey);
    k.push_back(kEnterKey);  // second corner where it starts: the middle
    rig.driver->end_page(kEndPageMore);
    // The single Left after the switch takes the first corner from 639 to 638, and the second
    // stays at (319, 239).
    EXPECT_EQ(rig.request().zoom_window, (Window{319, 0, 638, 239}));
    EXPECT_EQ(rig.driver->cursor_step(), 1);  // kept for the next zoom
    EXPECT_TRUE(rig.presenter->pauses.empty());
}

TEST(ScreenDriverZoom, ASecondCornerOnTheFirstCornersRowIsRefused) {
    ScreenRig rig(kVga);
    rig.open();
    std::deque<Key>& k = rig.presenter->keys;
    k.push_back(fkey(5));
    k.push_back(kEnterKey);  // first corner (319, 239); the second starts at (329, 249)
    // Steps of 1 are needed to reach the first corner's row: from 249 a step of 32 would jump over
    // 239 to 217.
    k.push_back(fkey(4));
    for (int i = 0; i < 10; ++i) k.push_back(kUpKey);  // (329, 239): the same row
    k.push_back(kEnterKey);
    k.push_back(kEnterKey);  // again from (329, 249)
    rig.driver->end_page(kEndPageMore);
    EXPECT_EQ(rig.request().page_action, kPageActionZoom);
    // The cursor went back to (329, 249) after the refusal. Had it stayed on row 239, the last
    // Enter would have been refused again.
    EXPECT_EQ(rig.request().zoom_window, (Window{319, 239, 329, 249}));
    ASSERT_EQ(rig.presenter->pauses, (std::vector<std::chrono::milliseconds>{3000ms}));
    const auto& shots = rig.presenter->shots;
    // The assertion on pauses ends the test if no message was shown, so there is a shot to find
    // before the iterator is used.
    auto pause = std::find_if(shots.begin(), shots.end(), [](const TestPresenter::Shot& s) { return s.pause; });
    const video::Mode vga = video::Mode::vga_640x480;
    EXPECT_TRUE(shows_line(pause->picture, vga, 32, kInvalidPosition, 12));
    // The rubber band is gone while the message shows, and the prompt is back after it.
    EXPECT_EQ(colour_at(pause->picture, 325, 239), 0);
    EXPECT_TRUE(shows_line(std::next(pause)->picture, vga, 32, kKeysCorner2, 11));
}

TEST(ScreenDriverZoom, WithoutOverlayAnInvalidCornerIsEnteredAgainSilently) {
    ScreenRig rig(kCga);  // middle (159, 99)
    rig.open();
    rig.keys({fkey(5), kEnterKey, kLeftKey, kEnterKey, kEnterKey});
    rig.driver->end_page(kEndPageMore);
    // (169, 109) moved left by 32 is (137, 109): valid at once.
    EXPECT_EQ(rig.request().zoom_window, (Window{137, 99, 159, 109}));

    // The same refusal, now for a shared column: ten steps of 1 bring the second corner from 169
    // back to 159. With no text rows there is no message and no pause, and the cursor starts at
    // (169, 109) once more.
    ScreenRig again(kCga);
    again.open();
    std::deque<Key>& k = again.presenter->keys;
    k.push_back(fkey(5));
    k.push_back(kEnterKey);
    k.push_back(fkey(4));
    for (int i = 0; i < 10; ++i) k.push_back(kLeftKey);  // (159, 109): the same column
    k.push_back(kEnterKey);
    k.push_back(kEnterKey);
    again.driver->end_page(kEndPageMore);
    EXPECT_EQ(again.request().zoom_window, (Window{159, 99, 169, 109}));
    EXPECT_TRUE(again.presenter->pauses.empty());
}

// Esc while choosing a corner does not lead back to the page's own keys: the same end_page call
// returns with the abort action.
TEST(ScreenDriverZoom, EscapeGivesUpTheZoomAndAbortsThePlot) {
    ScreenRig rig(kVga);
    rig.open();
    rig.keys({fkey(5), kRightKey, kEscKey});
    rig.driver->end_page(kEndPageMore);
    EXPECT_EQ(rig.request().page_action, kPageActionAbort);
}

// Puts the position first for the scripts below; MouseState itself takes the buttons first.
video::MouseState at(int x, int y, uint16_t buttons = 0) { return {buttons, x, y}; }

TEST(ScreenDriverZoom, MouseCornersAreFixedByAButtonPress) {
    ScreenRig rig(kVga, true);
    rig.open();
    ASSERT_TRUE(rig.driver->mouse_present());
    video::ScriptedMouse& m = rig.presenter->scripted_mouse();
    // Each entry is one reading of the mouse. Moves alone fix nothing; the corner is the position
    // at the press, with the left or the right button, and each press is followed by a reading
    // with the button up.
    m.script = {at(100, 100), at(120, 110), at(120, 110, video::mouse_button::kLeft), at(120, 110),
                at(300, 200), at(300, 200, video::mouse_button::kRight), at(300, 200)};
    rig.keys({fkey(5)});
    rig.driver->end_page(kEndPageMore);
    EXPECT_EQ(rig.request().page_action, kPageActionZoom);
    EXPECT_EQ(rig.request().zoom_window, (Window{120, 110, 300, 200}));
    // The script is used up to its last entry, so the release after the second press was read as
    // well.
    EXPECT_TRUE(m.script.empty());
    // The pointer was put in the middle for each corner.
    EXPECT_EQ(m.positions_set, (std::vector<std::pair<int, int>>{{319, 239}, {319, 239}}));
}

TEST(ScreenDriverZoom, MouseSecondCornerStartsAwayFromTheFirstAndIsReenteredWhenInvalid) {
    ScreenRig rig(kEga, true);  // middle (319, 174)
    rig.open();
    video::ScriptedMouse& m = rig.presenter->scripted_mouse();
    m.script = {at(319, 174, 1), at(319, 174),                 // first corner: the middle
                at(319, 300), at(319, 300, 1), at(319, 300),   // same column: refused
                at(400, 50, 1), at(400, 50)};
    rig.keys({fkey(5)});
    rig.driver->end_page(kEndPageMore);
    // Put in order from the corners (319, 174) and (400, 50): the second one lies higher, so its
    // row becomes the top.
    EXPECT_EQ(rig.request().zoom_window, (Window{319, 50, 400, 174}));
    EXPECT_EQ(rig.presenter->pauses.size(), 1u);
    // Three placements: the middle for the first corner, then twice 10 pixels right of and below
    // it, the second time because the corner at (319, 300) shared column 319 and was refused.
    EXPECT_EQ(m.positions_set, (std::vector<std::pair<int, int>>{{319, 174}, {329, 184}, {329, 184}}));
}

}  // namespace
}  // namespace tb::screen::test
