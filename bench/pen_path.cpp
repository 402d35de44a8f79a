// OPTIMIZE on a pen plotter: the chart mix at 10^5 and 10^6 segments and
// the demo plot, on an HP-GL plotter writing hpgl01.out. Per plot and page:
// pen-up travel as drawn, with OPTIMIZE, and after a 2-opt pass over the
// same strokes (pens and frames kept grouped), the pen changes and the pens
// used, and the plot's time without and with OPTIMIZE (their difference is
// what optimising costs).
//
//   bench_pen_path [MILLIONS_OF_SEGMENTS]   (default 1; 0.1 of it runs too)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart_mix.hpp"
#include "dad/writer.hpp"
#include "devices/pen_path/stroke_order.hpp"
#include "devices/pen_path/stroke_store.hpp"
#include "plot_run.hpp"

namespace {

using tb::OrderedStroke;
using tb::PathPoint;
using tb::Stroke;

// The strokes of each page as the engine draws them, in the HP-GL
// plotter's geometry.
class Capture : public tb::DeviceDriver {
public:
    Capture(tb::DeviceContext ctx, std::vector<std::vector<Stroke>>& pages) : DeviceDriver(ctx), pages_(pages) {}
    void open_device() override {
        ctx_.desc.solid_fill_spacing = 10;
        ctx_.desc.hatch_base_spacing = 300;
    }
    void set_scaling() override {
        tb::DeviceDescription& d = ctx_.desc;
        if (d.scaling_done) return;
        d.M11 = 4, d.M12 = 0, d.M21 = 0, d.M22 = -4;
        d.origin_x = 0, d.origin_y = 23760;
        d.plot_width = 33640 / 4.0, d.plot_height = 23760 / 4.0;
        d.limit_x0 = 0, d.limit_y0 = 23760, d.limit_x1 = 33640, d.limit_y1 = 0;
        d.scaling_done = 1;
    }
    void move_to(int32_t x, int32_t y) override {
        if (store_.open() && at_ == PathPoint{x, y}) return;
        if (store_.open()) store_.finish();
        at_ = {x, y};
    }
    void draw_to(int32_t x, int32_t y) override {
        if (!store_.open()) store_.begin(pen_, 0, at_);
        store_.add({x, y});
        at_ = {x, y};
    }
    void select_pen(int16_t pen) override {
        if (store_.open()) store_.finish();
        pen_ = pen;
    }
    void end_page(int16_t) override {
        store_.finish();
        pages_.push_back(store_.strokes());  // their ends are all that is needed
        store_.clear();
    }
    void close_device() override {}

private:
    std::vector<std::vector<Stroke>>& pages_;
    tb::StrokeStore store_;
    int16_t pen_ = 0;
    PathPoint at_{0, 0};
};

// A stroke in the order drawn: where the pen comes in and goes out.
struct Leg {
    PathPoint in, out;
    int16_t pen;
};

double travel(const std::vector<Leg>& legs, PathPoint from) {
    double t = 0;
    for (const Leg& l : legs) {
        t += tb::path_distance(from, l.in);
        from = l.out;
    }
    return t;
}

// 2-opt over one pen's legs, each move reversing a run of legs (and each
// leg in it), with partners up to WINDOW legs apart, until a pass gains
// less than 0.1 %.
void two_opt(std::vector<Leg>& legs, std::size_t begin, std::size_t end, PathPoint from) {
    constexpr std::size_t kWindow = 60;
    auto exit_of = [&](std::size_t i) { return i == begin ? from : legs[i - 1].out; };  // the point before leg i
    for (int pass = 0; pass < 20; ++pass) {
        double gained = 0, total = 0;
        for (std::size_t i = begin; i < end; ++i) total += tb::path_distance(exit_of(i), legs[i].in);
        for (std::size_t i = begin; i < end; ++i) {
            for (std::size_t j = i + 1; j < std::min(end, i + kWindow); ++j) {
                // Reverse legs i..j: the link into i and the link out of j change.
                const PathPoint before = exit_of(i);
                const double old_cost = tb::path_distance(before, legs[i].in) +
                                        (j + 1 < end ? tb::path_distance(legs[j].out, legs[j + 1].in) : 0);
                const double new_cost = tb::path_distance(before, legs[j].out) +
                                        (j + 1 < end ? tb::path_distance(legs[i].in, legs[j + 1].in) : 0);
                if (new_cost < old_cost - 1e-9) {
                    std::reverse(legs.begin() + static_cast<std::ptrdiff_t>(i),
                                 legs.begin() + static_cast<std::ptrdiff_t>(j) + 1);
                    for (std::size_t k = i; k <= j; ++k) std::swap(legs[k].in, legs[k].out);
                    gained += old_cost - new_cost;
                }
            }
        }
        if (gained < total * 0.001) break;
    }
}

void report_page(int page, const std::vector<Stroke>& strokes) {
    std::vector<Leg> as_drawn;
    std::set<int16_t> pens;
    std::size_t changes = 0;
    int16_t last = -1;
    for (const Stroke& s : strokes) {
        as_drawn.push_back({s.start, s.end, s.pen});
        pens.insert(s.pen);
        if (s.pen != last) ++changes, last = s.pen;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<OrderedStroke> order = tb::order_strokes(strokes, {0, 0});
    const double order_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::vector<Leg> optimized;
    std::size_t opt_changes = 0;
    last = -1;
    for (const OrderedStroke& o : order) {
        const Stroke& s = strokes[o.index];
        optimized.push_back(o.reversed ? Leg{s.end, s.start, s.pen} : Leg{s.start, s.end, s.pen});
        if (s.pen != last) ++opt_changes, last = s.pen;
    }
    std::vector<Leg> improved = optimized;
    for (std::size_t b = 0; b < improved.size();) {
        std::size_t e = b;
        while (e < improved.size() && improved[e].pen == improved[b].pen) ++e;
        two_opt(improved, b, e, b == 0 ? PathPoint{0, 0} : improved[b - 1].out);
        b = e;
    }
    const double plain = travel(as_drawn, {0, 0}), nn = travel(optimized, {0, 0}), best = travel(improved, {0, 0});
    // Plotter units of 0.025 mm.
    std::printf("    page %d: %zu strokes, pen-up %.1f m as drawn, %.1f m optimized (%.0f %% shorter), "
                "%.1f m after 2-opt (optimized / 2-opt %.3f); pen changes %zu -> %zu, pens used %zu; "
                "ordering %.3f s\n",
                page, strokes.size(), plain * 2.5e-5, nn * 2.5e-5, 100 * (1 - nn / plain), best * 2.5e-5,
                nn / best, changes, opt_changes, pens.size(), order_s);
}

void bench_file(const std::string& name, const std::string& file, uint64_t segments) {
    std::vector<std::vector<Stroke>> pages;
    bench::plot_file(file, [&](int, tb::DeviceContext ctx) { return std::make_unique<Capture>(ctx, pages); });
    if (segments == 0)
        for (const auto& page : pages)
            for (const Stroke& s : page) segments += s.count - 1;
    std::printf("  %s (%llu segments)\n", name.c_str(), static_cast<unsigned long long>(segments));
    for (std::size_t p = 0; p < pages.size(); ++p) report_page(static_cast<int>(p + 1), pages[p]);
    // The whole plot, HP-GL bytes written, without and with OPTIMIZE.
    double seconds[2];
    for (int optimize = 0; optimize < 2; ++optimize) {
        bench::write_text("tb-hpgl.cfg", optimize ? "PENS 8\nP1-P2 0 0 33640 23760\nPAGE AUTOFEED\nOPTIMIZE ON\nEND\n"
                                           : "PENS 8\nP1-P2 0 0 33640 23760\nPAGE AUTOFEED\nEND\n");
        double best = 1e9;
        for (int round = 0; round < 3; ++round) best = std::min(best, bench::plot_file(file).seconds);
        seconds[optimize] = best;
    }
    std::printf("    plot to hpgl01.out: %.3f s plain, %.3f s with OPTIMIZE: optimising costs %.3f s "
                "(%.3f s per 10^6 segments)\n",
                seconds[0], seconds[1], seconds[1] - seconds[0], (seconds[1] - seconds[0]) * 1e6 / segments);
}

}  // namespace

int main(int argc, char** argv) {
    const double millions = argc > 1 ? std::atof(argv[1]) : 1.0;
    bench::set_up_hpgl_plotter();
    std::printf("pen_path: pen-up travel and pen changes with OPTIMIZE on an A1 HP-GL plotter\n");
    for (const double m : {millions / 10, millions}) {
        const auto wanted = static_cast<uint64_t>(m * 1e6);
        std::FILE* f = std::fopen("chart.dad", "wb");
        bench::DadChart chart(f, 1);
        const uint64_t segments = bench::make_chart(chart, wanted);
        chart.finish();
        std::fclose(f);
        bench_file("chart mix", "chart.dad", segments);
    }
    // The demo plot, its spool header pointed at plotter 1.
    const std::string demo = std::string(TB_DIST_DIR) + "/demo.dad";
    if (std::filesystem::exists(demo)) {
        std::filesystem::copy_file(demo, "demo.dad", std::filesystem::copy_options::overwrite_existing);
        std::FILE* f = std::fopen("demo.dad", "r+b");
        const unsigned char one[4] = {1, 0, 0, 0};
        std::fseek(f, 4, SEEK_SET);  // the first spool header value: the plotter
        std::fwrite(one, 1, 4, f);
        std::fclose(f);
        bench_file("demo plot", "demo.dad", 0);
    }
    std::remove("chart.dad");
    std::remove("demo.dad");
    std::remove("hpgl01.out");
    return 0;
}
