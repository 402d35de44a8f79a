/*
 * Drives the numbered output ports, and the serial line two of them use, against scratch files, a
 * full device node, a pipe and a simulated plotter on a pseudo-terminal. Ports 0 to 4 take their
 * target from the environment, so each test sets the variable before it opens the port; port 5
 * writes the file named at the open. Calls answer 0 for success and -1 for failure, and the tests
 * compare that with what really arrived. A device gets its first bytes at once and the rest in
 * blocks, while a plain file appears under its name only after a good close.
 */
#include "devices/port.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "device_test_support.hpp"
#include "devices/serial_port.hpp"
#include "support/device_nodes.hpp"

namespace tb {
namespace {

using test::ScopedEnv;
using test::ScratchDir;
using test::SimPlotter;
using namespace std::chrono_literals;

// Indexes 0 to 2 stand for TB_LPT1 to TB_LPT3 and 3 and 4 for TB_COM1 and TB_COM2. Index 5 has no
// device, so its path is empty.
TEST(PortDevices, NamesComeFromTheEnvironmentWithDefaults) {
    ScopedEnv lpt1("TB_LPT1", std::nullopt), lpt3("TB_LPT3", "/tmp/printer"), com1("TB_COM1", std::nullopt),
        com2("TB_COM2", "/dev/ttyUSB0");
    EXPECT_EQ(port_device_path(0), "/dev/lp0");
    EXPECT_EQ(port_device_path(1), "/dev/lp1");
    EXPECT_EQ(port_device_path(2), "/tmp/printer");
    EXPECT_EQ(port_device_path(3), "/dev/ttyS0");
    EXPECT_EQ(port_device_path(4), "/dev/ttyUSB0");
    EXPECT_EQ(port_device_path(5), "");
}

TEST(ParallelPort, WritesToTheDeviceFileAndFailsWhenItCannot) {
    ScratchDir dir;
    // The file must exist beforehand, because a port never creates a missing device.
    test::write_file("printer", "");
    {
        ScopedEnv env("TB_LPT2", "printer");
        OutputPort port(1);
        // The name given here is dropped: TB_LPT2 decides where the bytes go, and the last check
        // of this block shows that no such file appeared.
        ASSERT_EQ(port.open_port("ignored.out"), 0);
        EXPECT_EQ(port.write_port("abc", 3), 0);
        EXPECT_EQ(port.read_port_byte(5), -1);  // printers cannot answer
        EXPECT_EQ(port.flush_port(), 0);
        EXPECT_EQ(test::read_file("printer"), "abc");  // sent before the program waits
        EXPECT_EQ(port.write_port("d", 1), 0);
        EXPECT_EQ(port.close_port(), 0);
        // A single byte after the first write may wait in the buffer, so the contents are compared
        // only once the close has sent it.
        EXPECT_EQ(test::read_file("printer"), "abcd");
        EXPECT_FALSE(std::filesystem::exists("ignored.out"));
    }
    // A missing device is neither created nor written as if it were there;
    // a full one fails when its block goes out, naming the device.
    struct Case {
        const char* device;
        std::string error;
    };
    // Converts to false where the node cannot be made; the loop then skips the full device but
    // still tests the missing one.
    const test::DeviceNode full("full", test::kFullMinor);
    for (const Case& c : {Case{"no-such-dir/lp", "no-such-dir/lp: No such file or directory"},
                          Case{"full", "full: No space left on device"}}) {
        if (c.device == full.path() && !full) continue;  // no device nodes here
        ScopedEnv env("TB_LPT1", c.device);
        OutputPort port(0);
        // Even a missing device opens with 0. The fault shows only when bytes are sent.
        EXPECT_EQ(port.open_port("x"), 0);
        const int wrote = port.write_port("abc", 3);
        // The failure may come from the write or from the close. The close runs only if the write
        // passed, since || stops at the first true side.
        EXPECT_TRUE(wrote == -1 || port.close_port() == -1) << c.device;
        EXPECT_EQ(port.error(), c.error);
        // Only "No such file" counts as a missing device; a full one reports an error but is
        // present.
        EXPECT_EQ(port.device_missing(), c.error.find("No such file") != std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists("no-such-dir"));
}

TEST(FilePort, ReplacesTheFileOnlyAtTheNormalEnd) {
    ScratchDir dir;
    test::write_file("out.dat", "old contents");
    ::chmod("out.dat", 0640);
    {
        OutputPort port(5);
        ASSERT_EQ(port.open_port("out.dat"), 0);
        EXPECT_EQ(port.write_port("new", 3), 0);
        EXPECT_EQ(port.read_port_byte(3), -1);
        // The new bytes are kept elsewhere until the close, so a reader still sees the old
        // contents here.
        EXPECT_EQ(test::read_file("out.dat"), "old contents");
        EXPECT_EQ(port.close_port(), 0);
    }
    EXPECT_EQ(test::read_file("out.dat"), "new");
    struct stat st {};
    ASSERT_EQ(::stat("out.dat", &st), 0);
    // The replacement takes over the permissions of the file it replaces, here 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Abandoned, destroyed while open, or told the plot failed: the old file stays.
    PlotOutputs failed;
    failed.keep = false;
    // Way 0 abandons the port, way 1 just lets the destructor run on an open port, and way 2
    // closes normally while outputs.keep is false.
    for (int way = 0; way < 3; ++way) {
        PortOptions options;
        if (way == 2) options.outputs = &failed;
        OutputPort port(5, options);
        ASSERT_EQ(port.open_port("out.dat"), 0);
        ASSERT_EQ(port.write_port("lost", 4), 0);
        if (way == 0) port.abandon_port();
        if (way == 2) {
            // Dropping the file on request is not an error, so the close still returns 0.
            EXPECT_EQ(port.close_port(), 0);
        }
    }
    EXPECT_EQ(test::read_file("out.dat"), "new");
    // Only way 2 was given the outputs, hence one record; it is listed although the file was not
    // kept.
    ASSERT_EQ(failed.written.size(), 1u);
    EXPECT_FALSE(failed.written[0].kept);
    // out.dat must be the sole entry: none of the three ways may leave a working file behind. This
    // has to be counted before adir and the device node are made.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator{}), 1);

    std::filesystem::create_directory("adir");
    // Unlike a missing device, a directory as target or a port number of -1 is refused at the
    // open.
    EXPECT_EQ(OutputPort(5).open_port("adir"), -1);
    EXPECT_EQ(OutputPort(-1).open_port("x"), -1);

    // A device named as the file is written into and its errors reported.
    const test::DeviceNode node("full", test::kFullMinor);
    if (!node) GTEST_SKIP() << "device nodes cannot be made here";
    // The link shows that the port writes through to the device: replacing the name, as for a
    // plain file, would turn the link into a regular file.
    std::filesystem::create_symlink("full", "full.out");
    OutputPort full(5);
    ASSERT_EQ(full.open_port("full.out"), 0);
    EXPECT_EQ(full.write_port("abc", 3), -1);  // the first bytes go out at once
    EXPECT_EQ(full.close_port(), -1);
    // The message carries the name given to open_port, not the link's target.
    EXPECT_EQ(full.error(), "full.out: No space left on device");
    EXPECT_TRUE(std::filesystem::is_symlink("full.out"));
}

TEST(FilePort, WritesWholeBlocksAndRecordsEachFileAtTheEnd) {
    ScratchDir dir;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Nobody reads the pipe during the test, so it must hold all kBlockSize + 2 bytes; otherwise a
    // write would block for ever.
    ASSERT_GT(::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20), 0);
    // The path under /proc/self/fd lets the port open the pipe's write end by name, as it would a
    // printer.
    ScopedEnv env("TB_LPT1", "/proc/self/fd/" + std::to_string(fds[1]));
    PlotOutputs outputs;
    int blocks = 0;
    outputs.on_block = [&] { ++blocks; };
    PortOptions options;
    options.outputs = &outputs;
    {
        // The first bytes go out at once, then whole blocks, then the rest
        // at the end.
        OutputPort port(0, options);
        ASSERT_EQ(port.open_port("x"), 0);
        ASSERT_EQ(port.write_port("x", 1), 0);
        EXPECT_EQ(blocks, 1);
        const std::string data(OutputPort::kBlockSize / 2, 'p');
        // Half a block only fills the buffer, so the count stays at 1. The second half completes
        // the block and raises it to 2.
        ASSERT_EQ(port.write_port(data.data(), data.size()), 0);
        EXPECT_EQ(blocks, 1);
        ASSERT_EQ(port.write_port(data.data(), data.size()), 0);
        EXPECT_EQ(blocks, 2);
        ASSERT_EQ(port.write_port("y", 1), 0);
        EXPECT_EQ(blocks, 2);
        EXPECT_EQ(outputs.bytes_sent, 1 + OutputPort::kBlockSize);
        ASSERT_EQ(port.close_port(), 0);
        // The close sends the waiting "y": 1 byte at first, one full block, then 1 more.
        EXPECT_EQ(outputs.bytes_sent, OutputPort::kBlockSize + 2);
    }
    ::close(fds[0]);
    ::close(fds[1]);
    ASSERT_EQ(outputs.written.size(), 1u);
    EXPECT_TRUE(outputs.written[0].device);
    EXPECT_EQ(outputs.written[0].bytes, OutputPort::kBlockSize + 2);

    // Page files: each waits for the end, then all are put in place.
    outputs.written.clear();
    OutputPort port(5, options);
    ASSERT_EQ(port.open_port("page01.out"), 0);
    ASSERT_EQ(port.write_port("one", 3), 0);
    // The test plays the part of the plotting code, which counts finished pages here. A file's
    // page count is the rise while it was open: page02.out starts at 1 and ends at 2, so it
    // records 1.
    ++outputs.pages_ended;
    ASSERT_EQ(port.next_file("page02.out"), 0);
    ASSERT_EQ(port.write_port("two!", 4), 0);
    // Moving on to the next file does not publish the one before; both appear together at the
    // close.
    EXPECT_FALSE(std::filesystem::exists("page01.out"));
    ++outputs.pages_ended;
    ASSERT_EQ(port.close_port(), 0);
    EXPECT_EQ(test::read_file("page01.out"), "one");
    EXPECT_EQ(test::read_file("page02.out"), "two!");
    ASSERT_EQ(outputs.written.size(), 2u);
    EXPECT_EQ(outputs.written[1].path, "page02.out");
    EXPECT_EQ(outputs.written[1].bytes, 4u);
    EXPECT_EQ(outputs.written[1].pages, 1);
    EXPECT_FALSE(outputs.written[1].device);
}

// One write of count bytes and the chunk sizes it must be split into, in order.
struct ChunkCase {
    std::size_t count;
    std::vector<std::size_t> chunks;
};

TEST(SerialPortOnPty, WritesGoOutInChunksOfAtMost256Bytes) {
    SimPlotter plotter;
    ScopedEnv env("TB_COM1", plotter.slave_name());
    std::vector<std::size_t> chunks;
    PortOptions options;
    options.on_serial_chunk = [&](std::size_t n) { chunks.push_back(n); };
    OutputPort port(3, options);
    ASSERT_EQ(port.open_port("unused"), 0);

    std::string all;
    for (const ChunkCase& c : {ChunkCase{600, {256, 256, 88}}, ChunkCase{256, {256}}, ChunkCase{1, {1}}}) {
        // The callback keeps appending, so the list is emptied before each write.
        chunks.clear();
        std::string data(c.count, '\0');
        // Letters step by 7 and start at a place set by the length, so lost or swapped chunks
        // change the text. For 600 bytes the start is 600 % 26 = 2, giving C, J, Q and so on.
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + (i * 7 + c.count) % 26);
        ASSERT_EQ(port.write_port(data.data(), data.size()), 0);
        EXPECT_EQ(chunks, c.chunks) << c.count;
        all += data;
    }
    port.close_port();
    EXPECT_EQ(plotter.wait_for(all.size()), all);
}

// The plotter sends XOFF and the port takes it in: its link holds the
// transmitter (each read_byte(0) takes in what has arrived, without waiting).
void hold_with_xoff(SimPlotter& plotter, SerialPort& port) {
    plotter.send("\x13");
    // The byte needs time to cross the terminal, so the loop polls each millisecond and gives up
    // after 5 s.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!port.link().held() && std::chrono::steady_clock::now() < deadline) {
        EXPECT_EQ(port.read_byte(0), -1);  // flow control is no data
        ::poll(nullptr, 0, 1);
    }
    // A fatal check leaves only this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(port.link().held());
}

