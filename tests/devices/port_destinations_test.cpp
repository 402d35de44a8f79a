// What a port setting names, and the serial line settings it asks for as
// the tty sees them (through a TtyLines that records them; a pty has no
// modem lines).
#include "devices/destinations/destination.hpp"

#include <gtest/gtest.h>

#include <future>
#include <termios.h>
#include <sys/ioctl.h>

#include "device_test_support.hpp"
#include "devices/serial_port.hpp"
#include "fake_plotter.hpp"
#include "platform/tty_lines.hpp"

namespace tb {
namespace {

using namespace std::chrono_literals;

// A row that leaves an option out still checks it against the default: 9600 baud, 8 bits, no
// parity, XON/XOFF and TCP port 9100. Socket rows therefore also show that the serial line
// settings stay at their defaults.
TEST(PortDestination, FormsAndTheirSettings) {
    struct Case {
        const char* setting;
        bool serial_line;
        DestinationKind kind;
        const char* path_or_host;
        int baud, bits;
        SerialParity parity;
        SerialFlow flow;
        int tcp_port;
    };
    using K = DestinationKind;
    using P = SerialParity;
    using F = SerialFlow;
    // Options may come in any order, joined by + or &. A slash after the TCP port is dropped, and
    // an IPv6 host loses its brackets, so [::1]:9101 gives host ::1 and port 9101.
    const Case cases[] = {
        {"/dev/lp0", false, K::Device, "/dev/lp0", 9600, 8, P::None, F::XonXoff, 9100},
        {"/dev/usb/lp0", false, K::Device, "/dev/usb/lp0", 9600, 8, P::None, F::XonXoff, 9100},
        {"/dev/ttyS0", true, K::Serial, "/dev/ttyS0", 9600, 8, P::None, F::XonXoff, 9100},
        {"serial:/dev/ttyUSB0", false, K::Serial, "/dev/ttyUSB0", 9600, 8, P::None, F::XonXoff, 9100},
        {"serial:/dev/ttyUSB0?baud=115200+bits=7+parity=even+flow=rtscts", true, K::Serial, "/dev/ttyUSB0",
         115200, 7, P::Even, F::RtsCts, 9100},
        {"serial:/dev/ttyS1?flow=dtrdsr&parity=odd&baud=300", true, K::Serial, "/dev/ttyS1", 300, 8, P::Odd,
         F::DtrDsr, 9100},
        {"serial:/dev/ttyS1?flow=none", true, K::Serial, "/dev/ttyS1", 9600, 8, P::None, F::None, 9100},
        {"socket://plotter.local", false, K::Socket, "plotter.local", 9600, 8, P::None, F::XonXoff, 9100},
        {"socket://10.0.0.7:4001/", true, K::Socket, "10.0.0.7", 9600, 8, P::None, F::XonXoff, 4001},
        {"socket://[::1]:9101", false, K::Socket, "::1", 9600, 8, P::None, F::XonXoff, 9101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const ParsedDestination p = parse_destination(c.setting, c.serial_line);
        // A refused setting ends the whole test here, as its other fields would say nothing
        // useful; the trace above names the row.
        ASSERT_EQ(p.error, "");
        const Destination& d = p.destination;
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(c.kind == K::Socket ? d.host : d.path, c.path_or_host);
        EXPECT_EQ(d.line.baud, c.baud);
        EXPECT_EQ(d.line.bits, c.bits);
        EXPECT_EQ(d.line.parity, c.parity);
        EXPECT_EQ(d.line.flow, c.flow);
        EXPECT_EQ(d.tcp_port, c.tcp_port);
        // A setting counts as named when it holds a colon: serial:/dev/ttyUSB0 does, /dev/ttyS0
        // does not.
        EXPECT_EQ(d.named, std::string_view(c.setting).find(':') != std::string_view::npos);
    }
}

TEST(PortDestination, RefusedSettingsSayWhy) {
    // The whole message is compared, so any change of wording must be made here too. The rows sit
    // on the edges: ports 0 and 65536 lie just outside the range, 96OO ends in letters, and
    // XONXOFF fails because values are matched in lower case.
    const std::pair<const char*, const char*> cases[] = {
        {"serial:", "no device after serial:"},
        {"serial:/dev/ttyS0?speed=9600", "\"speed=9600\": unknown option (baud, bits, parity and flow are known)"},
        {"serial:/dev/ttyS0?baud=14400",
         "\"baud=14400\": baud is one of 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200"},
        {"serial:/dev/ttyS0?baud=96OO", "\"baud=96OO\": baud is one of 300, 600, 1200, 2400, 4800, 9600, 19200, "
                                        "38400, 57600, 115200"},
        {"serial:/dev/ttyS0?bits=9", "\"bits=9\": bits is 7 or 8"},
        {"serial:/dev/ttyS0?parity=mark", "\"parity=mark\": parity is none, even or odd"},
        {"serial:/dev/ttyS0?flow=XONXOFF", "\"flow=XONXOFF\": flow is xonxoff, rtscts, dtrdsr or none"},
        {"serial:/dev/ttyS0?baud=9600+", "an option is missing after the last separator"},
        {"serial:/dev/ttyS0?baud", "\"baud\": baud is one of 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, "
                                   "57600, 115200"},
        {"socket://", "no host after socket://"},
        {"socket://host:", "no port after \":\""},
        {"socket://host:0", "port \"0\" is not 1..65535"},
        {"socket://host:65536", "port \"65536\" is not 1..65535"},
        {"socket://host:http", "port \"http\" is not 1..65535"},
        {"socket://[::1", "no ] after the IPv6 address"},
    };
    for (const auto& [setting, why] : cases) EXPECT_EQ(parse_destination(setting, true).error, why) << setting;
}

// The system's calls, with the settings made and the modem lines played.
class RecordingLines : public TtyLines {
public:
    int get_settings(int fd, termios& t) override { return tcgetattr(fd, &t); }
    int set_settings(int fd, int when, const termios& t) override {
        // Only the first call is kept: closing the port sets the tty once more to restore it, and
        // that would overwrite the settings under test.
        if (sets++ == 0) made = t;
        return tcsetattr(fd, when, &t);
    }
    int modem_lines(int, int& lines) override {
        // The result is written even when the call then fails; the comma expression sets errno
        // before yielding -1, as a failing ioctl would.
        lines = dsr ? TIOCM_DSR : 0;
        return has_lines ? 0 : (errno = EINVAL, -1);
    }
    int raise_lines(int, int lines) override {
        // Collects the union of all calls, so a test sees which lines were raised but not in what
        // order or how often.
        raised |= lines;
        return 0;
    }
    termios made{};
    int sets = 0;
    int raised = 0;
    // Atomic because the test thread changes it while the writer thread is inside port.write,
    // which polls it through modem_lines.
    std::atomic<bool> dsr{true};
    bool has_lines = true;
};

TEST(SerialLineSettings, TheTtyGetsSpeedSizeParityAndFlow) {
    struct Case {
        LineSettings line;
        speed_t speed;
        tcflag_t size;
        bool parity, odd, rtscts;
    };
    const Case cases[] = {
        {{}, B9600, CS8, false, false, false},
        {{115200, 7, SerialParity::Even, SerialFlow::RtsCts}, B115200, CS7, true, false, true},
        {{300, 8, SerialParity::Odd, SerialFlow::None}, B300, CS8, true, true, false},
        {{38400, 8, SerialParity::None, SerialFlow::DtrDsr}, B38400, CS8, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.baud);
        test::FakePlotter plotter;
        // Declared before the port, so it outlives it: the port still calls it after configure has
        // returned, up to close.
        RecordingLines lines;
        SerialPort port(plotter.device(), 10ms);
        port.configure(c.line, lines);
        ASSERT_TRUE(port.open()) << port.error();
        EXPECT_EQ(cfgetospeed(&lines.made), c.speed);
        // CS7 and CS8 are values of a multi-bit field, so the field is masked and compared whole
        // rather than tested as a flag.
        EXPECT_EQ(lines.made.c_cflag & CSIZE, c.size);
        EXPECT_EQ((lines.made.c_cflag & PARENB) != 0, c.parity);
        EXPECT_EQ((lines.made.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ((lines.made.c_cflag & CRTSCTS) != 0, c.rtscts);
        // Holds for the XON/XOFF row as well: with IXON set the tty would act on those bytes
        // itself and not pass them on to the reader.
        EXPECT_EQ(lines.made.c_iflag & (IXON | IXOFF | IXANY), 0u);
        EXPECT_EQ(lines.raised, TIOCM_DTR | TIOCM_RTS);
        port.close();
        EXPECT_EQ(lines.sets, 2);  // and given back at the end
    }
}

TEST(SerialLineSettings, DtrDsrHoldsOutputWhileDsrIsLowAndNeedsModemLines) {
    test::FakePlotter plotter;
    RecordingLines lines;
    lines.dsr = false;
    std::vector<std::string> trace;
    SerialPort port(plotter.device(), 10ms);
    port.configure({9600, 8, SerialParity::None, SerialFlow::DtrDsr}, lines);
    SinkHooks hooks;
    hooks.trace = [&](const std::string& l) { trace.push_back(l); };
    port.set_hooks(hooks);
    ASSERT_TRUE(port.open());
    const std::string data(600, 'd');
    // The write blocks while DSR is low, so it needs a thread of its own; a deferred launch would
    // never report a timeout below.
    auto writer = std::async(std::launch::async, [&] {
        return port.write(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    });
    EXPECT_EQ(writer.wait_for(200ms), std::future_status::timeout);
    EXPECT_EQ(plotter.counts().received, 0u);
    lines.dsr = true;
    EXPECT_EQ(writer.get(), 0);
    // Bytes can still be on their way when write returns, so the plotter's copy is compared only
    // once it has drained.
    ASSERT_TRUE(plotter.wait_drained(2s));
    EXPECT_EQ(plotter.accepted(), data);
    port.close();
    // Exactly two lines: the hold is reported once, however often DSR is polled meanwhile. The
    // vector has no lock; it is read only after writer.get() has ended the writing thread.
    EXPECT_EQ(trace, (std::vector<std::string>{"dsr low: output held", "dsr high: output goes on"}));

    // A tty without modem lines cannot be paced by DSR: refused, not sent unpaced.
    RecordingLines no_lines;
    no_lines.has_lines = false;
    SerialPort pty(plotter.device(), 10ms);
    pty.configure({9600, 8, SerialParity::None, SerialFlow::DtrDsr}, no_lines);
    EXPECT_FALSE(pty.open());
    EXPECT_NE(pty.error().find("cannot read the modem lines for flow=dtrdsr"), std::string::npos) << pty.error();
}

}  // namespace
}  // namespace tb
