#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "render/stroke_text.hpp"
#include "render_test_support.hpp"

namespace tb::render {
namespace {

using testing::FakeHost;
using testing::make_font;
using testing::Segment;

constexpr int16_t C = kStrokeCommand;

// A bar down the left edge of the cell: cell (0, 0) to (0, 24000), whatever
// the pitch (x reference 0 puts glyph x -12000 on cell x 0 for proportional
// pitch too).
testing::TestGlyph bar(int code, int16_t advance) { return {code, advance, 0, 12000, {{-12000, 0}, {-12000, 24000}}}; }

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        text.set_fonts({make_font({bar('A', 12000), bar('B', 24000), bar('C', 6000),
                                   // a line across the middle of the cell
                                   {'D', 24000, 0, 12000, {{-12000, 12000}, {12000, 12000}}},
                                   bar(200, 24000), bar('\n', 6000)})});
    }
    // The start of each drawn stroke: the pen position of its character.
    std::vector<Point> stroke_starts() const {
        std::vector<Point> v;
        for (const Segment& s : host.device) v.push_back({s.x1, s.y1});
        return v;
    }
    FakeHost host;
    StrokeText text{host};
};

TEST_F(TextTest, FixedPitchStepsAndBox) {
    text.set_attributes(100, 60, 0, 0, 0, 0);
    text.draw(1000, 1000, "ABC");
    EXPECT_EQ(stroke_starts(), (std::vector<Point>{{1000, 1000}, {1060, 1000}, {1120, 1000}}));
    for (const Segment& s : host.device) {  // the bar runs down the cell's full height
        EXPECT_EQ(s.x2, s.x1);
        EXPECT_NEAR(s.y2, 1100, 1);
    }
    auto box = text.text_box(1000, 1000, "ABC");
    EXPECT_EQ(box, (std::array<Point, 4>{{{1000, 1000}, {1180, 1000}, {1180, 1100}, {1000, 1100}}}));
}

TEST_F(TextTest, ProportionalPitchUsesAdvancesSpacingAndXReference) {
    text.set_attributes(100, 60, 10, 0, 0, 1);
    text.draw(1000, 1000, "ABC");
    // advance 12000 of 24000 is half the width: 30 + spacing 10; then 60 + 10
    EXPECT_EQ(stroke_starts(), (std::vector<Point>{{1000, 1000}, {1040, 1000}, {1110, 1000}}));
    EXPECT_EQ(text.text_box(1000, 1000, "ABC")[1], (Point{1135, 1000}));

    // The x reference moves the glyph under the pen for proportional pitch only.
    text.set_fonts({make_font({{'A', 12000, 6000, 12000, {{-12000, 0}, {-12000, 24000}}}})});
    host.device.clear();
    text.draw(1000, 1000, "A");
    text.set_attributes(100, 60, 10, 0, 0, 0);
    text.draw(2000, 1000, "A");
    EXPECT_EQ(stroke_starts(), (std::vector<Point>{{985, 1000}, {2000, 1000}}));
}

TEST_F(TextTest, PitchIsTheLowSixteenBits) {
    text.set_attributes(100, 60, 0, 0, 0, 65537);
    EXPECT_TRUE(text.attributes().proportional());
    text.set_attributes(100, 60, 0, 0, 0, 2);
    EXPECT_FALSE(text.attributes().proportional());
}

TEST_F(TextTest, AngleNinetyRunsUpThePage) {
    text.set_attributes(100, 60, 0, 90, 0, 0);
    text.draw(1000, 1000, "ABC");
    EXPECT_EQ(stroke_starts(), (std::vector<Point>{{1000, 1000}, {1000, 940}, {1000, 880}}));
    auto box = text.text_box(1000, 1000, "ABC");
    EXPECT_EQ(box[0], (Point{1000, 1000}));
    EXPECT_EQ(box[1], (Point{1000, 820}));
    // The cell's height now runs along +x (sin 90 truncated to 99 of 100).
    EXPECT_EQ(box[3], (Point{1099, 1000}));
}

TEST_F(TextTest, SlantLeansTheTopForwardAndKeepsTheBottom) {
    text.set_attributes(100, 60, 0, 0, 0, 0);
    auto upright = text.text_box(1000, 1000, "A");
    text.set_attributes(100, 60, 0, 0, 15, 0);
    auto slanted = text.text_box(1000, 1000, "A");
    EXPECT_NEAR(slanted[0].x - slanted[3].x, std::lround(100 * std::sin(15 * M_PI / 180)), 1);
    EXPECT_NEAR(slanted[3].x, upright[3].x, 1);
    EXPECT_NEAR(slanted[3].y, upright[3].y, 1);
}

TEST_F(TextTest, DeviceMatrixScalesGlyphs) {
    host.scale_x = 2;
    host.scale_y = -2;
    host.origin_y = 5000;
    text.set_attributes(100, 60, 0, 0, 0, 0);
    text.draw(1000, 1000, "AB");
    ASSERT_EQ(host.device.size(), 2u);
    EXPECT_EQ(host.device[0].x1, 2000);
    EXPECT_EQ(host.device[0].y1, 3000);
    EXPECT_NEAR(host.device[0].y2, 2800, 1);  // the cell's 100 plot units down are 200 device units
    EXPECT_EQ(host.device[1].x1, 2120);
}

TEST_F(TextTest, WithoutValidTransformTheLastCombinationIsKept) {
    text.set_attributes(100, 60, 0, 0, 0, 0);
    text.draw(0, 0, "A");
    host.scale_y = 3;
    host.valid = false;
    host.device.clear();
    text.draw(0, 0, "A");
    ASSERT_EQ(host.device.size(), 1u);
    EXPECT_NEAR(host.device[0].y2, 100, 1);
    host.valid = true;
    host.device.clear();
    text.draw(0, 0, "A");
    EXPECT_NEAR(host.device[0].y2, 300, 1);
}

