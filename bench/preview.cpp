// The VGA preview on a page of 100000 long random vectors (ends anywhere on
// the 640 x 480 screen, the pen changed every 100 vectors): the CPU time of
// the redraw through the screen primitives, of encoding and writing the
// page as a PNG picture, of encoding it for the terminal (sixel, and kitty:
// PNG in base64 chunks), beside libsixel's img2sixel on the same page (CPU
// of the child, start-up included), of one exclusive-or cross-hair over it,
// and of showing the page in a window presenter (SDL's dummy video driver
// when there is no display). Each figure is the best of a few runs.
//
//   bench_preview [VECTORS] [RUNS]   (default 100000 and 5)
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "devices/screen/screen_graphics.hpp"
#include "platform/video/png_file.hpp"
#include "platform/video/terminal_picture.hpp"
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

double children_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The CPU time of `img2sixel IN` with its output into OUT; negative when it
// cannot be run.
double img2sixel_ms(const char* in, const char* out) {
    const double t0 = children_cpu_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(out, "w", stdout)) _exit(127);
        execlp("img2sixel", "img2sixel", in, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return children_cpu_ms() - t0;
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
    std::string bytes;
    auto sixel = [&](int scale) {
        bytes = tb::video::encode_sixel(tb::video::terminal_picture(g.framebuffer(), tb::video::PictureShape::grid, scale));
    };
    // Each time first, then the size of what it made.
    for (int scale : {1, 2}) {
        const double ms = best_ms(runs, [&] { sixel(scale); });
        std::printf("  %-36s %8.2f  (%zu bytes)\n", scale == 1 ? "sixel encoded" : "sixel encoded at scale 2", ms,
                    bytes.size());
    }
    const double kitty_ms = best_ms(runs, [&] {
        const auto picture = tb::video::terminal_picture(g.framebuffer(), tb::video::PictureShape::grid, 1);
        bytes = tb::video::kitty_transmit(tb::video::encode_png(picture, "page"));
    });
    std::printf("  %-36s %8.2f  (%zu bytes)\n", "kitty encoded (PNG, base64 chunks)", kitty_ms, bytes.size());
    std::fflush(stdout);  // before the peer's fork
    double peer = 1e300;
    for (int r = 0; r < runs; ++r) peer = std::min(peer, img2sixel_ms("bench-preview.png", "bench-preview.six"));
    if (peer >= 0)
        std::printf("  %-36s %8.2f  (%jd bytes)\n", "img2sixel on the same page (peer)", peer,
                    static_cast<intmax_t>(std::filesystem::file_size("bench-preview.six")));
    else
        std::printf("  %-36s %8s  (img2sixel cannot be run)\n", "img2sixel on the same page (peer)", "-");
    std::filesystem::remove("bench-preview.png");
    std::filesystem::remove("bench-preview.six");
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
