#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "render/circle_table.hpp"
#include "render/symbols.hpp"
#include "render_test_support.hpp"

namespace tb::render {
namespace {

using testing::FakeHost;
using testing::Segment;

// A closed circle of radius 10000 in `segments` steps, counter-clockwise on
// the paper (y down), as the symbol builder makes it.
std::vector<int32_t> circle(int segments) {
    std::vector<int32_t> t;
    for (int i = 0; i <= segments; ++i) {
        double a = 2 * M_PI * (i % segments) / segments;
        t.push_back(static_cast<int32_t>(std::lround(10000 * std::cos(a))));
        t.push_back(static_cast<int32_t>(std::lround(-10000 * std::sin(a))));
    }
    return t;
}

// A symbol file whose symbol n has the given command words.
SymbolFile symbols(std::initializer_list<std::pair<int, std::vector<int16_t>>> defs) {
    SymbolFile f;
    f.circle = circle(72);
    f.words.assign(64, 0);
    for (const auto& [n, words] : defs) {
        f.words[static_cast<size_t>(n - 1)] = static_cast<int16_t>(f.words.size());
        f.words.insert(f.words.end(), words.begin(), words.end());
    }
    return f;
}

double distance(int32_t x, int32_t y, int32_t cx, int32_t cy) { return std::hypot(x - cx, y - cy); }

class SymbolTest : public ::testing::Test {
protected:
    FakeHost host;
    Symbols sym{host};
};

TEST_F(SymbolTest, UndefinedSymbolsDrawNothing) {
    sym.set_file(symbols({{1, {-1, 4, 0, 0, 100, 0, -4}}}));
    sym.set_attributes(24000, 24000, 0, 0);
    for (int n : {0, 65, -1, 2, 64}) sym.draw(0, 0, n);
    EXPECT_TRUE(host.lines.empty());
    EXPECT_TRUE(host.events.empty());
    sym.set_file(SymbolFile{});  // directory shorter than the number
    sym.draw(0, 0, 1);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(SymbolTest, UnitSizeMapsSymbolUnitsToPlotUnits) {
    sym.set_file(symbols({{5, {-1, 6, 100, 200, 300, 200, 300, -400, -4}}}));
    sym.set_attributes(24000, 24000, 0, 0);
    sym.draw(1000, 1000, 5);
    EXPECT_EQ(host.lines, (std::vector<Segment>{{1100, 1200, 1300, 1200}, {1300, 1200, 1300, 600}}));
    EXPECT_EQ(host.events, (std::vector<std::string>{"style 1 0", "style back"}));
    EXPECT_EQ(host.line_types, (std::vector<int32_t>{1, 1}));
}

TEST_F(SymbolTest, SizeAndAngleTurnTheSymbol) {
    sym.set_file(symbols({{1, {-1, 4, 0, 0, 12000, 0, -4}}}));
    sym.set_attributes(240, 480, 0, 0);
    sym.draw(1000, 1000, 1);
    sym.set_attributes(24000, 24000, 90, 0);  // symbol x runs up the page
    sym.draw(1000, 1000, 1);
    EXPECT_EQ(host.lines, (std::vector<Segment>{{1000, 1000, 1240, 1000}, {1000, 1000, 1000, -11000}}));
}

TEST_F(SymbolTest, CircleAreaAndOriginCommands) {
    sym.set_file(symbols({{3, {-5, 0, 1000, 0,   // origin (1000, 0)
                               -3, 1,             // area start
                               -2, 1000, 0, 0,    // circle r 1000 around the origin
                               -3, 0,             // area end
                               -6, 0, 500, 0,     // origin moves to (1500, 0)
                               -1, 4, 0, 0, 0, 100, -4}}}));
    sym.set_attributes(24000, 24000, 0, 0);
    sym.draw(10000, 20000, 3);
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"style 1 0", "area start 9 -1", "area end", "style back"}));
    ASSERT_EQ(host.lines.size(), 73u);  // 72 chords of the circle and the line
    for (size_t i = 0; i < 72; ++i) {
        EXPECT_NEAR(distance(host.lines[i].x1, host.lines[i].y1, 11000, 20000), 1000, 1);
        if (i > 0) {
            EXPECT_EQ(host.lines[i].x1, host.lines[i - 1].x2);
        }
    }
    EXPECT_EQ(host.lines.back(), (Segment{11500, 20000, 11500, 20100}));
}

