// Shading speed: a star of many spikes (the worst case for the active list:
// a scan line near the inner circle crosses a third of all edges), hatched
// with pattern 3 (two passes) and filled solid (pattern 9), and a page of
// small hatched rectangles. Device values as for an A1 sheet on an HP-GL
// plotter writing to a file: 0.025 mm device units (4 per plot unit), y
// upwards, hatch_base_spacing 300, solid_fill_spacing 10.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "devices/shading/shade_area.hpp"

using namespace tb;

namespace {

constexpr int32_t kSheetWidth = 8410;   // A1, plot units
constexpr int32_t kSheetHeight = 5940;

// Counts the calls; transforms like the engine's fixed-point matrix.
class NullHost : public ShadeHost {
public:
    long moves = 0, draws = 0, pens = 0;

    int16_t current_pen() const override { return pen_; }
    void select_pen(int16_t p) override {
        pen_ = p;
        ++pens;
    }
    DevicePoint to_device(int32_t x, int32_t y) const override {
        constexpr int shift = 20;
        constexpr int64_t a11 = int64_t{4} << shift, a22 = -(int64_t{4} << shift);
        return {static_cast<int32_t>((x * a11) >> shift),
                static_cast<int32_t>(((y * a22) >> shift) + 4 * kSheetHeight)};
    }
    void move_to(int32_t x, int32_t y) override {
        sink_ += x ^ y;
        ++moves;
    }
    void draw_to(int32_t x, int32_t y) override {
        sink_ += x ^ y;
        ++draws;
    }
    // The hatch unit the plot transform derives from hatch_base_spacing 300:
    // the plot distance of device (0, 0) to (300, 300), / 14.142.
    double hatch_unit() const override { return std::hypot(300.0 / 4, 300.0 / 4) / 14.142; }
    int32_t solid_fill_spacing() const override { return 10; }
    bool text_being_drawn() const override { return false; }
    void set_solid_shading(bool) override {}
    void print_message(const std::string& text) override { std::fputs(text.c_str(), stderr); }

private:
    int16_t pen_ = 1;
    int64_t sink_ = 0;
};

std::vector<ShadeEdge> star(int edges) {
    const int tips = edges / 2;
    const double cx = kSheetWidth / 2.0, cy = kSheetHeight / 2.0, outer = 2900, inner = 1450;
    std::vector<std::pair<int32_t, int32_t>> p;
    for (int i = 0; i < 2 * tips; ++i) {
        const double a = M_PI * i / tips, r = i % 2 ? inner : outer;
        p.push_back({static_cast<int32_t>(std::lround(cx + r * std::cos(a))),
                     static_cast<int32_t>(std::lround(cy + r * std::sin(a)))});
    }
    std::vector<ShadeEdge> e;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        e.push_back({a.first, a.second, b.first, b.second});
    }
    return e;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Returns the time of one area in seconds.
double bench_star(int edges, int16_t pattern, int passes) {
    const auto outline = star(edges);
    const ShadeArea area{pattern, 1, outline, true};
    NullHost host;
    shade_area(host, area);  // warm up
    const long spans = host.draws;
    // The fastest of repeated runs: the machine may be shared.
    int runs = 0;
    double best = 1e9, total = 0;
    do {
        const auto t0 = std::chrono::steady_clock::now();
        shade_area(host, area);
        const double t = seconds_since(t0);
        best = std::min(best, t);
        total += t;
        ++runs;
    } while (total < 1.0 && runs < 200);
    const double per_area = best;
    std::printf("star %6d edges, pattern %d: %9.0f us per area, %8.0f us per pass, %6.2f M edges/s, %8ld spans\n",
                edges, pattern, per_area * 1e6, per_area * 1e6 / passes, edges / per_area / 1e6, spans);
    return per_area;
}

void bench_page(int16_t pattern, int passes) {
    // 100 x 100 rectangles of 7 x 4.5 mm on a grid of 8.4 x 5.9 mm.
    std::vector<std::vector<ShadeEdge>> boxes;
    for (int row = 0; row < 100; ++row)
        for (int col = 0; col < 100; ++col) {
            const int32_t x = col * 84, y = row * 59, w = 70, h = 45;
            boxes.push_back({{x, y, x + w, y}, {x + w, y, x + w, y + h},
                             {x + w, y + h, x, y + h}, {x, y + h, x, y}});
        }
    NullHost host;
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& b : boxes) shade_area(host, ShadeArea{pattern, 2, b, true});
    const double elapsed = seconds_since(t0);
    std::printf("page of %zu rectangles, pattern %d: %6.2f us per area, %6.2f us per pass, %6.2f M edges/s, %ld spans\n",
                boxes.size(), pattern, elapsed * 1e6 / boxes.size(), elapsed * 1e6 / boxes.size() / passes,
                4.0 * boxes.size() / elapsed / 1e6, host.draws);
}

}  // namespace

int main() {
    const int sizes[] = {10000, 20000, 40000};
    double hatch[3], solid[3];
    for (int i = 0; i < 3; ++i) {
        hatch[i] = bench_star(sizes[i], 3, 2);
        solid[i] = bench_star(sizes[i], 9, 1);
    }
    // Each step's growth, and that growth over n log n's (at most 1.00 is
    // the target).
    for (int i = 1; i < 3; ++i) {
        const double a = sizes[i - 1], b = sizes[i];
        const double n_log_n = b * std::log(b) / (a * std::log(a));
        std::printf("growth from %d to %d edges: pattern 3 x%.2f (%.2f of n log n), "
                    "pattern 9 x%.2f (%.2f of n log n), n log n x%.2f\n",
                    sizes[i - 1], sizes[i], hatch[i] / hatch[i - 1], hatch[i] / hatch[i - 1] / n_log_n,
                    solid[i] / solid[i - 1], solid[i] / solid[i - 1] / n_log_n, n_log_n);
    }
    bench_page(3, 2);
    bench_page(9, 1);
    return 0;
}
