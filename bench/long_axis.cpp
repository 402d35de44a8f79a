// Long-axis plotting on a roll-fed HP-GL plotter: the same chart mix laid
// out along a 40 m roll, beside the same number of segments on a plot that
// fits one frame. Reports the wall time of each, their ratio (long / one
// frame) and a checksum of the plotter's bytes, so that two builds can be
// compared for byte-identical output.
//
//   bench_long_axis [MILLIONS_OF_SEGMENTS]   (default 1)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart_mix.hpp"
#include "dad/writer.hpp"
#include "plot_run.hpp"

namespace {

// Roll 90 cm wide, frames of 1.175 m: a 40 m plot takes 34 frames.
constexpr const char* kRollConfig = "PENS 8\nP1-P2 47000 0 0 36000\nPAGE STREAM\nEND\n";
constexpr int32_t kRollHeight = 8000;  // plot units, 80 cm

// The chart mix on a drawing of WIDTH x kRollHeight plot units, scaled to
// the roll: the A1 chart repeated side by side.
class StretchedChart : public bench::ChartSink {
public:
    StretchedChart(std::FILE* f, int32_t width) : w_(f), copies_(std::max(width / bench::kChartWidth, 1)) {
        std::vector<int32_t> header(23, 0);
        header[0] = 1;
        header[4] = 1;
        header[7] = 1;
        w_.write(1000, header);
        w_.write(17, {1});
        w_.write(21, {bench::kChartWidth * copies_, kRollHeight});
    }
    void finish() { w_.write(29, {1}); }
    void pen(int32_t p) override { w_.write(11, {p}); }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        const int32_t dx = shift();
        w_.write(1, {x1 + dx, fit(y1), x2 + dx, fit(y2)});
    }
    void bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        const int32_t dx = shift();
        w_.write(7, {x1 + dx, fit(y1), x2 + dx, fit(y2)});
    }
    void polyline(const std::vector<int32_t>& xy) override {
        const int32_t dx = shift();
        std::vector<int32_t> moved(xy);
        for (std::size_t i = 0; i + 1 < moved.size(); i += 2) {
            moved[i] += dx;
            moved[i + 1] = fit(moved[i + 1]);
        }
        w_.write(1, moved);
    }

private:
    // Each figure goes to one of the copies, spread along the whole roll.
    int32_t shift() { return static_cast<int32_t>(figure_++ % static_cast<uint64_t>(copies_)) * bench::kChartWidth; }
    static int32_t fit(int32_t y) { return static_cast<int32_t>(int64_t{y} * kRollHeight / bench::kChartHeight); }

    tb::dad::RecordWriter w_;
    int32_t copies_;
    uint64_t figure_ = 0;
};

uint64_t write_chart(const std::string& path, uint64_t segments, int32_t width) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(2);
    }
    StretchedChart chart(f, width);
    const uint64_t written = bench::make_chart(chart, segments);
    chart.finish();
    std::fclose(f);
    return written;
}

// FNV-1a of a file, to compare the bytes of two builds.
uint64_t checksum(const char* path) {
    uint64_t h = 0xcbf29ce484222325ull;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    unsigned char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        for (std::size_t i = 0; i < n; ++i) h = (h ^ buf[i]) * 0x100000001b3ull;
    std::fclose(f);
    return h;
}

// The frames the plot took: one more than the frame advances sent.
int frames_in(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    int frames = 1, state = 0, c;
    while ((c = std::fgetc(f)) != EOF) {
        state = state == 0 ? (c == 'F') : state == 1 ? (c == 'R' ? 2 : c == 'F') : (c == ';' ? 3 : c == 'F');
        if (state == 3) ++frames, state = 0;
    }
    std::fclose(f);
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    const double millions = argc > 1 ? std::atof(argv[1]) : 1.0;
    bench::set_up_hpgl_plotter();
    bench::write_text("tb-hpgl.cfg", kRollConfig);
    const auto wanted = static_cast<uint64_t>(millions * 1e6);
    std::printf("long_axis: %.2f M segments of the chart mix on a roll 90 cm wide, frames of 1.175 m\n", millions);
    double one_frame = 0;
    // About 1 m of drawing fits one frame; 36.8 m of drawing at the roll's
    // scale makes a plot of 40 m.
    for (const int32_t width : {bench::kChartWidth, bench::kChartWidth * 44}) {
        const uint64_t segments = write_chart("roll.dad", wanted, width);
        const bench::PlotRun r = bench::plot_file("roll.dad");
        const int frames = frames_in("hpgl01.out");
        std::printf("  %2d frame(s), %llu segments: %7.3f s  hpgl01.out %.1f MB  checksum %016llx%s\n", frames,
                    static_cast<unsigned long long>(segments), r.seconds,
                    std::filesystem::file_size("hpgl01.out") / 1e6,
                    static_cast<unsigned long long>(checksum("hpgl01.out")), r.status == 0 ? "" : "  (FAILED)");
        if (frames == 1)
            one_frame = r.seconds;
        else if (one_frame > 0)
            std::printf("  ratio long / one frame: %.2f\n", r.seconds / one_frame);
    }
    std::remove("roll.dad");
    std::remove("hpgl01.out");
    return 0;
}
