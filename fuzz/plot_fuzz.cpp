// Arbitrary bytes as a plot file, plotted by tb-plot's start-up onto an
// HP-GL plotter writing to a file, in a scratch directory of its own. Every
// input must end with a plot or a message: the status is 0 to 2, never a
// crash, a hang or a sanitizer report.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "dad/writer.hpp"
#include "devices/driver_factory.hpp"
#include "engine/engine.hpp"
#include "engine/startup.hpp"
#include "platform/console.hpp"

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
    std::filesystem::remove("hpgl01.out");
    std::filesystem::create_symlink("/dev/null", "hpgl01.out");
}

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
        e.make_driver = [&e](int type, tb::DeviceContext ctx) -> std::unique_ptr<tb::DeviceDriver> {
            // Whatever port the header names, never a real printer or serial line.
            e.dev.port = 5;
            return tb::make_driver(type, ctx);
        };
        tb::engine::Startup startup;
        status = tb::engine::run_tb_plot(e, startup, {"tb-plot", "job.dad"});
    }
    ::close(in_fd);
    ::close(out_fd);
    if (status < 0 || status > 2) std::abort();
    return 0;
}
