// tb-fake-plotter: the tests' fake plotter as a program, for trying the
// ports by hand. Prints the port setting that reaches it, runs until
// interrupted (SIGINT, SIGTERM), then writes what it accepted to --record FILE and prints its counts.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fake_plotter.hpp"

namespace {

// The handler only sets this flag, because joining threads and writing files are not
// async-signal-safe; main does that work once its loop sees the flag.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int usage() {
    std::fputs(
        "usage: tb-fake-plotter [--socket] [--baud N | --rate BYTES_PER_S] [--buffer N]\n"
        "                       [--ignore-xoff] [--slow MS] [--garbage] [--silent]\n"
        "                       [--hang-up-after N] [--record FILE]\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tb::test::FakePlotterOptions o;
    std::string record;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances i past the value, so the loop does not read it as an option; null when the
        // option is the last argument, which ends in the usage text.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--socket") {
            o.socket = true;
        } else if (a == "--ignore-xoff") {
            o.ignore_xoff = true;
        } else if (a == "--garbage") {
            o.garbage_answers = true;
        } else if (a == "--silent") {
            o.silent = true;
        } else if ((a == "--baud" || a == "--rate" || a == "--buffer" || a == "--slow" || a == "--hang-up-after" ||
                    a == "--record") &&
                   (v = value())) {
            // Text without a leading number gives 0. A --record path passes through here too, its
            // number unused.
            const double n = std::atof(v);
            // A serial byte takes ten bits with its start and stop bits, so 9600 baud drains 960
            // bytes per second.
            if (a == "--baud") o.drain_bytes_per_second = n / 10;
            if (a == "--rate") o.drain_bytes_per_second = n;
            if (a == "--buffer") o.buffer_size = static_cast<std::size_t>(n);
            if (a == "--slow") o.answer_delay = std::chrono::milliseconds(static_cast<long>(n));
            // With 10, ten bytes are taken and the eleventh closes the line.
            if (a == "--hang-up-after") o.hang_up_after = static_cast<uint64_t>(n);
            if (a == "--record") record = v;
        } else {
            return usage();
        }
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    tb::test::FakePlotter plotter(o);
    std::printf("%s\n", plotter.setting().c_str());
    // Into a pipe stdout is fully buffered, so without the flush a script would wait for the
    // setting while this program sleeps in pause.
    std::fflush(stdout);
    while (!g_stop) pause();
    // Joins both threads first, so the counts and the recorded bytes below are final and agree.
    plotter.stop();
    const auto c = plotter.counts();
    if (!record.empty()) {
        std::ofstream out(record, std::ios::binary);
        out << plotter.accepted();
    }
    std::fprintf(stderr, "received %llu accepted %llu lost %llu queries %llu enquiries %llu xoffs %llu%s\n",
                 static_cast<unsigned long long>(c.received), static_cast<unsigned long long>(c.accepted),
                 static_cast<unsigned long long>(c.lost), static_cast<unsigned long long>(c.buffer_queries),
                 static_cast<unsigned long long>(c.enquiries), static_cast<unsigned long long>(c.xoffs),
                 c.hung_up ? " hung-up" : "");
    return 0;
}
