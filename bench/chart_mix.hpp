// The chart that the line benchmarks plot: many short polylines (curves of
// 20 points), bars and some long lines across the sheet, the pen changed
// every 100 figures. The same figures can be written as a plot file and as
// a portable metafile of the plotting utilities, so that peers draw exactly
// the same picture.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dad/writer.hpp"

namespace bench {

struct ChartRng {
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 16);
    }
    int32_t in(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(next() % static_cast<uint32_t>(hi - lo + 1)); }
};

constexpr int32_t kChartWidth = 8410, kChartHeight = 5940;  // A1, plot units

// What the chart is made of, in plot units.
struct ChartSink {
    virtual ~ChartSink() = default;
    virtual void pen(int32_t pen) = 0;
    virtual void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void polyline(const std::vector<int32_t>& xy) = 0;
    // Page PAGE (from 1) begins.
    virtual void page(int /*page*/) {}
};

// Produces figures until SEGMENTS line segments are reached, spread evenly
// over PAGES pages; returns how many.
inline uint64_t make_chart(ChartSink& sink, uint64_t segments, int pages = 1) {
    ChartRng rng;
    uint64_t written = 0;
    std::vector<int32_t> points;
    int page = 0;
    for (uint64_t figure = 0; written < segments; ++figure) {
        while (page < pages && written >= segments * static_cast<uint64_t>(page) / static_cast<uint64_t>(pages)) {
            ++page;
            sink.page(page);
        }
        if (figure % 100 == 0) sink.pen(static_cast<int32_t>(figure / 100 % 8 + 1));
        const uint32_t kind = rng.next() % 100;
        if (kind < 5) {
            const int32_t x1 = rng.in(0, kChartWidth), x2 = rng.in(0, kChartWidth);
            sink.line(x1, 0, x2, kChartHeight);
            written += 1;
        } else if (kind < 10) {
            const int32_t x = rng.in(0, kChartWidth - 400), y = rng.in(0, kChartHeight - 60);
            const int32_t w = rng.in(20, 400), h = rng.in(10, 60);
            sink.bar(x, y, x + w, y + h);
            written += 4;
        } else {
            int32_t x = rng.in(0, kChartWidth), y = rng.in(0, kChartHeight);
            points.clear();
            for (int i = 0; i < 20; ++i) {
                points.push_back(x);
                points.push_back(y);
                x += rng.in(5, 40);
                y += rng.in(-40, 40);
            }
            sink.polyline(points);
            written += 19;
        }
    }
    return written;
}

// The chart as a tb-plot file: plotter PLOTTER of TB-PLOT.CFG, one copy
// fitted to the paper and centred, one page.
class DadChart : public ChartSink {
public:
    DadChart(std::FILE* f, int32_t plotter) : w_(f) {
        std::vector<int32_t> header(23, 0);
        header[0] = plotter;
        header[4] = 1;
        header[7] = 5;
        w_.write(1000, header);
        w_.write(17, {1});
        w_.write(21, {kChartWidth, kChartHeight});
    }
    void finish() { w_.write(29, {1}); }
    void pen(int32_t p) override { w_.write(11, {p}); }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { w_.write(1, {x1, y1, x2, y2}); }
    void bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { w_.write(7, {x1, y1, x2, y2}); }
    void polyline(const std::vector<int32_t>& xy) override { w_.write(1, xy); }

private:
    tb::dad::RecordWriter w_;
};

// The chart as a portable metafile ("#PLOT 2"): the same lines in the same
// plot units; `plot -T meta` turns it into the binary form.
class MetaChart : public ChartSink {
public:
    explicit MetaChart(std::FILE* f) : f_(f) {
        std::fprintf(f_, "#PLOT 2\no\ns 0 0 %d %d\n", kChartWidth, kChartWidth);
    }
    void finish() { std::fputs("x\n", f_); }
    void pen(int32_t) override {}
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        std::fprintf(f_, "l %d %d %d %d\n", x1, y1, x2, y2);
    }
    void bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        std::fprintf(f_, "m %d %d\nn %d %d\nn %d %d\nn %d %d\nn %d %d\n", x1, y1, x2, y1, x2, y2, x1, y2, x1, y1);
    }
    void polyline(const std::vector<int32_t>& xy) override {
        std::fprintf(f_, "m %d %d\n", xy[0], xy[1]);
        for (std::size_t i = 2; i + 1 < xy.size(); i += 2) std::fprintf(f_, "n %d %d\n", xy[i], xy[i + 1]);
    }

private:
    std::FILE* f_;
};

}  // namespace bench
