// A scratch directory, a recording device and a way to plot a DAD file
// written in dadtool's text form.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dad/text_form.hpp"
#include "devices/device.hpp"
#include "engine/engine.hpp"
#include "engine/startup.hpp"
#include "platform/console.hpp"
#include "support/files.hpp"

namespace tb::engine::test {

// The page the fake device offers: device = origin + M * plot, with limits
// and the sizes the transform reads. The default is an identity device of
// 2970 x 2100 units.
struct Geometry {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, ox = 0, oy = 0;
    double width = 2970, height = 2100;
    int32_t lx0 = 0, ly0 = 0, lx1 = 2970, ly1 = 2100;
    int32_t hatch = 100;
};

// A page like the HP-GL driver's for scaling points P1 = (0, 0), P2 = (px, py):
// 4 plotter units per plot unit, plotter y up the page.
inline Geometry hpgl_like(int32_t px, int32_t py, bool turned = false) {
    Geometry g;
    if (!turned) {
        g = Geometry{4, 0, 0, -4, 0, double(py), px * 0.25, py * 0.25, 0, py, px, 0, 300};
    } else {
        g = Geometry{0, 4, 4, 0, 0, 0, py * 0.25, px * 0.25, 0, 0, px, py, 300};
    }
    return g;
}

// Records every call in the form TB_TRACE logs it; page_actions are handed
// out at successive end_page calls.
class RecordingDriver final : public DeviceDriver {
public:
    RecordingDriver(DeviceContext ctx, std::vector<std::string>& log, Geometry upright, Geometry turned,
                    std::vector<PageRequest> requests, bool solid_default = false)
        : DeviceDriver(ctx),
          log_(log),
          upright_(upright),
          turned_(turned),
          requests_(std::move(requests)),
          solid_default_(solid_default) {}

    void open_device() override {
        log_.push_back("open_device");
        ctx_.desc.hatch_base_spacing = upright_.hatch;
        ctx_.desc.solid_fill_spacing = 10;
        ctx_.desc.solid_default = solid_default_;
    }
    void set_scaling() override {
        log_.push_back("set_scaling");
        DeviceDescription& d = ctx_.desc;
        if (d.scaling_done) return;
        const Geometry& g = d.orientation ? turned_ : upright_;
        d.M11 = g.m11, d.M12 = g.m12, d.M21 = g.m21, d.M22 = g.m22;
        d.origin_x = g.ox, d.origin_y = g.oy;
        d.plot_width = g.width, d.plot_height = g.height;
        d.limit_x0 = g.lx0, d.limit_y0 = g.ly0, d.limit_x1 = g.lx1, d.limit_y1 = g.ly1;
        d.scaling_done = 1;
    }
    void move_to(int32_t x, int32_t y) override { log_.push_back("move_to " + std::to_string(x) + " " + std::to_string(y)); }
    void draw_to(int32_t x, int32_t y) override { log_.push_back("draw_to " + std::to_string(x) + " " + std::to_string(y)); }
    void select_pen(int16_t pen) override { log_.push_back("select_pen " + std::to_string(pen)); }
    void end_page(int16_t kind) override {
        log_.push_back("end_page " + std::to_string(kind));
        if (next_ < requests_.size()) ctx_.request = requests_[next_++];
    }
    void close_device() override { log_.push_back("close_device"); }
    void fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        log_.push_back("fill_box " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                       std::to_string(y2));
    }

private:
    std::vector<std::string>& log_;
    Geometry upright_, turned_;
    std::vector<PageRequest> requests_;
    size_t next_ = 0;
    bool solid_default_;
};

// What the render services were asked for, so that tests can see the records
// that reach them and the caption text.
class RecordingRender final : public RenderServices {
public:
    explicit RecordingRender(std::vector<std::string>& log) : log_(log) {}
    void load_fonts_and_symbols(Engine&) override {}
    void load_library(Engine&, std::FILE*) override {}
    void free_library(Engine&) override {}
    void reset(Engine&) override {}
    void record(Engine&, const dad::Record& r) override { log_.push_back("record " + std::to_string(r.opcode)); }
    void text_attributes(Engine&, int32_t h, int32_t w, int32_t s, int32_t a, int32_t sl, int32_t p) override {
        log_.push_back("text_attributes " + std::to_string(h) + " " + std::to_string(w) + " " + std::to_string(s) +
                       " " + std::to_string(a) + " " + std::to_string(sl) + " " + std::to_string(p));
    }
    void draw_text(Engine&, int32_t x, int32_t y, std::string_view text) override {
        log_.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " + std::string(text));
    }

private:
    std::vector<std::string>& log_;
};