TEST_F(SymbolTest, DamagedCommandsEndTheSymbol) {
    struct Case {
        std::vector<int16_t> words;
        size_t lines;
    };
    std::vector<Case> cases = {
        {{-1, 4, 0, 0, 10, 10, 99, -1, 4, 0, 0, 5, 5}, 1},  // an unknown word ends it
        {{-1, 4, 0, 0, 10, 10, -1, 40, 0, 0}, 1},           // points past the data
        {{-1, -4, 0, 0, 10, 10}, 0},                        // a negative count
        {{-1, 5, 0, 0, 10, 10, 20}, 1},                     // odd count: the last item is ignored
        {{-1, 4, 0, 0, 10, 10, -2, 100}, 1},                // circle operands cut off
    };
    for (const Case& c : cases) {
        host.lines.clear();
        sym.set_file(symbols({{1, c.words}}));
        sym.set_attributes(24000, 24000, 0, 0);
        sym.draw(0, 0, 1);
        EXPECT_EQ(host.lines.size(), c.lines) << ::testing::PrintToString(c.words);
    }
    // A filled part left open ends with the symbol.
    host.events.clear();
    sym.set_file(symbols({{1, {-3, 1, -1, 4, 0, 0, 10, 10, -4}}}));
    sym.draw(0, 0, 1);
    EXPECT_EQ(host.events, (std::vector<std::string>{"style 1 0", "area start 9 -1", "area end", "style back"}));
}

class ArcTest : public ::testing::Test {
protected:
    void arc(int32_t xs, int32_t ys, int32_t xe, int32_t ye, int32_t dir) {
        host.lines.clear();
        draw_arc(host, table, 0, 0, xs, ys, xe, ye, dir);
    }
    // Every line starts where the last one ended; the path runs from the
    // start to the end point.
    void expect_path(int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
        ASSERT_FALSE(host.lines.empty());
        EXPECT_EQ(host.lines.front().x1, xs);
        EXPECT_EQ(host.lines.front().y1, ys);
        for (size_t i = 1; i < host.lines.size(); ++i) {
            EXPECT_EQ(host.lines[i].x1, host.lines[i - 1].x2);
            EXPECT_EQ(host.lines[i].y1, host.lines[i - 1].y2);
        }
        EXPECT_EQ(host.lines.back().x2, xe);
        EXPECT_EQ(host.lines.back().y2, ye);
    }
    bool passes(int32_t x, int32_t y) const {
        for (const Segment& s : host.lines)
            if (std::abs(s.x2 - x) <= 1 && std::abs(s.y2 - y) <= 1) return true;
        return false;
    }
    FakeHost host;
    std::vector<int32_t> table = circle(72);
};

TEST_F(ArcTest, StartEqualToEndIsTheFullCircle) {
    arc(1000, 0, 1000, 0, 1);
    EXPECT_EQ(host.lines.size(), 72u);
    expect_path(1000, 0, 1000, 0);
    for (const Segment& s : host.lines) EXPECT_NEAR(distance(s.x2, s.y2, 0, 0), 1000, 1);
}

TEST_F(ArcTest, QuarterArcInBothDirections) {
    // From 0 degrees to 90 degrees counter-clockwise on the paper (up the page).
    arc(1000, 0, 0, -1000, 1);
    expect_path(1000, 0, 0, -1000);
    EXPECT_EQ(host.lines.size(), 18u);  // table points at 5..85 degrees, then the end
    EXPECT_TRUE(passes(707, -707));
    EXPECT_FALSE(passes(-1000, 0));
    // The other way round: 0, 355, ... 90 degrees, through 180.
    arc(1000, 0, 0, -1000, -1);
    expect_path(1000, 0, 0, -1000);
    EXPECT_EQ(host.lines.size(), 56u);
    EXPECT_TRUE(passes(-1000, 0));
    EXPECT_FALSE(passes(707, -707));
}

