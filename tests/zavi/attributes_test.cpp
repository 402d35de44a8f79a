/*
 * Checks the drawing attributes: pen, font, line style, text and symbol values, and how they are
 * saved. Setters convert their arguments to whole units, ten to one unit of the argument, and pass
 * sizes through the placement transform when a nested drawing is open. Two ways of going back are
 * tested: each group's single save, filled by its setter, and a stack that push and pop use for
 * the entire state. The dirty flags tell which groups were changed, so the tests clear them before
 * the call they examine.
 */
#include <gtest/gtest.h>

#include "zavi/attributes.hpp"

using namespace tb::zavi;

namespace {

struct Fixture {
    // Must be declared before attributes, which is constructed from it; a placement made here
    // later is seen by the setters.
    PlacementTransform transform;
    Attributes attributes{transform};
    const AttributeValues& v() const { return attributes.values(); }
};

TEST(ZaviAttributes, ResetGivesTheDefaultsAndMarksEveryGroup) {
    Fixture f;
    // A reference to the live state, not a copy: the checks below read through it what reset has
    // changed.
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
    // The sign selects the pitch and the rest the font: -2 is font 2 with pitch 1. 0 falls back to
    // font 1, and 21 comes out as font 3 with either sign.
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
    // Each row starts from type 3 and width 7. Types 0 and -5 keep the 3, while -1 sets type 0. A
    // negative width keeps the 7, but 0.0 is a real width. 0.35 is 3.5 units and is truncated to
    // 3, unlike text sizes and angles, which are rounded.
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
        // The first set has marked the group, so the flag is cleared to show what the second set
        // alone does.
        f.attributes.state().dirty.line_style = false;
        f.attributes.set_line_style(c.t, c.w);
        EXPECT_EQ(f.v().line_type, c.type) << c.t << " " << c.w;
        EXPECT_EQ(f.v().line_width, c.width) << c.t << " " << c.w;
        EXPECT_EQ(f.attributes.state().dirty.line_style, c.dirty) << c.t << " " << c.w;
        // Even the row that changes nothing has to restore to 3 and 7.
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
    // -44.5 lies exactly halfway and goes to -45, away from zero; 44.4 is simply nearer to 44.
    f.attributes.set_text_attributes(1, 1, -44.5, 44.4);
    EXPECT_EQ(f.v().text_angle, -45);
    EXPECT_EQ(f.v().text_slant, 44);
    // One save level: restore gives the values before the last set.
    f.attributes.restore_text_attributes();
    EXPECT_EQ(f.v().text_height, 25);
    EXPECT_EQ(f.v().text_angle, 90);
}

// Nested drawings of the source (0,0)-(1000,1000) placed onto P1 P2 P3.
struct Placement {
    const char* what;
    // Where the source corners (0,0), (0,1000) and (1000,1000) land, in that order. P1 to P2 is
    // therefore the image of the y axis and P2 to P3 that of the x axis.
    PlotPoint p1, p2, p3;
};
constexpr Placement kHalf{"half size", {0, 0}, {0, 500}, {500, 500}};
constexpr Placement kHalfInY{"1 in x, 1/2 in y", {0, 0}, {0, 500}, {1000, 500}};
constexpr Placement kMirroredX{"mirrored in x", {0, 0}, {0, 1000}, {-1000, 1000}};
constexpr Placement kSameSize{"same size", {0, 0}, {0, 1000}, {1000, 1000}};

void open_nested(Fixture& f, const Placement& p) { f.transform.place(0, 0, 1000, 1000, 1000, p.p1, p.p2, p.p3); }

TEST(ZaviAttributes, NestedDrawingsMapTheCharacterCell) {
    // With half size, height 3.0 is 30 units and becomes 15. With only y halved, upright text
    // keeps its width of 20 while its height drops to 15. Mirroring in x keeps both sizes and
    // turns the angles from 0 to 180.
    struct Case {
        Placement placement;
        double h, w, angle, slant;
        int32_t height, width, a, s;
    } cases[] = {
        {kHalf, 3.0, 2.0, 0, 0, 15, 10, 0, 0},
        {kHalf, 3.0, 2.0, 90, 90, 15, 10, 90, 90},
        {kHalfInY, 3.0, 2.0, 0, 0, 15, 20, 0, 0},
        {kMirroredX, 3.0, 2.0, 0, 0, 30, 20, 180, 180},
        {kSameSize, 2.5, 1.5, 90, 90, 25, 15, 90, 90},
        // No height: no angles. The cell corner (17, -10) maps to (8, -5), so the width is 9.
        {kHalf, 0.0, 2.0, 30, 30, 0, 9, 0, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        // The placement comes first because the setters map the values when they are called.
        open_nested(f, c.placement);
        f.attributes.set_text_attributes(c.h, c.w, c.angle, c.slant);
        EXPECT_EQ(f.v().text_height, c.height) << c.placement.what << " " << c.angle;
        // In the row without height the width is the length of the mapped corner: the root of 64 +
        // 25 is 9.43, which gives 9 and not the 10 of plain halving.
        EXPECT_EQ(f.v().text_width, c.width) << c.placement.what << " " << c.angle;
        EXPECT_EQ(f.v().text_angle, c.a) << c.placement.what << " " << c.angle;
        EXPECT_EQ(f.v().text_slant, c.s) << c.placement.what << " " << c.angle;
        // The symbol group is computed the same way into its own values.
        f.attributes.set_symbol_attributes(c.h, c.w, c.angle, c.slant);
        EXPECT_EQ(f.v().symbol_height, c.height) << c.placement.what;
        EXPECT_EQ(f.v().symbol_width, c.width) << c.placement.what;
        EXPECT_EQ(f.v().symbol_angle, c.a) << c.placement.what;
        EXPECT_EQ(f.v().symbol_slant, c.s) << c.placement.what;
    }
}

TEST(ZaviAttributes, LineWidthsFollowTheNestedDrawingsYAxis) {
    // Halving y alone turns 0.4, or 4 units, into 2, although x keeps its full scale. Under the
    // mirrored placement y is unchanged, so 0.35 stays at the 3 units it has after truncation.
    struct Case {
        const Placement* placement;  // null: the main drawing
        double w;
        int32_t width;
    } cases[] = {
        {nullptr, 0.4, 4}, {&kHalfInY, 0.4, 2}, {&kHalf, 0.4, 2}, {&kHalf, 0.0, 0},
        {&kMirroredX, 0.35, 3}, {&kHalfInY, 0.75, 3},  // trunc(7.5) = 7 units, mapped to 3 (not 3.75)
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.placement) open_nested(f, *c.placement);
        f.attributes.set_line_style(1, c.w);
        EXPECT_EQ(f.v().line_width, c.width) << (c.placement ? c.placement->what : "main") << " " << c.w;
    }
    // Pen and font are not scaled.
    Fixture f;
    open_nested(f, kHalf);
    f.attributes.set_pen(5);
    f.attributes.set_font(-2);
    EXPECT_EQ(f.v().pen, 5);
    EXPECT_EQ(f.v().font, 2);
    EXPECT_EQ(f.v().pitch, 1);
}

TEST(ZaviAttributes, EachGroupHasItsOwnSaveArea) {
    Fixture f;
    f.attributes.set_pen(4);
    f.attributes.set_text_attributes(5, 4, 0, 0);
    f.attributes.set_symbol_attributes(6, 6, 0, 0);
    f.attributes.set_line_style(2, 0.5);
    f.attributes.set_font(7);
    f.attributes.restore_text_attributes();
    // Each group was set just once, so its save still holds the defaults, here a text height of
    // 30.
    EXPECT_EQ(f.v().text_height, 30);
    EXPECT_EQ(f.v().symbol_height, 60);  // untouched by the text restore
    EXPECT_EQ(f.v().font, 7);            // the font has its own save
    f.attributes.restore_symbol_attributes();
    EXPECT_EQ(f.v().symbol_height, 30);
    f.attributes.restore_pen();
    EXPECT_EQ(f.v().pen, 1);
    EXPECT_EQ(f.v().line_type, 2);
    f.attributes.restore_line_style();
    EXPECT_EQ(f.v().line_type, 1);
    EXPECT_EQ(f.v().line_width, 0);
    // One level only: a second set overwrites the save.
    f.attributes.set_pen(8);
    f.attributes.set_pen(9);
    f.attributes.restore_pen();
    // Setting 8 saved the 1, then setting 9 saved the 8 over it, so the 1 can no longer be
    // reached.
    EXPECT_EQ(f.v().pen, 8);
}

TEST(ZaviAttributes, PushAndPopKeepTheEnclosingDrawingsState) {
    Fixture f;
    // The reference has to stay good across push and pop, which replace the contents of this
    // object and not the object.
    AttributeState& s = f.attributes.state();
    f.attributes.set_pen(4);
    f.attributes.set_font(-2);
    s.sheet = {400, 280};
    s.geometry.height = 3;
    s.layout.mode = 1;
    s.layout.horizontal.push_back({1, 0, 5});
    ASSERT_TRUE(f.attributes.push());
    // A nested drawing starts from the defaults. The reset also empties the horizontal list, so
    // the entry added below is the nested drawing's only one.
    f.attributes.reset();
    f.attributes.set_pen(9);
    s.sheet = {10, 10};
    s.geometry.height = 7;
    s.layout.horizontal.push_back({2, 0, 1});
    // Cleared so that the flags checked at the end can only come from pop, which marks all four
    // groups again.
    s.dirty = {false, false, false, false};
    ASSERT_TRUE(f.attributes.pop());
    EXPECT_EQ(f.v().pen, 4);
    EXPECT_EQ(f.v().font, 2);
    EXPECT_EQ(f.v().pitch, 1);
    EXPECT_EQ(s.sheet.width, 400);
    EXPECT_EQ(s.geometry.height, 3);
    EXPECT_EQ(s.layout.mode, 1);
    // Stops the test if the list is empty, as the next check reads its first element.
    ASSERT_EQ(s.layout.horizontal.size(), 1u);
    EXPECT_EQ(s.layout.horizontal[0].last, 5);
    EXPECT_TRUE(s.dirty.pen && s.dirty.line_style && s.dirty.text && s.dirty.symbol);
    // An unmatched pop changes nothing.
    EXPECT_FALSE(f.attributes.pop());
    EXPECT_EQ(f.v().pen, 4);
}

TEST(ZaviAttributes, FieldLineListsHoldAHundredEntries) {
    std::vector<FieldLine> list;
    // The cast is needed because an int variable may not be narrowed to int16_t inside braces; the
    // constant 100 below fits and needs none.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(NodeLayout::append(list, {static_cast<int16_t>(i), 0, 1}));
    EXPECT_FALSE(NodeLayout::append(list, {100, 0, 1}));
    EXPECT_EQ(list.size(), 100u);
}

TEST(ZaviAttributes, StackWithoutRoomRefusesThePush) {
    PlacementTransform t;
    // The second argument limits the stack to one saved state. The refused push returns false and
    // leaves the depth at 1, so a caller must pop only for a push that succeeded.
    Attributes a(t, 1);
    EXPECT_TRUE(a.push());
    EXPECT_FALSE(a.push());
    EXPECT_EQ(a.depth(), 1u);
}

}  // namespace
