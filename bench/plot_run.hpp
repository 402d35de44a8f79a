// Pieces the plotting benchmarks share: small set-up files, and one plot
// run in this process with tb-plot's start-up, timed.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "dad/writer.hpp"
#include "devices/driver_factory.hpp"
#include "engine/engine.hpp"
#include "engine/engine_render.hpp"
#include "engine/startup.hpp"
#include "platform/console.hpp"

namespace bench {

inline void write_text(const char* path, const char* text) {
    std::FILE* f = std::fopen(path, "w");
    std::fputs(text, f);
    std::fclose(f);
}

// The data files of this build found first along PATH, and plotter 1 of
// tb-plot.cfg an HP-GL plotter writing hpgl01.out, with a small library of
// its own in the current directory.
inline void set_up_hpgl_plotter() {
    const std::string path = std::string(TB_DIST_DIR) + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ::setenv("PATH", path.c_str(), 1);
    write_text("tb-plot.cfg", "1\n2 5 0\n");
    std::FILE* f = std::fopen("tb-plot.lib", "wb");
    tb::dad::RecordWriter w(f);
    w.write(31, {100, 40, 1, 1, 1, 1});
    w.write(29, {1});
    std::fclose(f);
}

struct PlotRun {
    double seconds = 0;
    int status = 0;
};

using DriverMaker = std::function<std::unique_ptr<tb::DeviceDriver>(int, tb::DeviceContext)>;

// Plots FILE as tb-plot does, with the drivers of MAKE (default: tb-plot's
// own), the keyboard and the console texts going nowhere.
inline PlotRun plot_file(const std::string& file, DriverMaker make = {}) {
    const int in_fd = ::open("/dev/null", O_RDONLY);
    const int out_fd = ::open("/dev/null", O_WRONLY);
    PlotRun r;
    {
        tb::Console console(in_fd, out_fd);
        tb::engine::Engine e(console);
        e.render = tb::engine::make_engine_render(e);
        if (make)
            e.make_driver = std::move(make);
        else
            e.make_driver = [](int type, tb::DeviceContext ctx) { return tb::make_driver(type, ctx); };
        tb::engine::Startup s;
        const auto t0 = std::chrono::steady_clock::now();
        r.status = tb::engine::run_tb_plot(e, s, {"tb-plot", file});
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    ::close(in_fd);
    ::close(out_fd);
    return r;
}

}  // namespace bench
