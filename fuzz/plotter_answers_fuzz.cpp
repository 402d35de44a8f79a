// Arbitrary bytes as what an HP-GL plotter on com1 says: its answers to the
// OI, OO, OP and OA queries and any XON/XOFF in between, while tb-plot
// plots two pages of a line each. The first byte chooses the device
// configuration: none (the model is asked for), pen-down paging, long-axis
// mode or automatic feed, none of them with scaling points, so that every
// query is made.
//
// The plotter is the master side of a pseudo-terminal. All of its bytes are
// put in the line's input queue as soon as the driver has opened the line
// (which drops what came before) and sent its first bytes, and the driver's
// wait for a byte is made zero, so a run never waits on the clock: answers
// that run out end the plot with the read time-out. An XON ends the bytes,
// as a plotter that holds the line for good would stall any driver.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "devices/hpgl/hpgl_driver.hpp"
#include "devices/serial_link.hpp"
#include "plot_harness.hpp"

namespace {

constexpr int16_t kCom1 = 3;
// Well inside the line's input queue and one round of the driver's reads.
constexpr std::size_t kMaxAnswerBytes = 2000;

struct PlotterLine {
    int master = -1;
    int slave = -1;  // held open so that the line never hangs up between runs
};

PlotterLine& plotter_line() {
    static PlotterLine line = [] {
        PlotterLine l;
        l.master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (l.master < 0 || ::grantpt(l.master) != 0 || ::unlockpt(l.master) != 0) std::abort();
        const char* name = ::ptsname(l.master);
        if (!name) std::abort();
        ::setenv("TB_COM1", name, 1);
        l.slave = ::open(name, O_RDWR | O_NOCTTY);
        if (l.slave < 0) std::abort();
        termios t{};
        if (::tcgetattr(l.slave, &t) != 0) std::abort();
        ::cfmakeraw(&t);  // bytes written before the driver opens the line stay as they are
        if (::tcsetattr(l.slave, TCSANOW, &t) != 0) std::abort();
        // What the driver sends is read and dropped.
        std::thread([fd = l.master] {
            char buf[4096];
            while (::read(fd, buf, sizeof buf) != 0) {
            }
        }).detach();
        return l;
    }();
    return line;
}

constexpr std::string_view kConfigs[] = {
    "",  // no file: the plotter is asked for its model
    "PAGE PENDOWN\nEND\n",
    "PENS 8\nPAGE STREAM\nEND\n",
    "PENS 6 PAGE AUTOFEED END\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxAnswerBytes) return 0;
    tb::fuzz::enter_plot_directory();
    const PlotterLine& line = plotter_line();

    const std::string_view config = kConfigs[data[0] % std::size(kConfigs)];
    if (config.empty())
        std::remove(tb::fuzz::kDeviceConfig);
    else
        tb::fuzz::write_text(tb::fuzz::kDeviceConfig, config);

    std::string answers(reinterpret_cast<const char*>(data) + 1, size - 1);
    answers.push_back(static_cast<char>(tb::SerialLink::kXon));
    bool delivered = false;
    auto deliver = [&] {
        if (std::exchange(delivered, true)) return;
        if (::write(line.master, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size()))
            std::abort();
        // The pseudo-terminal hands the bytes over in the background.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int queued = 0; queued < static_cast<int>(answers.size());) {
            if (::ioctl(line.slave, FIONREAD, &queued) != 0 || std::chrono::steady_clock::now() > deadline)
                std::abort();
            if (queued < static_cast<int>(answers.size())) std::this_thread::yield();
        }
    };

    tb::fuzz::plot_job(
        tb::fuzz::two_line_job(tb::fuzz::kHpglPlotter),
        [&](int, tb::DeviceContext ctx) -> std::unique_ptr<tb::DeviceDriver> {
            tb::HpglOptions options;
            options.port.second = std::chrono::milliseconds(0);
            options.port.line_bytes_per_second = 1e9;  // a pty is no line: no time to wait for
            options.port.on_serial_chunk = [&](std::size_t) { deliver(); };
            return std::make_unique<tb::HpglDriver>(ctx, options);
        },
        kCom1);
    return 0;
}
