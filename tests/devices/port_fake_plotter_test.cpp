// Whole HP-GL jobs through the fake plotter, on a pty and on a loopback
// socket, in every handshake: what arrives must be the file port's bytes
// exactly, with nothing lost. A plotter whose XOFF never reaches the host,
// driven with XON/XOFF, is the control: it must lose bytes, or the harness
// could not see a loss at all. Then the ways a plotter fails: it hangs up,
// falls silent, answers garbage, is not there.
#include "devices/hpgl/hpgl_driver.hpp"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "device_test_support.hpp"
#include "devices/plot_outputs.hpp"
#include "devices/serial_port.hpp"
#include "fake_plotter.hpp"
#include "platform/tcp_connect.hpp"

namespace tb {
namespace {

using namespace std::chrono_literals;
using test::DriverHarness;
using test::FakePlotter;
using test::FakePlotterOptions;
using test::read_file;
using test::ScopedEnv;
using test::ScratchDir;
using test::write_file;

constexpr int kCom1 = 3;
// A pty line far faster than any baud rate, and a plotter as fast.
constexpr double kTestLine = 1e6;
constexpr double kTestDrain = 1e6;
// XON/XOFF on a pty needs a line slow enough for the pty's batches (a busy
// machine hands them on 10 ms and more apart), still four times the
// fastest baud rate.
constexpr double kXonXoffLine = 40e3;
constexpr int kFile = 5;
using Clock = std::chrono::steady_clock;

// About BYTES of HP-GL: pen changes, moves and runs of draws over the sheet.
void draw_job(HpglDriver& d, std::size_t bytes) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % 10000);
    };
    // One group below is about 51 bytes.
    for (std::size_t i = 0; i < bytes / 50; ++i) {
        if (i % 97 == 0) d.select_pen(static_cast<int16_t>(1 + i % 8));
        d.move_to(next(), next());
        for (int k = 0; k < 4; ++k) d.draw_to(next(), next());
    }
}

std::string config_for(const char* handshake, int timeout = 30) {
    return std::string("P1-P2 0 0 10000 7000\nHANDSHAKE ") + handshake + "\nANSWER-TIMEOUT " +
           std::to_string(timeout) + "\nEND\n";
}

class FakePlotterJob : public ::testing::Test {
protected:
    // The job on the file port: the bytes every plotter must receive.
    std::string file_bytes(std::size_t bytes) {
        DriverHarness h(kFile);
        HpglDriver d(h.ctx());
        d.open_device();
        draw_job(d, bytes);
        d.close_device();
        return read_file("hpgl01.out");
    }
    // The same job to the plotter named by TB_COM1.
    void plot(std::size_t bytes, HpglOptions options = {}) {
        DriverHarness h(kCom1);
        options.port.outputs = &outputs;
        if (options.port.line_bytes_per_second == 0) options.port.line_bytes_per_second = kTestLine;
        HpglDriver d(h.ctx(), options);
        d.open_device();
        draw_job(d, bytes);
        d.close_device();
    }
    // The same job, which must fail: the console's text, the port's line and
    // how long it took.
    struct Failure {
        std::string console;
        std::string line;
        Clock::duration took;
    };
    Failure plot_fails(std::size_t bytes, HpglOptions options = {}) {
        DriverHarness h(kCom1);
        options.port.outputs = &outputs;
        options.port.line_bytes_per_second = kTestLine;
        options.port.second = 100ms;
        const auto start = Clock::now();
        test::expect_exit_2([&] {
            HpglDriver d(h.ctx(), options);
            d.open_device();
            draw_job(d, bytes);
            d.close_device();
        });
        Failure f{h.console.output(), notes.empty() ? "" : notes.back(), Clock::now() - start};
        return f;
    }

    ScratchDir dir;
    ScopedEnv path{"PATH", std::nullopt};
    std::vector<std::string> notes;
    std::vector<std::string> trace;
    std::string last_trace;
    PlotOutputs outputs = [this] {
        PlotOutputs o;
        o.note = [this](const std::string& line) { notes.push_back(line); };
        o.trace = [this](const std::string& line) {
            if (trace.size() < 200) trace.push_back(line);
            last_trace = line;
        };
        return o;
    }();
};

struct ModeCase {
    const char* handshake;
    bool socket;
    bool ignore_xoff;
    std::size_t bytes = 10'000'000;
    double line = kTestLine;
};

