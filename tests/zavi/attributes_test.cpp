#include <gtest/gtest.h>

#include "zavi/attributes.hpp"

using namespace tb::zavi;

namespace {

struct Fixture {
    PlacementTransform transform;
    Attributes attributes{transform};
    const AttributeValues& v() const { return attributes.values(); }
};

TEST(ZaviAttributes, ResetGivesTheDefaultsAndMarksEveryGroup) {
    Fixture f;
    AttributeState& s = f.attributes.state();
    s.geometry.height = 4;
    s.sheet = {100, 50};
    s.layout.mode = 1;
    s.layout.octagon_width = 9;
    s.layout.horizontal.push_back({1, 2, 3});
    s.page_selection = 3;
    s.dirty = {false, false, false, false};
    f.attributes.set_pen(7);
    f.attributes.reset();
    EXPECT_EQ(f.v().pen, 1);
    EXPECT_EQ(f.v().text_height, 30);
    EXPECT_EQ(f.v().text_width, 20);
    EXPECT_EQ(f.v().symbol_width, 30);
    EXPECT_EQ(f.v().font, 1);
    EXPECT_TRUE(s.dirty.pen && s.dirty.line_style && s.dirty.text && s.dirty.symbol);
    EXPECT_EQ(s.page_selection, 0);
    EXPECT_EQ(s.layout.mode, 0);
    EXPECT_TRUE(s.layout.horizontal.empty());
    // Kept across a reset.
    EXPECT_EQ(s.geometry.height, 4);
    EXPECT_EQ(s.sheet.width, 100);
    EXPECT_EQ(s.layout.octagon_width, 9);
}

TEST(ZaviAttributes, FontNumbersAndPitch) {
    struct Case {
        int32_t n, font, pitch;
    } cases[] = {{-2, 2, 1}, {0, 1, 0}, {21, 3, 0}, {-21, 3, 1}, {5, 5, 0}};
    for (const Case& c : cases) {
        Fixture f;
        f.attributes.set_font(c.n);
        EXPECT_EQ(f.v().font, c.font) << c.n;
        EXPECT_EQ(f.v().pitch, c.pitch) << c.n;
        f.attributes.restore_font();
        EXPECT_EQ(f.v().font, 1);
        EXPECT_EQ(f.v().pitch, 0);
    }
}

TEST(ZaviAttributes, LineStyleKeepsWhatTheArgumentsDoNotSet) {
    struct Case {
        int32_t t;
        double w;
        int32_t type, width;
        bool dirty;
    } cases[] = {
        {0, -1, 3, 7, false}, {-1, -1, 0, 7, true}, {2, 0.35, 2, 3, true},
        {-5, 0.0, 3, 0, true}, {4, -0.5, 4, 7, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.attributes.set_line_style(3, 0.7);
        f.attributes.state().dirty.line_style = false;
        f.attributes.set_line_style(c.t, c.w);
        EXPECT_EQ(f.v().line_type, c.type) << c.t << " " << c.w;
        EXPECT_EQ(f.v().line_width, c.width) << c.t << " " << c.w;
        EXPECT_EQ(f.attributes.state().dirty.line_style, c.dirty) << c.t << " " << c.w;
        f.attributes.restore_line_style();
        EXPECT_EQ(f.v().line_type, 3);
        EXPECT_EQ(f.v().line_width, 7);
    }
}

TEST(ZaviAttributes, TextAttributesAtTheMainLevelRoundHalvesAwayFromZero) {
    Fixture f;
    f.attributes.set_text_attributes(3.0, 2.0, 0, 0);
    EXPECT_EQ(f.v().text_height, 30);
    EXPECT_EQ(f.v().text_width, 20);
    f.attributes.set_text_attributes(2.5, 1.5, 90, 90);
    EXPECT_EQ(f.v().text_height, 25);
    EXPECT_EQ(f.v().text_width, 15);
    EXPECT_EQ(f.v().text_angle, 90);
    EXPECT_EQ(f.v().text_slant, 90);
    f.attributes.set_text_attributes(1, 1, -44.5, 44.4);
    EXPECT_EQ(f.v().text_angle, -45);
    EXPECT_EQ(f.v().text_slant, 44);
    // One save level: restore gives the values before the last set.
    f.attributes.restore_text_attributes();
    EXPECT_EQ(f.v().text_height, 25);
    EXPECT_EQ(f.v().text_angle, 90);
}

TEST(ZaviAttributes, NestedDrawingsScaleCellsAndWidths) {
    Fixture f;
    // Half size in both directions.
    f.transform.place(0, 0, 1000, 1000, 1000, {0, 0}, {0, 500}, {500, 500});
    f.attributes.set_text_attributes(3.0, 2.0, 0, 0);
    EXPECT_EQ(f.v().text_height, 15);
    EXPECT_EQ(f.v().text_width, 10);
    EXPECT_EQ(f.v().text_angle, 0);
    EXPECT_EQ(f.v().text_slant, 0);
    f.attributes.set_symbol_attributes(4.0, 4.0, 90, 90);
    EXPECT_EQ(f.v().symbol_height, 20);
    EXPECT_EQ(f.v().symbol_width, 20);
    EXPECT_EQ(f.v().symbol_angle, 90);
    EXPECT_EQ(f.v().symbol_slant, 90);
    f.transform.end();

    // Scaled by 1 in x and by one half in y: widths follow the y axis.
    f.transform.place(0, 0, 1000, 1000, 1000, {0, 0}, {0, 500}, {1000, 500});
    f.attributes.set_line_style(1, 0.4);
    EXPECT_EQ(f.v().line_width, 2);
    f.attributes.set_line_style(1, 0.0);
    EXPECT_EQ(f.v().line_width, 0);
    f.transform.end();
    f.attributes.set_line_style(1, 0.4);
    EXPECT_EQ(f.v().line_width, 4);
}

TEST(ZaviAttributes, PushAndPopKeepTheEnclosingDrawingsState) {
    Fixture f;
    AttributeState& s = f.attributes.state();
    f.attributes.set_pen(4);
    f.attributes.set_font(-2);
    s.sheet = {400, 280};
    s.geometry.height = 3;
    s.layout.mode = 1;
    s.layout.horizontal.push_back({1, 0, 5});
    ASSERT_TRUE(f.attributes.push());
    f.attributes.reset();
    f.attributes.set_pen(9);
    s.sheet = {10, 10};
    s.geometry.height = 7;
    s.layout.horizontal.push_back({2, 0, 1});
    s.dirty = {false, false, false, false};
    ASSERT_TRUE(f.attributes.pop());
    EXPECT_EQ(f.v().pen, 4);
    EXPECT_EQ(f.v().font, 2);
    EXPECT_EQ(f.v().pitch, 1);
    EXPECT_EQ(s.sheet.width, 400);
    EXPECT_EQ(s.geometry.height, 3);
    EXPECT_EQ(s.layout.mode, 1);
    ASSERT_EQ(s.layout.horizontal.size(), 1u);
    EXPECT_EQ(s.layout.horizontal[0].last, 5);
    EXPECT_TRUE(s.dirty.pen && s.dirty.line_style && s.dirty.text && s.dirty.symbol);
    // An unmatched pop changes nothing.
    EXPECT_FALSE(f.attributes.pop());
    EXPECT_EQ(f.v().pen, 4);
}

TEST(ZaviAttributes, FieldLineListsHoldAHundredEntries) {
    std::vector<FieldLine> list;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(NodeLayout::append(list, {static_cast<int16_t>(i), 0, 1}));
    EXPECT_FALSE(NodeLayout::append(list, {100, 0, 1}));
    EXPECT_EQ(list.size(), 100u);
}

TEST(ZaviAttributes, StackWithoutRoomRefusesThePush) {
    PlacementTransform t;
    Attributes a(t, 1);
    EXPECT_TRUE(a.push());
    EXPECT_FALSE(a.push());
    EXPECT_EQ(a.depth(), 1u);
}

}  // namespace
