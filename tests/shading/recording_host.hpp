// A ShadeHost that records every call, with a plot transform of the form
// device = scale * plot + offset per axis.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devices/shading/shade_area.hpp"

namespace tb {

// Stands in for a drawing device so that shading tests can compare exact output. A move_to stores
// a start point and the following draw_to turns it into one Span, so the two calls must alternate.
// Pen, solid and message calls go into one shared log, which shows their order relative to each
// other but not to the spans. The free functions build outlines and areas as input and rows of
// spans as the expected result.
struct Span {
    int32_t x1, y1, x2, y2;
    // Compares the ends in order, so the same line drawn from its other end counts as different.
    bool operator==(const Span&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Span& s) {
    return os << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")";
}

class RecordingHost : public ShadeHost {
public:
    int16_t pen = 1;
    double unit = 5.0;
    int32_t solid_spacing = 10;
    bool text = false;
    int32_t scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;

    std::vector<std::string> log;  // pen, solid and message calls in order
    std::vector<Span> spans;       // one per move_to/draw_to pair
    std::vector<std::string> messages;
    // Mutable because to_device is const; a count of zero proves that edges were taken without the
    // transform.
    mutable int to_device_calls = 0;
    bool solid_flag = false;
    std::vector<bool> span_solid;  // the solid-shading flag at each span

    int16_t current_pen() const override { return pen; }
    void select_pen(int16_t p) override {
        // Storing the pen makes current_pen report it, so a test can see whether the old pen came
        // back.
        pen = p;
        log.push_back("pen " + std::to_string(p));
    }
    DevicePoint to_device(int32_t x, int32_t y) const override {
        ++to_device_calls;
        // With scale 2 and offset 5, x = 100 becomes 205. The arithmetic is 32-bit, so scaled
        // values must fit.
        return {x * scale_x + offset_x, y * scale_y + offset_y};
    }
    void move_to(int32_t x, int32_t y) override {
        EXPECT_FALSE(moved_) << "two move_to in a row";
        moved_ = true;
        last_ = {x, y};
    }
    void draw_to(int32_t x, int32_t y) override {
        // A failed ASSERT leaves the function here, so no span is recorded from a stale start
        // point.
        ASSERT_TRUE(moved_) << "draw_to without move_to";
        moved_ = false;
        spans.push_back({last_.x, last_.y, x, y});
        // Pushed together with the span, so entry i describes spans[i].
        span_solid.push_back(solid_flag);
    }
    double hatch_unit() const override { return unit; }
    int32_t solid_fill_spacing() const override { return solid_spacing; }
    bool text_being_drawn() const override { return text; }
    void set_solid_shading(bool on) override {
        solid_flag = on;
        log.push_back(on ? "solid on" : "solid off");
    }
    void print_message(const std::string& text_line) override {
        messages.push_back(text_line);
        log.push_back("message");
    }

private:
    bool moved_ = false;
    DevicePoint last_;
};

// The closed outline through POINTS.
inline std::vector<ShadeEdge> polygon(const std::vector<std::pair<int32_t, int32_t>>& points) {
    std::vector<ShadeEdge> edges;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& a = points[i];
        // The modulo joins the last point back to the first; an empty list gives no edges.
        const auto& b = points[(i + 1) % points.size()];
        edges.push_back({a.first, a.second, b.first, b.second});
    }
    return edges;
}

inline std::vector<ShadeEdge> square(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
}

inline ShadeArea area_of(const std::vector<ShadeEdge>& edges, int16_t pattern, int16_t pen = 2) {
    // The final true marks the area as having a real edge; with false, shade_area draws nothing.
    return ShadeArea{pattern, pen, edges, true};
}

// Horizontal spans at y = FIRST, FIRST + STEP, ... up to LAST, each from X1 to X2.
inline std::vector<Span> rows(int32_t first, int32_t last, int32_t step, int32_t x1, int32_t x2) {
    std::vector<Span> out;
    // STEP must be positive or the loop does not end. FIRST above LAST gives an empty list.
    for (int32_t y = first; y <= last; y += step) out.push_back({x1, y, x2, y});
    return out;
}

}  // namespace tb