std::string case_name(const ::testing::TestParamInfo<ModeCase>& info) {
    return std::string(info.param.handshake) + (info.param.socket ? "_socket" : "_pty") +
           (info.param.ignore_xoff ? "_deaf" : "");
}

class EveryPacingMode : public FakePlotterJob, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(EveryPacingMode, AJobArrivesExactlyWithNothingLost) {
    const ModeCase& c = GetParam();
    write_file("tb-hpgl.cfg", config_for(c.handshake));
    const std::string expected = file_bytes(c.bytes);
    ASSERT_GE(expected.size(), c.bytes);

    FakePlotterOptions o;
    o.socket = c.socket;
    o.ignore_xoff = c.ignore_xoff;
    // The line outruns the plotter: unpaced, bytes would be lost.
    o.drain_bytes_per_second = c.line / 2;
    // A pty hands bytes on in batches milliseconds apart, where a line
    // hands them on one by one: the XOFF goes out with room for one batch.
    o.xoff_below = 768;
    o.xon_from = 896;
    FakePlotter plotter(o);
    ScopedEnv com1("TB_COM1", plotter.setting());
    HpglOptions options;
    options.port.line_bytes_per_second = c.line;
    plot(c.bytes, options);
    ASSERT_TRUE(plotter.wait_drained(10s));
    const auto counts = plotter.counts();
    EXPECT_EQ(counts.lost, 0u);
    EXPECT_EQ(counts.accepted, expected.size());
    EXPECT_TRUE(plotter.accepted() == expected) << "the plotter's bytes differ from the file port's";
    // The pacing asked for was the pacing used.
    const std::string mode = c.handshake;
    if (mode == "QUERY") {
        EXPECT_GT(counts.buffer_queries, expected.size() / 1024);
    }
    if (mode == "ENQACK") {
        EXPECT_GE(counts.enquiries, expected.size() / 250);
    }
    if (mode == "XONXOFF" && !c.socket) {
        EXPECT_GT(counts.xoffs, 0u);
    }
    EXPECT_TRUE(notes.empty()) << notes.front();
}