using tb::test::read_file;
using tb::test::write_file;

// DAD bytes from the text form; fails the test on a bad line.
inline std::string dad_bytes(const std::string& text) {
    std::string out;
    dad::AssembleError err;
    EXPECT_TRUE(dad::assemble(text, out, err)) << "line " << err.line << ": " << err.message;
    return out;
}

// A spool header in text form: the 23 values, given ones first.
inline std::string header(std::vector<int32_t> values) {
    values.resize(23, 0);
    std::string s = "1000 23";
    for (int32_t v : values) s += " " + std::to_string(v);
    return s + "\n";
}

// Runs in a scratch directory of its own holding TB-PLOT.CFG (one HP-GL
// plotter on "file") and a minimal library.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_cwd_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("tb-engine-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        write_file("tb-plot.cfg", "1\n2 5 0\n");
        write_file("tb-plot.lib", dad_bytes("31 6 1000 400 10 10 10 10\n29 1 1\n"));
        keys("");
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd_);
        std::filesystem::remove_all(dir_);
        if (in_fd_ >= 0) ::close(in_fd_);
        if (out_fd_ >= 0) ::close(out_fd_);
    }

    // The keys the console will read (a file, so it ends with them).
    void keys(const std::string& bytes) {
        write_file("keys.in", bytes);
        if (in_fd_ >= 0) ::close(in_fd_);
        in_fd_ = ::open("keys.in", O_RDONLY);
    }

    // Plots FILE_TEXT as job.dad with tb-plot's arguments (default: the file).
    int plot(const std::string& file_text, std::vector<std::string> args = {"tb-plot", "job.dad"}) {
        write_file("job.dad", dad_bytes(file_text));
        return run(std::move(args));
    }
    int plot_bytes(const std::string& bytes) {
        write_file("job.dad", bytes);
        return run({"tb-plot", "job.dad"});
    }

    // Runs job.dad as it stands, with the engine adjusted first.
    int run_with(const std::function<void(Engine&)>& adjust) { return run({"tb-plot", "job.dad"}, adjust); }

    int run(std::vector<std::string> args, const std::function<void(Engine&)>& adjust = {}) {
        if (out_fd_ >= 0) ::close(out_fd_);
        out_fd_ = ::open("console.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        console_ = std::make_unique<Console>(in_fd_, out_fd_);
        engine_ = std::make_unique<Engine>(*console_);
        engine_->render = std::make_unique<RecordingRender>(render_log);
        engine_->make_driver = [this](int type, DeviceContext ctx) -> std::unique_ptr<DeviceDriver> {
            driver_types.push_back(type);
            if (no_driver) return nullptr;
            return std::make_unique<RecordingDriver>(ctx, log, upright, turned, requests, solid_default);
        };
        if (adjust) adjust(*engine_);
        Startup s;
        s.start_tb_vaze = [this](const std::vector<std::string>& a, std::string*) {
            started.push_back(a);
            return tb_vaze_starts;
        };
        return run_tb_plot(*engine_, s, args);
    }

    std::string console_output() const { return read_file((dir_ / "console.out").string()); }

    // The log without the calls that are not drawing.
    std::vector<std::string> calls_matching(const std::string& prefix) const {
        std::vector<std::string> v;
        for (const auto& l : log)
            if (l.rfind(prefix, 0) == 0) v.push_back(l);
        return v;
    }
    int count(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }

    Engine& engine() { return *engine_; }

    // The same 2970 x 2100 device, turned: plot u runs along device y.
    Geometry upright, turned = Geometry{0, 1, 1, 0, 0, 0, 2100, 2970, 0, 0, 2970, 2100, 100};
    std::vector<PageRequest> requests;
    bool no_driver = false;
    bool solid_default = false;  // the device fills default areas solid
    bool tb_vaze_starts = false;
    std::vector<std::string> log;
    std::vector<std::string> render_log;
    std::vector<int> driver_types;
    std::vector<std::vector<std::string>> started;

private:
    std::filesystem::path old_cwd_, dir_;
    int in_fd_ = -1, out_fd_ = -1;
    std::unique_ptr<Console> console_;
    std::unique_ptr<Engine> engine_;
};

// "A page": page start n, plot size w x h, the body, and a page end.
inline std::string page(int n, const std::string& body, int32_t w = 1000, int32_t h = 1000, int last = 0) {
    return "17 1 " + std::to_string(n) + "\n21 2 " + std::to_string(w) + " " + std::to_string(h) + "\n" + body +
           "29 1 " + std::to_string(last) + "\n";
}

}  // namespace tb::engine::test
