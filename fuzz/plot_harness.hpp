// tb-plot's start-up run in-process on a plot file, in the fuzz scratch
// directory, with small fonts, symbols and library, and a plotter table of
// an HP-GL, a CalComp and a raster plotter, all writing to files and all
// reading the device configuration file "dev.cfg". Every run must end with
// a plot or a message: the status is 0 to 2, never a crash, a hang or a
// sanitizer report.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "common/exit_request.hpp"
#include "dad/text_form.hpp"
#include "dad/writer.hpp"
#include "devices/driver_factory.hpp"
#include "engine/engine.hpp"
#include "engine/engine_render.hpp"
#include "engine/startup.hpp"
#include "fuzz_scratch.hpp"
#include "platform/console.hpp"
#include "render/font_file.hpp"
#include "render/symbol_file.hpp"

namespace tb::fuzz {

// Plotter table lines of the three plotters.
inline constexpr int kHpglPlotter = 1;
inline constexpr int kCalcompPlotter = 2;
inline constexpr int kRasterPlotter = 3;
inline constexpr const char* kDeviceConfig = "dev.cfg";

// Two fonts whose letters A and B have strokes, a filled part and a pen lift;
// every other code is an empty glyph.
inline std::string small_font_file() {
    using render::kStrokeCommand;
    render::Font font;
    font.strokes = {kStrokeCommand, render::kGlyphEnd};  // the empty glyph at 0
    auto glyph = [&](unsigned char c, std::initializer_list<int16_t> words) {
        font.glyphs[c] = {static_cast<int16_t>(font.strokes.size()), 16000, 0, 0};
        font.strokes.insert(font.strokes.end(), words);
        font.strokes.insert(font.strokes.end(), {kStrokeCommand, render::kGlyphEnd});
    };
    glyph('A', {-8000, 12000, 0, -12000, 8000, 12000, kStrokeCommand, render::kPenUp, -4000, 0, 4000, 0});
    glyph('B', {kStrokeCommand, render::kFillBegin, -8000, -8000, 8000, -8000, 8000, 8000, -8000, 8000, -8000,
                -8000, kStrokeCommand, render::kFillEnd});
    return render::encode_fonts({font, font});
}

// A circle table of 36 steps and symbols 1 (a square), 2 (a circle) and 3
// (a filled triangle).
inline std::string small_symbol_file() {
    render::SymbolFile s;
    for (int i = 0; i <= 36; ++i) {
        double a = i * 10 * 3.14159265358979 / 180;
        s.circle.push_back(static_cast<int32_t>(std::lround(10000 * std::cos(a))));
        s.circle.push_back(static_cast<int32_t>(std::lround(10000 * std::sin(a))));
    }
    s.words.assign(64, 0);
    auto symbol = [&](int n, std::initializer_list<int16_t> words) {
        s.words[static_cast<size_t>(n - 1)] = static_cast<int16_t>(s.words.size());
        s.words.insert(s.words.end(), words);
        s.words.push_back(-4);
    };
    symbol(1, {-1, 10, -6000, -6000, 6000, -6000, 6000, 6000, -6000, 6000, -6000, -6000});
    symbol(2, {-2, 8000, 0, 0});
    symbol(3, {-3, 1, -1, 8, -6000, 6000, 6000, 6000, 0, -6000, -6000, 6000, -3, 0});
    return render::encode_symbols(s);
}

// A library with room for everything and one subroutine (1) drawing a line
// from its origin by its first two arguments.
inline std::string small_library_file() {
    std::string lib;
    dad::AssembleError error;
    if (!dad::assemble("31 6 4000 1024 8 16 16 16\n32 1 1\n1 -8 3 0 6 0 4 1 7 2\n34 0\n", lib, error)) std::abort();
    return lib;
}

// A plot of two pages for PLOTTER: lines, texts in both fonts, symbols 1 to
// 3 and one unknown, a shaded area and calls of subroutines 0 to 7 with
// numbers and texts as arguments.
inline std::string standard_job(int plotter) {
    std::string source = "1000 23 " + std::to_string(plotter) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    source += "17 1 1\n21 2 4000 2800\n11 1 1\n14 2 1 4\n1 6 100 100 3900 100 3900 2700\n";
    source += "18 1 1\n12 6 90 70 10 0 0 1\n2 3 200 130 6 \"ABxBA\\x00\"\n";
    source += "18 1 2\n12 6 300 200 10 450 1 1\n2 3 900 500 4 \"BAB\\x00\"\n";
    source += "13 4 60 60 0 0\n4 3 1200 640 1\n4 3 1400 640 2\n4 3 1600 640 3\n4 3 1800 640 9\n";
    source += "15 2 1 -1\n7 4 700 700 1200 840\n16 0\n6 4 3200 2580 3280 2640\n";
    for (int n = 0; n < 8; ++n)
        source += "35 3 300 120 " + std::to_string(n) + "\n36 1 3 \"AB\\x00\"\n33 3 " + std::to_string(n) + " " +
                  std::to_string(200 + 400 * n) + " 1500\n";
    source += "29 1 0\n17 1 2\n21 2 2000 1000\n11 1 3\n3 5 1000 500 300 0 3600\n29 1 1\n";
    std::string job;
    dad::AssembleError error;
    if (!dad::assemble(source, job, error)) std::abort();
    return job;
}

// A plot of two pages of one line each for PLOTTER, for devices where every
// byte costs time.
inline std::string two_line_job(int plotter) {
    const std::string source = "1000 23 " + std::to_string(plotter) +
                               " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                               "17 1 1\n21 2 4000 2800\n11 1 1\n1 4 100 100 3900 2700\n29 1 0\n"
                               "17 1 2\n21 2 4000 2800\n11 1 2\n1 4 3900 100 100 2700\n29 1 1\n";
    std::string job;
    dad::AssembleError error;
    if (!dad::assemble(source, job, error)) std::abort();
    return job;
}

// No file of a run grows beyond this: a write past it fails as on a full
// disk, and the run is a finding (a small input must not make a plot this big).
inline constexpr rlim_t kMaxOutputBytes = rlim_t{64} << 20;

// Writes the standard files into the scratch directory (on the first call).
inline void enter_plot_directory() {
    if (!enter_scratch_directory("plot")) return;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
    limit.rlim_cur = std::min(limit.rlim_max, kMaxOutputBytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
    write_text("tb-plot.cfg", "3\n2 5 0 dev.cfg\n3 5 0 dev.cfg\n5 5 0 dev.cfg\n");
    // What each of the three drivers needs; each skips the others' words.
    write_text(kDeviceConfig,
               "PENS 8\nPAGE AUTOFEED\nP1-P2 0 0 16640 10720\nSIZE 280 195\nNIBS 1100 768\nSTRIP 64\nBYTES 96\nEND\n");
    write_text("tb-plot.lib", small_library_file());
    write_text("tb-plot.fnt", small_font_file());
    write_text("tb-plot.dat", small_symbol_file());
}

// Hands every call on to the real driver, and ends the run (as an output
// error would) once the plot has made more moves and draws than a fuzz input
// deserves: copies, windows and thick hatched lines multiply the work of a
// few records.
class BoundedDriver final : public DeviceDriver {
public:
    static constexpr uint64_t kMaxStrokes = 200000;

    BoundedDriver(std::unique_ptr<DeviceDriver> inner, DeviceContext ctx)
        : DeviceDriver(ctx), inner_(std::move(inner)) {}
    void open_device() override { inner_->open_device(); }
    void set_scaling() override { inner_->set_scaling(); }
    void move_to(int32_t x, int32_t y) override {
        count();
        inner_->move_to(x, y);
    }
    void draw_to(int32_t x, int32_t y) override {
        count();
        inner_->draw_to(x, y);
    }
    void select_pen(int16_t pen) override { inner_->select_pen(pen); }
    void end_page(int16_t kind) override { inner_->end_page(kind); }
    void close_device() override { inner_->close_device(); }
    void fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { inner_->fill_box(x1, y1, x2, y2); }
    std::optional<Key> key_check() override { return inner_->key_check(); }

private:
    void count() {
        if (++strokes_ > kMaxStrokes) throw ExitRequest{2};
    }
    std::unique_ptr<DeviceDriver> inner_;
    uint64_t strokes_ = 0;
};

using DriverMaker = std::function<std::unique_ptr<DeviceDriver>(int type, DeviceContext ctx)>;

// Runs tb-plot on the plot file JOB (written as job.dad) with no keys typed,
// its driver made by MAKE on PORT; aborts unless the status is 0 to 2.
inline void plot_job(std::string_view job, const DriverMaker& make = make_driver, int16_t port = 5) {
    write_text("job.dad", job);
    int in_fd = ::open("/dev/null", O_RDONLY);
    int out_fd = ::open("/dev/null", O_WRONLY);
    int status = 0;
    {
        Console console(in_fd, out_fd);
        engine::Engine e(console);
        // Copies, windows and library loops are bounded by the records read.
        e.record_limit = 20000;
        e.render = engine::make_engine_render(e);
        e.make_driver = [&](int type, DeviceContext ctx) -> std::unique_ptr<DeviceDriver> {
            // Whatever port the header names: never a serial line that would
            // be waited on for answers unless the caller says so.
            e.dev.port = port;
            auto inner = make(type, ctx);
            if (!inner) return nullptr;
            return std::make_unique<BoundedDriver>(std::move(inner), ctx);
        };
        engine::Startup startup;
        status = engine::run_tb_plot(e, startup, {"tb-plot", "job.dad"});
    }
    ::close(in_fd);
    ::close(out_fd);
    if (status < 0 || status > 2) std::abort();
    for (const auto& f : std::filesystem::directory_iterator(".")) {
        std::error_code ec;
        if (f.is_regular_file(ec) && f.file_size(ec) >= kMaxOutputBytes) {
            std::fprintf(stderr, "%s grew to the %llu-byte limit\n", f.path().c_str(),
                         static_cast<unsigned long long>(kMaxOutputBytes));
            remove_scratch_directory();  // abort runs no exit handlers
            std::abort();
        }
    }
}

// Arbitrary bytes as the file NAME, used for the standard plot on PLOTTER.
inline void plot_with_file(const char* name, std::string_view bytes, int plotter) {
    enter_plot_directory();
    write_text(name, bytes);
    plot_job(standard_job(plotter));
}

}  // namespace tb::fuzz
