#include "devices/port.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "device_test_support.hpp"
#include "devices/serial_port.hpp"

namespace tb {
namespace {

using test::ScopedEnv;
using test::ScratchDir;
using test::SimPlotter;
using namespace std::chrono_literals;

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
    test::write_file("printer", "");
    {
        ScopedEnv env("TB_LPT2", "printer");
        OutputPort port(1);
        ASSERT_EQ(port.open_port("ignored.out"), 0);
        EXPECT_EQ(port.write_port("abc", 3), 0);
        EXPECT_EQ(port.read_port_byte(5), -1);  // printers cannot answer
        port.close_port();
        EXPECT_EQ(test::read_file("printer"), "abc");
        EXPECT_FALSE(std::filesystem::exists("ignored.out"));
    }
    // A missing device is neither created nor written as if it were there.
    for (const char* device : {"no-such-dir/lp", "/dev/full"}) {
        ScopedEnv env("TB_LPT1", device);
        OutputPort port(0);
        EXPECT_EQ(port.open_port("x"), 0);
        EXPECT_EQ(port.write_port("abc", 3), -1) << device;
        EXPECT_FALSE(port.error().empty());
    }
    EXPECT_FALSE(std::filesystem::exists("no-such-dir"));
}

TEST(FilePort, TruncatesAndReportsShortWrites) {
    ScratchDir dir;
    test::write_file("out.dat", "old contents");
    OutputPort port(5);
    ASSERT_EQ(port.open_port("out.dat"), 0);
    EXPECT_EQ(port.write_port("new", 3), 0);
    EXPECT_EQ(port.read_port_byte(3), -1);
    port.close_port();
    EXPECT_EQ(test::read_file("out.dat"), "new");

    std::filesystem::create_directory("adir");
    EXPECT_EQ(OutputPort(5).open_port("adir"), -1);
    EXPECT_EQ(OutputPort(-1).open_port("x"), -1);

    std::filesystem::create_symlink("/dev/full", "full.out");
    OutputPort full(5);
    ASSERT_EQ(full.open_port("full.out"), 0);
    EXPECT_EQ(full.write_port("abc", 3), -1);
}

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
        chunks.clear();
        std::string data(c.count, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + (i * 7 + c.count) % 26);
        ASSERT_EQ(port.write_port(data.data(), data.size()), 0);
        EXPECT_EQ(chunks, c.chunks) << c.count;
        all += data;
    }
    port.close_port();
    EXPECT_EQ(plotter.wait_for(all.size()), all);
}

TEST(SerialPortOnPty, XoffHoldsOutputUntilXon) {
    SimPlotter plotter;
    SerialPort port(plotter.slave_name(), 1000ms);
    ASSERT_TRUE(port.open());
    plotter.send("\x13");
    std::this_thread::sleep_for(20ms);

    const std::string data(600, 'x');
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

TEST(SerialPortOnPty, ReadsAnswersAndTimesOutAfterTheGivenWaits) {
    SimPlotter plotter;
    SerialPort port(plotter.slave_name(), 10ms);
    ASSERT_TRUE(port.open());
    plotter.send("A\x13" "B\x11" "C");  // flow control bytes are not data
    std::string got;
    for (int i = 0; i < 3; ++i) got.push_back(static_cast<char>(port.read_byte(50)));
    EXPECT_EQ(got, "ABC");

    const auto start = std::chrono::steady_clock::now();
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
    EXPECT_FALSE(missing.open());
    ScopedEnv env("TB_COM2", "no-such-tty");
    OutputPort port(4);
    EXPECT_EQ(port.open_port("x"), 0);
    EXPECT_EQ(port.write_port("a", 1), -1);
    EXPECT_EQ(port.read_port_byte(1), -1);
}

}  // namespace
}  // namespace tb