INSTANTIATE_TEST_SUITE_P(FakePlotter, EveryPacingMode,
                         ::testing::Values(ModeCase{"XONXOFF", false, false, 600'000, kXonXoffLine},
                                           ModeCase{"XONXOFF", true, false},
                                           ModeCase{"QUERY", false, true}, ModeCase{"QUERY", true, true},
                                           ModeCase{"ENQACK", false, true}, ModeCase{"ENQACK", true, true}),
                         case_name);

TEST_F(FakePlotterJob, ADeafPlotterDrivenWithXonXoffLosesBytes) {
    write_file("tb-hpgl.cfg", config_for("XONXOFF"));
    const std::string expected = file_bytes(1'000'000);
    FakePlotterOptions o;
    o.ignore_xoff = true;
    o.drain_bytes_per_second = kTestDrain;
    FakePlotter plotter(o);
    ScopedEnv com1("TB_COM1", plotter.setting());
    HpglOptions options;
    options.port.line_bytes_per_second = 4 * kTestDrain;  // the line outruns the plotter
    plot(1'000'000, options);
    ASSERT_TRUE(plotter.wait_drained(10s));
    EXPECT_GT(plotter.counts().lost, 0u);
    EXPECT_TRUE(plotter.accepted() != expected);
}

// The sockets' buffers hold far more than the plotter: the port must not
// close (and the plot count as sent) before the plotter's TCP has taken the
// last byte, however long that takes, and nothing may be lost on the way.
TEST_F(FakePlotterJob, ASlowNetworkPlotterGetsEveryByteBeforeThePlotEnds) {
    write_file("tb-hpgl.cfg", config_for("XONXOFF"));
    const std::string expected = file_bytes(240'000);
    FakePlotterOptions o;
    o.socket = true;
    o.drain_bytes_per_second = 20e3;  // 12 s for the job
    FakePlotter plotter(o);
    ScopedEnv com1("TB_COM1", plotter.setting());
    plot(240'000);
    ASSERT_TRUE(plotter.wait_drained(15s));
    EXPECT_EQ(plotter.counts().accepted, expected.size());
    EXPECT_TRUE(plotter.accepted() == expected);
}

// A host that writes in bursts leaves its TCP with nothing to carry the ACK
// of an XOFF, and the plotter's Nagle delay keeps its XON back until that
// ACK comes: unless the port acknowledges at once, every XOFF costs the
// delayed-ACK timer (40 ms and more) on top of the plotter's own pace.
TEST(FakePlotterSocket, AnXonHeldBackByThePlottersNagleDelayDoesNotStallOutput) {
    FakePlotterOptions o;
    o.socket = true;
    o.drain_bytes_per_second = 200e3;
    // Every chunk into the all but empty buffer sends XOFF; XON follows about 1 ms on.
    o.xoff_below = 1024 - 200;
    o.xon_from = 1024 - 64;
    FakePlotter plotter(o);
    const int tcp_port = std::stoi(plotter.setting().substr(plotter.setting().rfind(':') + 1));
    TcpConnection c = tcp_connect("127.0.0.1", tcp_port, 5s);
    ASSERT_GE(c.fd, 0) << c.error;
    SerialPort port("plotter", 100ms);
    port.adopt_socket(c.fd, "plotter");

    constexpr int kChunks = 60;
    const std::string chunk(SerialLink::kMaxChunk, 'x');
    const auto start = Clock::now();
    for (int i = 0; i < kChunks; ++i) {
        ASSERT_EQ(port.write(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()), 0) << port.error();
        // The next chunk waits for the XON that ends the XOFF this one causes.
        for (int waits = 0; plotter.counts().xoffs <= static_cast<uint64_t>(i) && waits < 5000; ++waits)
            std::this_thread::sleep_for(200us);
        ASSERT_GT(plotter.counts().xoffs, static_cast<uint64_t>(i)) << "no XOFF after chunk " << i;
    }
    const auto took = Clock::now() - start;
    port.close();
    ASSERT_TRUE(plotter.wait_drained(5s));
    EXPECT_EQ(plotter.counts().accepted, kChunks * chunk.size());
    // Without the prompt ACK this takes 60 delayed-ACK timers, 2.4 s at least.
    EXPECT_LT(took, 1200ms);
}

TEST_F(FakePlotterJob, ANetworkPlotterIsAskedForItsModelAndScalingPoints) {
    FakePlotterOptions o;
    o.socket = true;
    FakePlotter plotter(o);
    ScopedEnv com1("TB_COM1", plotter.setting());
    DriverHarness h(kCom1);
    HpglDriver d(h.ctx());
    d.open_device();  // no device file: the model (7475A) is asked for
    EXPECT_EQ(d.pens(), 6);
    EXPECT_EQ(d.page_mode(), kPagePenDown);
    d.set_scaling();
    EXPECT_EQ(d.p1p2(), (std::array<int32_t, 4>{250, 596, 10250, 7796}));
    d.close_device();
}

TEST_F(FakePlotterJob, TheTraceShowsQueriesAnswersBlocksAndFlowControl) {
    auto traced = [this](const char* handshake) {
        trace.clear();
        write_file("tb-hpgl.cfg", config_for(handshake));
        FakePlotterOptions o;
        o.drain_bytes_per_second = kXonXoffLine / 2;  // the plotter falls behind: XOFF
        o.xoff_below = 768;
        o.xon_from = 896;
        FakePlotter plotter(o);
        ScopedEnv com1("TB_COM1", plotter.setting());
        HpglOptions options;
        options.port.line_bytes_per_second = kXonXoffLine;
        plot(20'000, options);
        EXPECT_TRUE(plotter.wait_drained(5s));
        EXPECT_EQ(plotter.counts().lost, 0u);
        return trace;
    };
    const std::vector<std::string> query = traced("QUERY");
    ASSERT_GE(query.size(), 4u);
    // The prefix goes unpaced; then every block is asked for.
    EXPECT_EQ(query[0], "block 13");
    EXPECT_EQ(query[1], "query ESC.B");
    EXPECT_EQ(query[2].rfind("answer ", 0), 0u) << query[2];
    EXPECT_EQ(query[3].rfind("block ", 0), 0u);

    const std::vector<std::string> xonxoff = traced("XONXOFF");
    EXPECT_NE(std::find(xonxoff.begin(), xonxoff.end(), "xoff: output held"), xonxoff.end());
    EXPECT_NE(std::find(xonxoff.begin(), xonxoff.end(), "xon: output goes on"), xonxoff.end());
}

struct FailureCase {
    const char* name;
    const char* handshake;
    bool socket;
    void (*set)(FakePlotterOptions&);
    const char* reason;  // the end of the port's line, or two such ends split by |
};

bool ends_with_one_of(const std::string& line, const std::string& prefix, std::string_view reasons) {
    for (;;) {
        const auto bar = reasons.find('|');
        if (line == prefix + std::string(reasons.substr(0, bar))) return true;
        if (bar == std::string_view::npos) return false;
        reasons.remove_prefix(bar + 1);
    }
}

TEST_F(FakePlotterJob, AFailingPlotterEndsThePlotWithTheBoxAndStatus2) {
    const FailureCase cases[] = {
        {"hangs up on the pty", "XONXOFF", false, [](FakePlotterOptions& o) { o.hang_up_after = 50'000; },
         "write: Input/output error|the line hung up while output was held by XOFF"},
        {"hangs up on the socket", "XONXOFF", true, [](FakePlotterOptions& o) { o.hang_up_after = 50'000; },
         "the plotter closed the connection|connection lost: Connection reset by peer"},
        {"hangs up in QUERY", "QUERY", true, [](FakePlotterOptions& o) { o.hang_up_after = 50'000; },
         "the plotter closed the connection|connection lost: Connection reset by peer"},
        {"falls silent in QUERY", "QUERY", false, [](FakePlotterOptions& o) { o.silent = true; },
         "no answer to ESC.B within 1 s"},
        {"falls silent in ENQACK", "ENQACK", true, [](FakePlotterOptions& o) { o.silent = true; },
         "no ACK to ENQ within 1 s"},
        {"answers garbage in QUERY", "QUERY", true, [](FakePlotterOptions& o) { o.garbage_answers = true; },
         "garbage answer to ESC.B: \"#?@\""},
        {"answers garbage in ENQACK", "ENQACK", false, [](FakePlotterOptions& o) { o.garbage_answers = true; },
         "garbage answer to ENQ: \"?\""},
        {"answers too slowly", "QUERY", false,
         [](FakePlotterOptions& o) { o.answer_delay = 3s; }, "no answer to ESC.B within 1 s"},
    };
    write_file("tb-hpgl.cfg", config_for("XONXOFF", 1));
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("tb-hpgl.cfg", config_for(c.handshake, 1));
        FakePlotterOptions o;
        o.socket = c.socket;
        o.drain_bytes_per_second = kTestDrain;
        c.set(o);
        FakePlotter plotter(o);
        ScopedEnv com1("TB_COM1", plotter.setting());
        notes.clear();
        const Failure f = plot_fails(300'000);
        EXPECT_NE(f.console.find("Error writing to output device"), std::string::npos) << f.console;
        const std::string prefix = "tb-plot: TB_COM1 " + plotter.setting() + ": ";
        const std::string bare = "tb-plot: cannot write " + plotter.setting() + ": ";
        EXPECT_TRUE(ends_with_one_of(f.line, prefix, c.reason) || ends_with_one_of(f.line, bare, c.reason)) << f.line;
        // The trace ends with why, whichever layer failed.
        EXPECT_TRUE(ends_with_one_of(last_trace, "failed: ", c.reason)) << last_trace;
        EXPECT_LT(f.took, 5s) << f.line;
    }
}

TEST_F(FakePlotterJob, ANetworkPlotterThatIsNotThereIsNamedWithTheReason) {
    write_file("tb-hpgl.cfg", config_for("XONXOFF"));
    int free_port = 0;
    {
        FakePlotterOptions o;
        o.socket = true;
        FakePlotter gone(o);
        free_port = std::stoi(gone.setting().substr(gone.setting().rfind(':') + 1));
    }
    const std::string refused = "socket://127.0.0.1:" + std::to_string(free_port);
    const std::pair<std::string, std::string> cases[] = {
        {refused, "Connection refused"},
        {"socket://no-such-plotter.invalid", "cannot resolve no-such-plotter.invalid: "},
        {"serial:/dev/tty-no-such?baud=19200", "cannot open: No such file or directory"},
        {"serial:/dev/ttyS0?speed=1", "\"speed=1\": unknown option (baud, bits, parity and flow are known)"},
    };
    for (const auto& [setting, reason] : cases) {
        SCOPED_TRACE(setting);
        ScopedEnv com1("TB_COM1", setting);
        notes.clear();
        const Failure f = plot_fails(1000);
        EXPECT_EQ(f.line.rfind("tb-plot: TB_COM1 " + setting + ": " + reason, 0), 0u) << f.line;
        EXPECT_LT(f.took, 15s);
    }
}

// Sets the loopback interface of the calling thread's network up or down
// through FD, a socket made in that network; false when it cannot.
bool set_loopback(int fd, bool up) {
    ifreq r{};
    std::strncpy(r.ifr_name, "lo", IFNAMSIZ - 1);
    if (::ioctl(fd, SIOCGIFFLAGS, &r) != 0) return false;
    r.ifr_flags = static_cast<short>(up ? (r.ifr_flags | IFF_UP) : (r.ifr_flags & ~IFF_UP));
    return ::ioctl(fd, SIOCSIFFLAGS, &r) == 0;
}

// A network plotter that vanishes mid-plot without a word (its power cut):
// no reset comes, and with bytes on the way keepalive never starts. In a
// private network of the test's own, the loopback goes down under the plot:
// with the plotter's window shut (the host outruns it), and with a query on
// the way and nothing else.
TEST_F(FakePlotterJob, ANetworkPlotterThatVanishesWithDataWaitingIsGivenUp) {
    for (const char* handshake : {"XONXOFF", "QUERY"}) {
        SCOPED_TRACE(handshake);
        write_file("tb-hpgl.cfg", config_for(handshake));
        std::string skipped;
        Failure f;
        std::string setting;
        // The namespace is the thread's own: the rest of the suite keeps the machine's network.
        std::thread([&] {
            const int fd = ::unshare(CLONE_NEWNET) == 0 ? ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0) : -1;
            if (fd < 0 || !set_loopback(fd, true)) {
                skipped = std::string("no private network here: ") + std::strerror(errno);
                if (fd >= 0) ::close(fd);
                return;
            }
            FakePlotterOptions o;
            o.socket = true;
            o.ignore_xoff = true;  // no XOFF holds the host: its bytes wait on the plotter
            o.drain_bytes_per_second = 400e3;
            FakePlotter plotter(o);
            setting = plotter.setting();
            ScopedEnv com1("TB_COM1", setting);
            std::thread cut([fd] {
                std::this_thread::sleep_for(1s);
                set_loopback(fd, false);
            });
            notes.clear();
            f = plot_fails(8'000'000);
            cut.join();
            ::close(fd);
        }).join();
        if (!skipped.empty()) GTEST_SKIP() << skipped;
        EXPECT_EQ(f.line,
                  "tb-plot: TB_COM1 " + setting + ": the plotter stopped answering: nothing acknowledged for 10 s");
        EXPECT_NE(f.console.find("Error writing to output device"), std::string::npos) << f.console;
        EXPECT_LT(f.took, 15s);
    }
}

// A network plotter that takes nothing for a while (off line for a new
// sheet) is still there: its window is shut, its TCP answers, and the plot
// goes on when it reads again.
TEST_F(FakePlotterJob, ANetworkPlotterThatStopsReadingForAWhileIsWaitedFor) {
    write_file("tb-hpgl.cfg", config_for("XONXOFF"));
    const std::string expected = file_bytes(2'000'000);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    std::string received;
    std::thread plotter([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) return;
        std::this_thread::sleep_for(12s);  // past the 10 s a vanished plotter is given
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
    });
    ScopedEnv com1("TB_COM1", "socket://127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    plot(2'000'000);
    plotter.join();
    ::close(listener);
    EXPECT_TRUE(notes.empty()) << notes.front();
    EXPECT_TRUE(received == expected) << received.size() << " of " << expected.size() << " bytes";
}

TEST_F(FakePlotterJob, EscStopsAPlotToASilentPlotter) {
    write_file("tb-hpgl.cfg", config_for("QUERY", 30));
    FakePlotterOptions o;
    o.silent = true;
    FakePlotter plotter(o);
    ScopedEnv com1("TB_COM1", plotter.setting());
    HpglOptions options;
    const auto start = Clock::now();
    options.port.stop_requested = [start] { return Clock::now() - start > 300ms; };
    const Failure f = plot_fails(1000, options);
    EXPECT_EQ(f.line, "tb-plot: cannot write " + plotter.setting() + ": stopped with Esc while waiting for the plotter");
    EXPECT_LT(f.took, 3s);
}

}  // namespace
}  // namespace tb