TEST(SerialPortOnPty, XoffHoldsOutputUntilXon) {
    SimPlotter plotter;
    SerialPort port(plotter.slave_name(), 1000ms);
    ASSERT_TRUE(port.open());
    ASSERT_NO_FATAL_FAILURE(hold_with_xoff(plotter, port));

    const std::string data(600, 'x');
    // The write blocks while the line is held, so it needs its own thread; this one has to stay
    // free to send the XON.
    auto writer = std::async(std::launch::async, [&] {
        return port.write(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    });
    EXPECT_EQ(writer.wait_for(200ms), std::future_status::timeout);  // still held
    EXPECT_EQ(plotter.received(), "");

    plotter.send("\x11");
    EXPECT_EQ(writer.get(), 0);
    EXPECT_EQ(plotter.wait_for(600), data);
    port.close();
}

// A plotter that sends XOFF and then goes away can never send the XON: the
// held output must fail, not wait for ever.
TEST(SerialPortOnPty, AHangupWhileHeldByXoffFailsTheWrite) {
    SimPlotter plotter;
    SerialPort port(plotter.slave_name(), 1000ms);
    ASSERT_TRUE(port.open());
    ASSERT_NO_FATAL_FAILURE(hold_with_xoff(plotter, port));
    plotter.close_master();

    // Esc after 3 s ends a wait that would otherwise never end.
    SinkHooks hooks;
    const auto start = std::chrono::steady_clock::now();
    hooks.stop_requested = [start] { return std::chrono::steady_clock::now() - start > 3s; };
    port.set_hooks(hooks);
    const std::string data(600, 'x');
    EXPECT_EQ(port.write(reinterpret_cast<const uint8_t*>(data.data()), data.size()), -1);
    // The text matters as well as the -1: it shows that the hangup ended the wait and not the 3 s
    // stop.
    EXPECT_EQ(port.reason(), "the line hung up while output was held by XOFF");
}

TEST(SerialPortOnPty, ReadsAnswersAndTimesOutAfterTheGivenWaits) {
    SimPlotter plotter;
    SerialPort port(plotter.slave_name(), 10ms);
    ASSERT_TRUE(port.open());
    // The literal is split because a hex escape runs on through following hex digits: "\x13B"
    // would be read as one character. The XOFF is undone by the XON after B.
    plotter.send("A\x13" "B\x11" "C");  // flow control bytes are not data
    std::string got;
    for (int i = 0; i < 3; ++i) got.push_back(static_cast<char>(port.read_byte(50)));
    EXPECT_EQ(got, "ABC");

    const auto start = std::chrono::steady_clock::now();
    // The argument counts waits of the length given to the constructor: 5 times 10 ms makes the 50
    // ms checked below. The upper limit is loose to allow for a busy machine.
    EXPECT_EQ(port.read_byte(5), -1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 50ms);
    EXPECT_LT(took, 1000ms);
    EXPECT_EQ(port.read_byte(0), -1);
}

TEST(SerialPortOnPty, ALineThatCannotBeWrittenFails) {
    {
        SimPlotter plotter;
        SerialPort port(plotter.slave_name(), 10ms);
        ASSERT_TRUE(port.open());
        plotter.close_master();
        const std::string data(300, 'y');
        EXPECT_EQ(port.write(reinterpret_cast<const uint8_t*>(data.data()), data.size()), -1);
        EXPECT_FALSE(port.error().empty());
    }
    SerialPort missing("no-such-tty", 10ms);
    // SerialPort itself reports a missing line at the open, whereas OutputPort below opens with 0
    // and fails at the first write or read.
    EXPECT_FALSE(missing.open());
    ScopedEnv env("TB_COM2", "no-such-tty");
    OutputPort port(4);
    EXPECT_EQ(port.open_port("x"), 0);
    EXPECT_EQ(port.write_port("a", 1), -1);
    EXPECT_EQ(port.read_port_byte(1), -1);
}

}  // namespace
}  // namespace tb
