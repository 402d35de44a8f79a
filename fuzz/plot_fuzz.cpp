// Arbitrary bytes as a plot file, plotted by tb-plot's start-up onto an
// HP-GL plotter writing to a file, in a scratch directory of its own. Every
// input must end with a plot or a message: the status is 0 to 2, never a
// crash, a hang or a sanitizer report.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/exit_request.hpp"
#include "dad/writer.hpp"
#include "devices/driver_factory.hpp"
#include "engine/engine.hpp"
#include "engine/engine_render.hpp"
#include "engine/startup.hpp"
#include "platform/console.hpp"
#include "render/font_file.hpp"
#include "render/symbol_file.hpp"

namespace {

std::string scratch_dir;

void remove_scratch_directory() {
    std::error_code ec;
    std::filesystem::remove_all(scratch_dir, ec);
}

void write_text(const char* path, const std::string& text) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Two fonts whose letters A and B have strokes, a filled part and a pen lift;
// every other code is an empty glyph.
std::string small_font_file() {
    using tb::render::kStrokeCommand;
    tb::render::Font font;
    font.strokes = {kStrokeCommand, tb::render::kGlyphEnd};  // the empty glyph at 0
    auto glyph = [&](unsigned char c, std::initializer_list<int16_t> words) {
        font.glyphs[c] = {static_cast<int16_t>(font.strokes.size()), 16000, 0, 0};
        font.strokes.insert(font.strokes.end(), words);
        font.strokes.insert(font.strokes.end(), {kStrokeCommand, tb::render::kGlyphEnd});
    };
    glyph('A', {-8000, 12000, 0, -12000, 8000, 12000, kStrokeCommand, tb::render::kPenUp, -4000, 0, 4000, 0});
    glyph('B', {kStrokeCommand, tb::render::kFillBegin, -8000, -8000, 8000, -8000, 8000, 8000, -8000, 8000,
                -8000, -8000, kStrokeCommand, tb::render::kFillEnd});
    return tb::render::encode_fonts({font, font});
}

// A circle table of 36 steps and symbols 1 (a square), 2 (a circle) and 3
// (a filled triangle).
std::string small_symbol_file() {
    tb::render::SymbolFile s;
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
    return tb::render::encode_symbols(s);
}

// A directory with one HP-GL plotter on "file" whose output goes nowhere
// (hpgl01.out is a link to /dev/null, so that copies and replays cost no disk).
void enter_scratch_directory() {
    static bool done = false;
    if (done) return;
    done = true;
    scratch_dir = (std::filesystem::temp_directory_path() / ("tb-plot-fuzz-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(scratch_dir);
    std::filesystem::current_path(scratch_dir);
    std::atexit(remove_scratch_directory);
    ::setenv("PATH", "/nonexistent", 1);  // only what is here is found
    write_text("tb-plot.cfg", "2\n2 5 0\n2 5 3\n");
    write_text("tb-hpgl.cfg", "PENS 8\nP1-P2 0 0 16640 10720\nPAGE AUTOFEED\nEND\n");
    std::string lib;
    tb::dad::RecordWriter w(lib);
    w.write(31, {100, 40, 1, 1, 1, 1});
    w.write(29, {1});
    write_text("tb-plot.lib", lib);
    write_text("tb-plot.fnt", small_font_file());
    write_text("tb-plot.dat", small_symbol_file());
    std::filesystem::remove("hpgl01.out");
    std::filesystem::create_symlink("/dev/null", "hpgl01.out");
}

// Hands every call on to the real driver, and ends the run (as an output
// error would) once the plot has made more moves and draws than a fuzz input
// deserves: copies, windows and thick hatched lines multiply the work of a
// few records.
class BoundedDriver final : public tb::DeviceDriver {
public:
    static constexpr uint64_t kMaxStrokes = 200000;

    BoundedDriver(std::unique_ptr<tb::DeviceDriver> inner, tb::DeviceContext ctx)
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
    std::optional<tb::Key> key_check() override { return inner_->key_check(); }

private:
    void count() {
        if (++strokes_ > kMaxStrokes) throw tb::ExitRequest{2};
    }
    std::unique_ptr<tb::DeviceDriver> inner_;
    uint64_t strokes_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_scratch_directory();
    write_text("job.dad", std::string(reinterpret_cast<const char*>(data), size));

    int in_fd = ::open("/dev/null", O_RDONLY);
    int out_fd = ::open("/dev/null", O_WRONLY);
    int status = 0;
    {
        tb::Console console(in_fd, out_fd);
        tb::engine::Engine e(console);
        // Copies, windows and library loops are bounded by the records read.
        e.record_limit = 20000;
        e.render = tb::engine::make_engine_render(e);
        e.make_driver = [&e](int type, tb::DeviceContext ctx) -> std::unique_ptr<tb::DeviceDriver> {
            // Whatever port the header names, never a real printer or serial line.
            e.dev.port = 5;
            auto inner = tb::make_driver(type, ctx);
            if (!inner) return nullptr;
            return std::make_unique<BoundedDriver>(std::move(inner), ctx);
        };
        tb::engine::Startup startup;
        status = tb::engine::run_tb_plot(e, startup, {"tb-plot", "job.dad"});
    }
    ::close(in_fd);
    ::close(out_fd);
    if (status < 0 || status > 2) std::abort();
    return 0;
}
