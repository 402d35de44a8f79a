#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "devices/shading/hatch_frame.hpp"
#include "devices/shading/shade_area.hpp"
#include "shading/recording_host.hpp"

using namespace tb;

namespace {

std::vector<Span> shade(RecordingHost& host, const std::vector<ShadeEdge>& edges, int16_t pattern,
                        ShadeOptions options = {}) {
    shade_area(host, area_of(edges, pattern), options);
    return host.spans;
}

std::vector<Span> concat(std::vector<Span> a, const std::vector<Span>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// The square (0,0)-(100,100), hatch unit 5, solid spacing 10.
TEST(ShadeSquare, GivesExactSpansPerPattern) {
    struct Case {
        const char* what;
        int16_t pattern;
        int32_t scale, offset_x, offset_y;
        std::vector<Span> want;
    };
    std::vector<Span> vertical;
    for (int32_t x = 100; x >= 10; x -= 10) vertical.push_back({x, 1, x, 99});
    const Case cases[] = {
        {"horizontal lines on multiples of 10, inset by 1", 8, 1, 0, 0, rows(10, 90, 10, 1, 99)},
        // Hatch frame v = -x: ymin -100 is a negative multiple, so the first
        // line lies on the right side.
        {"vertical lines from the right side", 7, 1, 0, 0, vertical},
        {"-45 degrees, spacing 20 across the lines", 1, 1, 0, 0,
         {{1, 28, 28, 1}, {1, 56, 56, 1}, {1, 84, 84, 1},
          {13, 100, 100, 13}, {42, 100, 100, 42}, {71, 99, 99, 71}}},
        {"hatch ends go through the plot transform", 8, 2, 5, 7, rows(27, 187, 20, 7, 203)},
        // Device square (5,7)-(205,207); both sides vertical, so each span
        // stops one unit inside them.
        {"solid fill in device units from ymin + spacing", 9, 2, 5, 7, rows(17, 197, 10, 6, 204)},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        host.scale_x = host.scale_y = c.scale;
        host.offset_x = c.offset_x;
        host.offset_y = c.offset_y;
        EXPECT_EQ(shade(host, square(0, 0, 100, 100), c.pattern), c.want) << c.what;
    }
}

TEST(ShadeSquare, SolidFillTakesTextEdgesAsDeviceUnits) {
    RecordingHost host;
    host.text = true;
    host.scale_x = host.scale_y = 3;  // must not be applied
    EXPECT_EQ(shade(host, square(0, 0, 100, 100), 9), rows(10, 90, 10, 1, 99));
    EXPECT_EQ(host.to_device_calls, 0);
}

// Every pattern's passes: direction of the lines and their spacing, measured
// on a large square.
TEST(ShadePatterns, PassesHaveTheTableDirectionsAndSpacings) {
    struct Pass {
        double degrees;
        int spacing;  // hatch units
    };
    const std::map<int, std::vector<Pass>> table = {
        {1, {{-45, 4}}}, {2, {{45, 4}}}, {3, {{45, 4}, {-45, 4}}}, {4, {{-45, 2}}},
        {5, {{45, 2}}}, {6, {{45, 2}, {-45, 2}}}, {7, {{90, 2}}}, {8, {{0, 2}}},
        {10, {{90, 2}, {0, 2}}}, {11, {{90, 4}}}, {12, {{0, 4}}}, {13, {{90, 4}, {0, 4}}},
        {14, {{-45, 4}, {0, 2}}}, {15, {{45, 4}, {0, 2}}}, {16, {{-45, 2}, {90, 4}}},
        {17, {{45, 2}, {90, 4}}}, {18, {{77.5, 3}}}, {19, {{-12.5, 3}}},
        {20, {{77.5, 3}, {-12.5, 3}}},
    };
    const int unit = 5;
    for (const auto& [pattern, passes] : table) {
        RecordingHost host;
        host.unit = unit + 0.9;  // truncated to whole plot units
        const auto spans = shade(host, square(0, 0, 2000, 2000), static_cast<int16_t>(pattern));
        ASSERT_FALSE(spans.empty()) << pattern;
        // Split the spans into passes where the direction changes.
        std::vector<std::vector<Span>> found;
        double last_angle = 1000;
        for (const Span& s : spans) {
            const double a = std::atan2(s.y2 - s.y1, s.x2 - s.x1) * 180 / M_PI;
            if (std::abs(a - last_angle) > 2) found.emplace_back();
            found.back().push_back(s);
            last_angle = a;
        }
        ASSERT_EQ(found.size(), passes.size()) << "pattern " << pattern;
        for (std::size_t p = 0; p < passes.size(); ++p) {
            const Span& longest = *std::max_element(found[p].begin(), found[p].end(),
                [](const Span& a, const Span& b) { return std::abs(a.x2 - a.x1) + std::abs(a.y2 - a.y1) <
                                                          std::abs(b.x2 - b.x1) + std::abs(b.y2 - b.y1); });
            const double angle = std::atan2(longest.y2 - longest.y1, longest.x2 - longest.x1) * 180 / M_PI;
            EXPECT_NEAR(angle, passes[p].degrees, 0.2) << "pattern " << pattern << " pass " << p;
            // Distance across the lines between neighbouring lines.
            const double c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
            std::set<long> across;
            for (const Span& sp : found[p]) across.insert(std::lround(sp.y1 * c - sp.x1 * s));
            const int want = passes[p].spacing * unit;
            for (auto it = std::next(across.begin()); it != across.end(); ++it)
                EXPECT_NEAR(*it - *std::prev(it), want, 1) << "pattern " << pattern << " pass " << p;
            EXPECT_NEAR(static_cast<double>(across.size()), 2000 * (std::abs(c) + std::abs(s)) / want, 1.5)
                << "pattern " << pattern << " pass " << p;
        }
    }
}

// Hatch lines lie on the multiples of the spacing whatever the area's
// extent, so areas side by side hatch as one.
TEST(ShadeNeighbours, HatchContinuously) {
    RecordingHost a, b;
    shade(a, square(0, 0, 100, 95), 8);
    shade(b, square(100, -15, 200, 100), 8);
    EXPECT_EQ(a.spans, rows(10, 90, 10, 1, 99));
    EXPECT_EQ(b.spans, rows(-10, 90, 10, 101, 199));

    // Diagonal hatching: a line that leaves the left square across x = 100
    // goes on in the right square.
    RecordingHost left, right;
    shade(left, square(0, 0, 100, 100), 2);
    shade(right, square(100, 0, 200, 100), 2);
    // The index of the hatch line a span lies on; its ends come back from
    // the hatch frame within one unit of it.
    auto line_of = [](const Span& s) {
        const int64_t v = to_hatch_frame(s.x1, s.y1, 23170, 23170).v;
        const int64_t k = std::lround(static_cast<double>(v) / 20);
        EXPECT_LE(std::abs(v - 20 * k), 1) << s;
        return k;
    };
    std::map<int64_t, Span> left_lines;
    for (const Span& s : left.spans) left_lines[line_of(s)] = s;
    int joined = 0;
    for (const Span& s : right.spans) {
        auto it = left_lines.find(line_of(s));
        if (it == left_lines.end()) continue;
        // The left piece ends near x = 100, the right one starts near it.
        EXPECT_LE(std::abs(s.x1 - it->second.x2) + std::abs(s.y1 - it->second.y2), 4) << s;
        ++joined;
    }
    EXPECT_GE(joined, 3);
}

TEST(ShadeEvenOdd, LeavesAHoleUnshaded) {
    // The hole runs the same way round as the outline: even-odd, not winding.
    auto edges = square(0, 0, 100, 100);
    const auto hole = square(30, 30, 70, 70);
    edges.insert(edges.end(), hole.begin(), hole.end());
    std::vector<Span> want = rows(10, 20, 10, 1, 99);
    for (int32_t y = 30; y <= 60; y += 10) {
        want.push_back({1, y, 29, y});
        want.push_back({71, y, 99, y});
    }
    want = concat(want, rows(70, 90, 10, 1, 99));
    RecordingHost host;
    EXPECT_EQ(shade(host, edges, 8), want);
}

TEST(ShadeConcave, DrawsTwoSpansWhereTheOutlineIsCrossedFourTimes) {
    // A square with a notch cut into its top side (slopes of 50 over 30).
    const auto notch = polygon({{0, 0}, {50, 30}, {100, 0}, {100, 100}, {0, 100}});
    RecordingHost hatch;
    EXPECT_EQ(shade(hatch, notch, 8),
              concat({{1, 10, 15, 10}, {85, 10, 99, 10}, {1, 20, 32, 20}, {68, 20, 99, 20}},
                     rows(30, 90, 10, 1, 99)));
    // Solid fill: a span is inset only when its left crossing is a vertical
    // edge, at both of its ends.
    RecordingHost solid;
    EXPECT_EQ(shade(solid, notch, 9),
              concat({{1, 10, 15, 10}, {84, 10, 100, 10}, {1, 20, 32, 20}, {67, 20, 100, 20}},
                     rows(30, 90, 10, 1, 99)));
}

TEST(ShadeDegenerate, DrawsNothing) {
    const std::vector<ShadeEdge> two = {{0, 0, 100, 0}, {100, 0, 100, 100}};
    const std::vector<ShadeEdge> flat = {{0, 0, 100, 0}, {100, 10, 0, 10}, {0, 20, 50, 20}};
    const std::vector<ShadeEdge> upright = {{0, 0, 0, 100}, {10, 100, 10, 0}, {20, 0, 20, 50}};
    const auto box = square(0, 0, 100, 100);
    struct Case {
        const char* what;
        ShadeArea area;
        bool pen_calls;
    };
    const Case cases[] = {
        {"fewer than 3 edges", area_of(two, 8), false},
        {"no real edge seen", ShadeArea{8, 2, box, false}, false},
        {"pattern 0", area_of(box, 0), false},
        {"pattern 21", area_of(box, 21), false},
        {"only horizontal edges, hatched", area_of(flat, 8), true},
        {"only horizontal edges, solid", area_of(flat, 9), true},
        {"vertical edges only, hatched across", area_of(upright, 7), true},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        shade_area(host, c.area);
        EXPECT_TRUE(host.spans.empty()) << c.what;
        EXPECT_EQ(!host.log.empty(), c.pen_calls) << c.what;
        EXPECT_EQ(host.pen, 1) << c.what;
    }
}

TEST(ShadePen, IsSelectedForTheAreaAndRestored) {
    RecordingHost host;
    host.pen = 4;
    shade_area(host, area_of(square(0, 0, 100, 100), 3, 2));  // two passes
    EXPECT_EQ(host.log, (std::vector<std::string>{"pen 2", "pen 4"}));
    EXPECT_GT(host.spans.size(), 6u);

    RecordingHost solid;
    solid.pen = 4;
    shade_area(solid, area_of(square(0, 0, 100, 100), 9, 7));
    EXPECT_EQ(solid.log, (std::vector<std::string>{"pen 7", "solid on", "solid off", "pen 4"}));
    ASSERT_FALSE(solid.span_solid.empty());
    EXPECT_TRUE(std::all_of(solid.span_solid.begin(), solid.span_solid.end(), [](bool b) { return b; }));
    EXPECT_FALSE(solid.solid_flag);
}

TEST(ShadeMemory, RefusesTheAreaWithTheTwoMessages) {
    RecordingHost host;
    host.pen = 3;
    shade(host, square(0, 0, 100, 100), 8, ShadeOptions{0});
    EXPECT_TRUE(host.spans.empty());
    EXPECT_EQ(host.messages, (std::vector<std::string>{
        "Insufficient memory available to shade 4 vector polygon.\n", "Command ignored.\n"}));
    EXPECT_EQ(host.pen, 3);

    // Room for the transformed edges but not for the edge records.
    RecordingHost tight;
    shade(tight, square(0, 0, 100, 100), 9, ShadeOptions{4 * 4 * sizeof(int64_t)});
    EXPECT_TRUE(tight.spans.empty());
    EXPECT_EQ(tight.messages.size(), 2u);
    EXPECT_EQ(tight.log, (std::vector<std::string>{"pen 2", "solid on", "message", "message", "solid off", "pen 1"}));
}

// A comb of T teeth 4 wide with gaps of 4: 4T edges, 2T of them crossing
// each scan line through the teeth. Far more than the classic stores held
// (2500 edges, 250 on a line); the area is shaded whole.
TEST(ShadeLarge, CombsAreShadedWhole) {
    for (int32_t teeth : {150, 750}) {
        std::vector<std::pair<int32_t, int32_t>> outline = {{0, 100}};
        for (int32_t i = 0; i < teeth; ++i) {
            const int32_t x = 8 * i;
            outline.push_back({x, 0});
            outline.push_back({x + 4, 0});
            outline.push_back({x + 4, i + 1 < teeth ? 50 : 100});
            if (i + 1 < teeth) outline.push_back({x + 8, 50});
        }
        const auto edges = polygon(outline);
        ASSERT_EQ(edges.size(), 4u * teeth);
        std::vector<Span> want;
        for (int32_t y = 10; y <= 40; y += 10)
            for (int32_t i = 0; i < teeth; ++i) want.push_back({8 * i + 1, y, 8 * i + 3, y});
        want = concat(want, rows(50, 90, 10, 1, 8 * teeth - 5));
        for (int16_t pattern : {8, 9}) {
            RecordingHost host;
            EXPECT_EQ(shade(host, edges, pattern), want) << teeth << " teeth, pattern " << pattern;
        }
    }
}

// Coordinates near the 32-bit limits: no product may overflow.
TEST(ShadeLarge, HugeCoordinatesStayExact) {
    const int32_t big = 2000000000;
    RecordingHost solid;
    solid.solid_spacing = 100000000;
    // Right-angled triangle; its long side is x = -y.
    shade(solid, polygon({{-big, -big}, {big, -big}, {-big, big}}), 9);
    ASSERT_EQ(solid.spans.size(), 39u);
    for (const Span& s : solid.spans) {
        EXPECT_EQ(s.x1, -big + 1);
        EXPECT_NEAR(s.x2, -static_cast<int64_t>(s.y1) - 1, 1) << s;
    }

    RecordingHost hatch;
    hatch.unit = 10000000;  // spacing 4e7 across 45-degree lines
    shade(hatch, square(-big, -big, big, big), 1);
    EXPECT_NEAR(static_cast<double>(hatch.spans.size()), 2.0 * big * std::sqrt(2.0) / 4e7, 2);
    for (const Span& s : hatch.spans) {
        for (int32_t c : {s.x1, s.y1, s.x2, s.y2}) {
            EXPECT_GE(c, -big);
            EXPECT_LE(c, big);
        }
        EXPECT_NEAR(static_cast<double>(s.x2) - s.x1, -(static_cast<double>(s.y2) - s.y1), 2) << s;
    }
}

TEST(ShadeSpacing, BelowOneStillEnds) {
    RecordingHost host;
    host.solid_spacing = 0;
    EXPECT_EQ(shade(host, square(0, 0, 5, 5), 9), rows(1, 4, 1, 1, 4));
}
