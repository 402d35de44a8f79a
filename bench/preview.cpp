// The VGA preview on a page of 100000 long random vectors (ends anywhere on
// the 640 x 480 screen, the pen changed every 100 vectors): the CPU time of
// the redraw through the screen primitives, of encoding and writing the
// page as a PNG picture, of one exclusive-or cross-hair over it, and of
// showing the page in a window presenter (SDL's dummy video driver when
// there is no display). Each figure is the best of a few runs.
//
//   bench_preview [VECTORS] [RUNS]   (default 100000 and 5)
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "devices/screen/screen_graphics.hpp"
#include "platform/video/png_file.hpp"
#include "platform/video/window_presenter.hpp"

namespace {

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class F>
double best_ms(int runs, F&& f) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const double t0 = cpu_ms();
        f();
        best = std::min(best, cpu_ms() - t0);
    }
    return best;
}

void redraw(tb::screen::ScreenGraphics& g, long vectors) {
    uint64_t s = 0x9E3779B97F4A7C15ull;
    auto next = [&s](int n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<int>((s >> 16) % static_cast<uint64_t>(n));
    };
    g.clear();
    for (long i = 0; i < vectors; ++i) {
        if (i % 100 == 0) g.select_pen(static_cast<int16_t>(1 + i / 100 % 15));
        tb::screen::draw_line(g, next(640), next(480), next(640), next(480));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long vectors = argc > 1 ? std::atol(argv[1]) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    tb::screen::PlanarGraphics g(tb::video::Mode::vga_640x480);
    std::printf("preview: VGA page of %ld long random vectors, best of %d, CPU ms\n", vectors, runs);
    std::printf("  %-36s %8.2f\n", "redraw", best_ms(runs, [&] { redraw(g, vectors); }));
    std::string png;
    std::printf("  %-36s %8.2f\n", "PNG encoded", best_ms(runs, [&] { png = tb::video::encode_png(g.framebuffer(), "page"); }));
    std::printf("  %-36s %8.2f  (%zu bytes)\n", "PNG encoded and written", best_ms(runs, [&] {
                    tb::video::write_png(g.framebuffer(), "bench-preview.png");
                }), png.size());
    std::filesystem::remove("bench-preview.png");
    std::printf("  %-36s %8.2f\n", "cross-hair drawn and taken away", best_ms(runs, [&] {
                    g.set_xor(true);
                    for (int k = 0; k < 2; ++k) {
                        g.vertical_run(320, 0, 479);
                        g.horizontal_run(0, 639, 240);
                    }
                    g.set_xor(false);
                }));

    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string error;
    auto window = tb::video::open_window_presenter("bench", tb::video::read_video_settings().display_wait, &error);
    if (!window) {
        std::printf("  %-36s %8s  (%s)\n", "window presenter", "-", error.c_str());
        return 0;
    }
    window->present(g.framebuffer());  // the window opens
    std::printf("  %-36s %8.2f  (video driver %s)\n", "window presenter shows a new page", best_ms(runs, [&] {
                    g.select_pen(static_cast<int16_t>(1 + cpu_ms()));  // a changed page each time
                    tb::screen::draw_line(g, 0, 0, 639, 479);
                    window->present(g.framebuffer());
                }), std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "default");
    return 0;
}