TEST_F(ArcTest, WithinOneSegment) {
    // 2 degrees ahead of the start in the arc's direction: one chord.
    arc(1000, 0, 999, -35, 1);
    EXPECT_EQ(host.lines, (std::vector<Segment>{{1000, 0, 999, -35}}));
    arc(999, -35, 1000, 0, -1);
    EXPECT_EQ(host.lines, (std::vector<Segment>{{999, -35, 1000, 0}}));
    // Behind the start: all the way round.
    arc(999, -35, 1000, 0, 1);
    expect_path(999, -35, 1000, 0);
    EXPECT_EQ(host.lines.size(), 73u);
}

TEST_F(ArcTest, RadiusComesFromTheStart) {
    arc(0, 1000, -500, 0, -1);  // 270 degrees back to 180, end at half the radius
    expect_path(0, 1000, -500, 0);
    for (size_t i = 0; i + 1 < host.lines.size(); ++i)
        EXPECT_NEAR(distance(host.lines[i].x2, host.lines[i].y2, 0, 0), 1000, 1);
    // The radius is rounded up: start (3, 4) is 5 away, (3, 5) 5.83 -> 6.
    EXPECT_EQ(isqrt_ceil(25), 5);
    EXPECT_EQ(isqrt_ceil(34), 6);
    EXPECT_EQ(isqrt_ceil(static_cast<unsigned __int128>(1) << 100), int64_t{1} << 50);
}

TEST(SegmentSearch, FirstSegmentContainingTheDirection) {
    std::vector<int32_t> t = circle(72);
    struct Case {
        int32_t x, y;
        int segment;
    };
    for (Case c : {Case{10000, 0, 0},          // the table's first point
                   Case{7071, -7071, 16},      // on the point at 45 degrees: the segment ending there
                   Case{0, -10000, 34},        // near the y axis the x values decide
                   Case{-10000, 0, 70}, Case{0, 10000, 106},  // 180 and 270 degrees
                   // 355 degrees, the table's last point but one, and beyond it
                   Case{9962, 872, 140}, Case{9990, 436, 142}, Case{300, -9995, 34}}) {
        std::optional<int> s = find_segment(t, c.x, c.y);
        ASSERT_TRUE(s.has_value()) << c.x << "," << c.y;
        EXPECT_EQ(*s, c.segment) << c.x << "," << c.y;
    }
    EXPECT_EQ(scale_direction(3, -4), (Point{6000, -8000}));
    EXPECT_EQ(scale_direction(0, 0), (Point{0, 0}));
}

TEST(SegmentSearch, NoMatchEndsInsideTheTable) {
    // Half a circle: nothing below the x axis on the paper matches.
    std::vector<int32_t> full = circle(72);
    std::vector<int32_t> half(full.begin(), full.begin() + 74);
    EXPECT_FALSE(find_segment(half, 0, 10000).has_value());
    for (size_t n : {0u, 1u, 2u, 3u}) {
        std::vector<int32_t> tiny(half.begin(), half.begin() + static_cast<long>(n));
        EXPECT_FALSE(find_segment(tiny, 10000, 0).has_value());
    }
    // The arc is then the chord from start to end.
    FakeHost host;
    draw_arc(host, half, 0, 0, 1000, 0, 0, 1000, 1);
    EXPECT_EQ(host.lines, (std::vector<Segment>{{1000, 0, 0, 1000}}));
    // A start on the centre has no direction either.
    host.lines.clear();
    draw_arc(host, circle(72), 0, 0, 0, 0, 100, 0, 1);
    EXPECT_EQ(host.lines, (std::vector<Segment>{{0, 0, 100, 0}}));
}

}  // namespace
}  // namespace tb::render