TEST_F(TextTest, TextBeyondTheClipIsSkippedWhole) {
    text.set_attributes(100, 60, 0, 0, 0, 0);
    host.clip = {0, 0, 500, 500};
    text.draw(1000, 1000, "ABC");
    text.draw(100, -400, "ABC");  // above the clip: the box ends at y -300
    EXPECT_TRUE(host.device.empty());
    EXPECT_TRUE(host.events.empty());
}

TEST_F(TextTest, TextHalfOutsideIsClippedInDeviceUnits) {
    text.set_attributes(100, 60, 0, 0, 0, 0);
    host.clip = {0, 0, 1030, 5000};
    text.draw(1000, 1000, "ADB");
    // A's bar at 1000 is inside; D (1060..1120) and B (1120) lie beyond.
    ASSERT_EQ(host.device.size(), 1u);
    EXPECT_EQ(host.device[0], (Segment{1000, 1000, 1000, host.device[0].y2}));
    // D drawn at the pen is cut at the clip's edge.
    host.device.clear();
    text.draw(1000, 1000, "D");
    ASSERT_EQ(host.device.size(), 1u);
    EXPECT_EQ(host.device[0].x1, 1000);
    EXPECT_EQ(host.device[0].x2, 1030);
}

TEST_F(TextTest, TextInsideAnAreaCutsItsBoxOut) {
    text.set_attributes(100, 60, 0, 0, 0, 0);
    host.collecting = true;
    text.draw(1000, 1000, "AB");
    EXPECT_EQ(host.lines, (std::vector<Segment>{{1000, 1000, 1120, 1000},
                                                 {1120, 1000, 1120, 1100},
                                                 {1120, 1100, 1000, 1100},
                                                 {1000, 1100, 1000, 1000}}));
    EXPECT_EQ(host.line_types, (std::vector<int32_t>{-1, -1, -1, -1}));
    EXPECT_EQ(host.events, (std::vector<std::string>{"style -1 0", "style back", "private area", "text on",
                                                     "text off", "area restored"}));
    EXPECT_TRUE(host.collecting);
    EXPECT_EQ(host.device.size(), 2u);
}

TEST_F(TextTest, FilledGlyphPartsAreShadedInDeviceUnits) {
    text.set_fonts({make_font({
        {'F', 24000, 0, 12000, {{C, kFillBegin}, {-12000, 0}, {-12000, 24000}, {0, 24000}, {C, kFillEnd}, {C, kPenUp},
                                {0, 0}, {12000, 0}}},
        {'G', 24000, 0, 12000, {{C, kFillBegin}, {-12000, 0}, {-12000, 24000}}},  // left open by the font
    })});
    text.set_attributes(100, 60, 0, 0, 0, 0);
    text.draw(1000, 1000, "FG");
    EXPECT_EQ(host.events, (std::vector<std::string>{"text on", "area start 9 -1", "area end (text)",
                                                     "area start 9 -1", "area end (text)", "text off"}));
    // The filled part's two strokes and G's one are edges; F's last stroke only drawn.
    ASSERT_EQ(host.text_edges.size(), 3u);
    EXPECT_EQ(host.text_edges[0], host.device[0]);
    EXPECT_EQ(host.device.size(), 4u);
}

TEST_F(TextTest, FontSelection) {
    text.set_fonts({make_font({}), make_font({}), make_font({})});
    struct Case {
        int32_t record;
        int font;
    };
    for (Case c : {Case{0, 1}, Case{-2, 2}, Case{3, 3}, Case{4, 1}, Case{-4, 1}, Case{INT32_MIN, 1}}) {
        text.select_font(c.record);
        EXPECT_EQ(text.current_font(), c.font) << c.record;
    }
}

TEST_F(TextTest, EveryCodeIsAGlyphEvenControlCodes) {
    text.set_attributes(100, 60, 0, 0, 0, 0);
    text.draw(1000, 1000, "\xC8");
    EXPECT_EQ(host.device.size(), 1u);
    // A trailing line feed is a character: its glyph, its step, its part of the box.
    EXPECT_EQ(text.text_box(1000, 1000, "A\n")[1].x, 1120);
    text.set_attributes(100, 60, 0, 0, 0, 1);
    EXPECT_EQ(text.text_box(1000, 1000, "A\n")[1].x, 1045);
    host.device.clear();
    text.draw(1000, 1000, "A\n");
    EXPECT_EQ(host.device.size(), 2u);
}

TEST_F(TextTest, EmptyTextDrawsNothing) {
    text.set_attributes(100, 60, 0, 0, 0, 0);
    text.draw(1000, 1000, "");
    text.draw(1000, 1000, std::string_view("\0AB", 3));
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(host.device.empty());
}

TEST_F(TextTest, GlyphDataIsNeverReadBeyondTheStrokeArray) {
    Font f = make_font({bar('A', 12000)});
    f.strokes.resize(f.strokes.size() - 2);  // A has lost its glyph end
    f.glyphs['B'] = {static_cast<int16_t>(f.strokes.size() + 10), 0, 0, 12000};
    f.glyphs['C'] = {-4, 0, 0, 12000};
    f.glyphs['E'] = {static_cast<int16_t>(f.strokes.size() - 1), 0, 0, 12000};  // half a pair left
    text.set_fonts({f});
    text.set_attributes(100, 60, 0, 0, 0, 0);
    text.draw(1000, 1000, "ABCE");
    EXPECT_EQ(host.device.size(), 1u);
}

}  // namespace
}  // namespace tb::render
