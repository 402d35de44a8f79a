// Line rate of the plotter ports: an HP-GL job of about SECONDS (default 50)
// of line time goes through the HP-GL driver to the fake plotter draining
// at 9600, 38400 and 115200 baud, on a pty (the host paced at the same baud,
// serial:...?baud=N) and on a loopback socket, in every pacing mode that
// can work (XONXOFF on a plotter that honours it; QUERY and ENQACK on one
// whose XOFF never arrives). The figure is the time from the start of the
// plot until the plotter has drained its last byte, over the line's limit
// (bytes x 10 / baud): ours / the line's, 1.00 at best, with bytes lost.
//
//   bench_port_line_rate [SECONDS [pty|socket]]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/exit_request.hpp"
#include "devices/device.hpp"
#include "devices/plot_outputs.hpp"
#include "devices/hpgl/hpgl_driver.hpp"
#include "fake_plotter.hpp"
#include "platform/console.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// About BYTES of HP-GL (one group is about 51 bytes).
void draw_job(tb::HpglDriver& d, std::size_t bytes) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % 10000);
    };
    for (std::size_t i = 0; i < bytes / 51; ++i) {
        d.move_to(next(), next());
        for (int k = 0; k < 4; ++k) d.draw_to(next(), next());
    }
}

struct Result {
    bool failed = false;
    double seconds = 0;
    uint64_t bytes = 0, lost = 0;
};

Result run(int baud, const char* handshake, bool socket, std::size_t bytes) {
    {
        std::ofstream cfg("tb-hpgl.cfg");
        cfg << "P1-P2 0 0 10000 7000\nHANDSHAKE " << handshake << "\nEND\n";
    }
    tb::test::FakePlotterOptions o;
    o.socket = socket;
    o.drain_bytes_per_second = baud / 10.0;
    o.ignore_xoff = std::string(handshake) != "XONXOFF";
    tb::test::FakePlotter plotter(o);
    const std::string setting =
        socket ? plotter.setting() : "serial:" + plotter.device() + "?baud=" + std::to_string(baud);
    setenv("TB_COM1", setting.c_str(), 1);

    int keys[2];
    if (pipe(keys) != 0) std::exit(1);
    ::close(keys[1]);
    char out_name[] = "console-XXXXXX";
    const int out = mkstemp(out_name);
    Result r;
    {
        tb::Console console(keys[0], out);
        tb::DeviceDescription desc;
        tb::DeviceSettings settings;
        settings.port = 3;
        tb::PageRequest request;
        tb::PlotOutputs outputs;
        outputs.note = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
        tb::DeviceContext ctx{desc, settings, request, console};
        const auto start = Clock::now();
        tb::HpglOptions options;
        options.port.outputs = &outputs;
        tb::HpglDriver d(ctx, options);
        try {
            d.open_device();
            draw_job(d, bytes);
            d.close_device();
        } catch (const tb::ExitRequest& e) {
            r.failed = true;
        }
        plotter.wait_drained(std::chrono::minutes(10));
        r.seconds = std::chrono::duration<double>(plotter.counts().emptied_at - start).count();
    }
    ::close(keys[0]);
    ::close(out);
    ::unlink(out_name);
    const auto c = plotter.counts();
    r.bytes = c.accepted;
    r.lost = c.lost;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 50;
    const std::string only = argc > 2 ? argv[2] : "";
    char dir[] = "/tmp/tb-bench-port-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
    setenv("PATH", "", 1);  // only the current directory's device file
    std::printf("%-8s %-7s %-6s %9s %8s %8s %6s %5s\n", "baud", "line", "mode", "bytes", "limit s", "took s",
                "ratio", "lost");
    for (int baud : {9600, 38400, 115200}) {
        const auto bytes = static_cast<std::size_t>(seconds * baud / 10);
        for (bool socket : {false, true}) {
            if (!only.empty() && only != (socket ? "socket" : "pty")) continue;
            for (const char* mode : {"XONXOFF", "QUERY", "ENQACK"}) {
                const Result r = run(baud, mode, socket, bytes);
                const double limit = static_cast<double>(r.bytes) * 10 / baud;
                std::printf("%-8d %-7s %-6s %9llu %8.2f %8.2f %6.3f %5llu%s\n", baud, socket ? "socket" : "pty", mode,
                            static_cast<unsigned long long>(r.bytes), limit, r.seconds, r.seconds / limit,
                            static_cast<unsigned long long>(r.lost), r.failed ? " FAILED" : "");
                std::fflush(stdout);
            }
        }
    }
    unlink("tb-hpgl.cfg");
    rmdir(dir);
    return 0;
}
