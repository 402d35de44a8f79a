// Line styles, dash patterns across segments, thick lines and areas closed
// along the clip window, as the device sees them. The identity device at
// scale 1 has a hatch unit of 10 plot units and a dash period of 100.
#include "engine_fixture.hpp"

#include <fcntl.h>

#include "engine/line.hpp"

namespace tb::engine::test {
namespace {

using Strings = std::vector<std::string>;

const std::string kExact = header({1, 0, 0, 0, 1, 100, 0, 1});

// The device calls between two markers: the strokes of one record.
Strings strokes(const Strings& log) {
    Strings v;
    for (const auto& l : log)
        if (l.rfind("move_to", 0) == 0 || l.rfind("draw_to", 0) == 0) v.push_back(l);
    return v;
}

Strings pairs(std::initializer_list<std::array<int, 4>> segments) {
    Strings v;
    for (const auto& s : segments) {
        v.push_back("move_to " + std::to_string(s[0]) + " " + std::to_string(s[1]));
        v.push_back("draw_to " + std::to_string(s[2]) + " " + std::to_string(s[3]));
    }
    return v;
}

TEST(LineStyle, TypesFoldAndWidthsClamp) {
    int fd = ::open("/dev/null", O_RDWR);
    Console console(fd, fd);
    Engine e(console);
    struct Case {
        int32_t type, width;
        int16_t want_type;
        int32_t want_width;
    } cases[] = {{0, 50, -1, 50}, {9, 0, 1, 0}, {16, 0, 8, 0}, {3, 2000, 3, 1000},
                 {-5, -3, -5, 0}, {1, 1000, 1, 1000}, {17, 7, 1, 7}};
    for (const Case& c : cases) {
        set_line_style(e, c.type, c.width);
        EXPECT_EQ(e.draw.style.type, c.want_type) << c.type;
        EXPECT_EQ(e.draw.style.width, c.want_width) << c.width;
    }
    set_line_style(e, 7, 0);
    EXPECT_EQ(e.draw.style.elements, 6);
    EXPECT_EQ(e.draw.style.pattern[0], 4000);
    ::close(fd);
}

TEST_F(EngineTest, InvisibleLinesDrawNothing) {
    ASSERT_EQ(plot(kExact + page(1, "14 2 0 50\n1 4 0 0 100 100\n14 2 -1 0\n7 4 1 1 5 5\n", 1000, 1000, 1)), 0);
    EXPECT_TRUE(strokes(log).empty());
}

TEST_F(EngineTest, DashesFollowThePattern) {
    // Type 3: dashes of 60, gaps of 40.
    ASSERT_EQ(plot(kExact + page(1, "14 2 3 0\n1 4 0 0 250 0\n", 1000, 1000, 1)), 0);
    EXPECT_EQ(strokes(log), pairs({{0, 0, 60, 0}, {100, 0, 160, 0}, {200, 0, 250, 0}}));
}

TEST_F(EngineTest, DashPatternContinuesAcrossSegments) {
    // Two segments of half a period: one dash from 0 to 60, cut at the corner.
    ASSERT_EQ(plot(kExact + page(1, "14 2 3 0\n1 6 0 0 50 0 100 0\n", 1000, 1000, 1)), 0);
    EXPECT_EQ(strokes(log), pairs({{0, 0, 50, 0}, {50, 0, 60, 0}}));

    // Around a corner: the phase runs on down the second side.
    log.clear();
    ASSERT_EQ(plot(kExact + page(1, "14 2 3 0\n1 6 0 0 80 0 80 100\n", 1000, 1000, 1)), 0);
    EXPECT_EQ(strokes(log), pairs({{0, 0, 60, 0}, {80, 20, 80, 80}}));

    // A segment of length 0 leaves the phase where it was.
    log.clear();
    ASSERT_EQ(plot(kExact + page(1, "14 2 3 0\n1 8 0 0 50 0 50 0 100 0\n", 1000, 1000, 1)), 0);
    EXPECT_EQ(strokes(log), pairs({{0, 0, 50, 0}, {50, 0, 60, 0}}));

    // A new line style starts the pattern again.
    log.clear();
    ASSERT_EQ(plot(kExact + page(1, "14 2 3 0\n1 4 0 0 50 0\n14 2 3 0\n1 4 50 0 100 0\n", 1000, 1000, 1)), 0);
    EXPECT_EQ(strokes(log), pairs({{0, 0, 50, 0}, {50, 0, 100, 0}}));
}

TEST_F(EngineTest, DashesOnASteepLineStepAlongItsMajorAxis) {
    // Type 2 (quarters of 25) on a line 3 down per 1 across: steps along y.
    ASSERT_EQ(plot(kExact + page(1, "14 2 2 0\n1 4 0 0 30 90\n", 1000, 1000, 1)), 0);
    // Pm = trunc(100 * 90 / 94) = 95, steps of 24 along y, 8 along x.
    EXPECT_EQ(strokes(log), pairs({{0, 0, 8, 24}, {16, 48, 24, 72}}));
}

TEST_F(EngineTest, ThickSolidLineIsAnOutlineFilledSolid) {
    ASSERT_EQ(plot(kExact + page(1, "14 2 1 20\n1 4 100 100 200 100\n", 1000, 1000, 1)), 0);
    Strings s = strokes(log);
    ASSERT_GE(s.size(), 8u);
    // The outline reaches half the width beyond both ends.
    EXPECT_EQ(Strings(s.begin(), s.begin() + 8),
              pairs({{90, 110, 210, 110}, {210, 110, 210, 90}, {210, 90, 90, 90}, {90, 90, 90, 110}}));
    // Then the solid fill, 10 device units apart, inside the outline.
    EXPECT_EQ(Strings(s.begin() + 8, s.end()), pairs({{91, 100, 209, 100}}));
}

TEST_F(EngineTest, ThickDashesEndWhereTheDashEnds) {
    ASSERT_EQ(plot(kExact + page(1, "14 2 3 20\n1 4 100 100 180 100\n", 1000, 1000, 1)), 0);
    Strings s = strokes(log);
    ASSERT_GE(s.size(), 8u);
    EXPECT_EQ(Strings(s.begin(), s.begin() + 8),
              pairs({{100, 110, 160, 110}, {160, 110, 160, 90}, {160, 90, 100, 90}, {100, 90, 100, 110}}));
}

TEST_F(EngineTest, ThickLineKeepsTheAreaBeingCollected) {
    // A thick side of a hatched square: the square is still shaded afterwards.
    std::string body =
        "15 2 8 -1\n"
        "14 2 1 4\n1 4 0 0 100 0\n14 2 1 0\n"
        "1 8 100 0 100 100 0 100 0 0\n"
        "16 0\n";
    ASSERT_EQ(plot(kExact + page(1, "21 2 1000 1000\n" + body, 1000, 1000, 1)), 0);
    Strings s = strokes(log);
    Strings hatch = pairs({{1, 20, 99, 20}, {1, 40, 99, 40}, {1, 60, 99, 60}, {1, 80, 99, 80}});
    ASSERT_GE(s.size(), hatch.size());
    EXPECT_EQ(Strings(s.end() - 8, s.end()), hatch);
}

TEST_F(EngineTest, AreaIsHatchedWithItsPattern) {
    // Pattern 8: lines along x, 2 hatch units (20) apart.
    std::string square = "1 10 0 0 100 0 100 100 0 100 0 0\n";
    ASSERT_EQ(plot(kExact + page(1, "15 2 8 -1\n" + square + "16 0\n", 1000, 1000, 1)), 0);
    Strings s = strokes(log);
    Strings hatch = pairs({{1, 20, 99, 20}, {1, 40, 99, 40}, {1, 60, 99, 60}, {1, 80, 99, 80}});
    EXPECT_EQ(Strings(s.begin() + 8, s.end()), hatch);

    // Pattern 28 is pattern 8 again; pattern 0 and the default of a device
    // that does not fill solid collect nothing.
    for (const char* start : {"15 2 28 -1\n", "15 2 0 -1\n", "15 2 -1 -1\n"}) {
        log.clear();
        ASSERT_EQ(plot(kExact + page(1, start + square + "16 0\n", 1000, 1000, 1)), 0);
        size_t want = std::string(start) == "15 2 28 -1\n" ? 16 : 8;
        EXPECT_EQ(strokes(log).size(), want) << start;
    }
}

TEST_F(EngineTest, DefaultAreaIsSolidWhereTheDeviceAsksForIt) {
    solid_default = true;
    ASSERT_EQ(plot(kExact + page(1, "15 2 -1 -1\n1 10 0 0 30 0 30 30 0 30 0 0\n16 0\n", 1000, 1000, 1)), 0);
    Strings s = strokes(log);
    EXPECT_EQ(Strings(s.begin() + 8, s.end()), pairs({{1, 10, 29, 10}, {1, 20, 29, 20}}));
}

TEST_F(EngineTest, AreaIsShadedInItsPenAndThePenComesBack) {
    std::string body = "11 1 2\n15 2 8 5\n1 10 0 0 100 0 100 100 0 100 0 0\n16 0\n1 4 0 0 1 1\n";
    ASSERT_EQ(plot(kExact + page(1, body, 1000, 1000, 1)), 0);
    EXPECT_EQ(calls_matching("select_pen"), (Strings{"select_pen 1", "select_pen 2", "select_pen 5", "select_pen 2"}));
}

TEST_F(EngineTest, AreaLeavingTheClipWindowIsClosedAlongItsEdge) {
    // A square reaching 100 beyond the right edge of the page at 1000: the
    // visible part, 900..1000, is hatched edge to edge.
    std::string square = "1 10 900 100 1100 100 1100 300 900 300 900 100\n";
    ASSERT_EQ(plot(kExact + page(1, "15 2 8 -1\n" + square + "16 0\n", 1000, 1000, 1)), 0);
    Strings s = strokes(log);
    Strings hatch;
    for (int y = 120; y < 300; y += 20)
        hatch.insert(hatch.end(), {"move_to 901 " + std::to_string(y), "draw_to 999 " + std::to_string(y)});
    ASSERT_GE(s.size(), hatch.size());
    EXPECT_EQ(Strings(s.end() - long(hatch.size()), s.end()), hatch);
}

TEST_F(EngineTest, OutlineCutByTheClipWindowIsClosedFromTheCut) {
    // A triangle whose tip at (1100, 200) lies beyond the edge at 1000: its
    // sides leave the window at y = 150 and 250, and the window's edge
    // between them closes the visible part.
    std::string triangle = "1 8 900 100 1100 200 900 300 900 100\n";
    ASSERT_EQ(plot(kExact + page(1, "15 2 8 -1\n" + triangle + "16 0\n", 1000, 1000, 1)), 0);
    Strings s = strokes(log);
    for (int y = 160; y <= 240; y += 20) {
        auto at = std::find(s.begin(), s.end(), "move_to 901 " + std::to_string(y));
        ASSERT_NE(at, s.end()) << y;
        EXPECT_EQ(*(at + 1), "draw_to 999 " + std::to_string(y));
    }
}

TEST_F(EngineTest, AreaWhollyOutsideIsNotShaded) {
    std::string square = "1 10 1100 100 1200 100 1200 300 1100 300 1100 100\n";
    ASSERT_EQ(plot(kExact + page(1, "15 2 8 -1\n" + square + "16 0\n", 1000, 1000, 1)), 0);
    EXPECT_TRUE(strokes(log).empty());
}

}  // namespace
}  // namespace tb::engine::test
