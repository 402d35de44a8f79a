// Shared fixtures of the device tests: a scratch directory per test, scoped
// environment settings, a console on a pipe and a file, a driver context,
// and a simulated serial plotter on a pseudo-terminal.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "common/exit_request.hpp"
#include "devices/device.hpp"
#include "platform/console.hpp"
#include "support/files.hpp"
#include "support/scoped_env.hpp"
#include "support/scratch_dir.hpp"

namespace tb::test {

// A console whose keys come from a pipe (KEYS, then end of input: Enter)
// and whose output goes to a file.
class TestConsole {
public:
    explicit TestConsole(const std::string& keys = "") : keys_(keys) {
        int p[2];
        if (pipe(p) != 0) throw std::runtime_error("pipe");
        in_ = p[0];
        if (!keys.empty() && ::write(p[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            throw std::runtime_error("pipe write");
        ::close(p[1]);
        char name[] = "/tmp/tb-console-XXXXXX";
        out_ = mkstemp(name);
        out_name_ = name;
        console_ = std::make_unique<Console>(in_, out_);
    }
    ~TestConsole() {
        console_.reset();
        ::close(in_);
        ::close(out_);
        ::unlink(out_name_.c_str());
    }
    Console& console() { return *console_; }
    std::string output() const { return read_file(out_name_); }
    // How many of the given key bytes have been read.
    std::size_t keys_taken() {
        int n = 0;
        char c;
        int flags = fcntl(in_, F_GETFL);
        fcntl(in_, F_SETFL, flags | O_NONBLOCK);
        while (::read(in_, &c, 1) == 1) ++n;
        fcntl(in_, F_SETFL, flags);
        return keys_.size() - static_cast<std::size_t>(n);
    }

private:
    std::string keys_;
    int in_ = -1;
    int out_ = -1;
    std::string out_name_;
    std::unique_ptr<Console> console_;
};

// The engine's side of a driver: the state a DeviceContext refers to.
struct DriverHarness {
    explicit DriverHarness(int port, const std::string& keys = "") : console(keys) { settings.port = static_cast<int16_t>(port); }
    DeviceDescription desc;
    DeviceSettings settings;
    PageRequest request;
    TestConsole console;
    DeviceContext ctx() { return DeviceContext{desc, settings, request, console.console()}; }
};

// F ends the plot with exit status 2, as a driver does on an output error.
inline void expect_exit_2(const std::function<void()>& f) {
    try {
        f();
        ADD_FAILURE() << "went on";
    } catch (const ExitRequest& e) {
        EXPECT_EQ(e.status, 2);
    }
}

// A serial plotter on the master side of a pseudo-terminal. It records all
// bytes it receives and answers each query (the three bytes before a DC1)
// from a list of answers given per query; the last answer repeats, a query
// without answers gets none.
class SimPlotter {
public:
    SimPlotter() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("pty");
        slave_name_ = ptsname(master_);
        // Held open so that the line never hangs up between the driver's opens.
        keep_slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
        thread_ = std::thread([this] { run(); });
    }
    ~SimPlotter() {
        close_master();
        if (keep_slave_ >= 0) ::close(keep_slave_);
    }
    const std::string& slave_name() const { return slave_name_; }

    void answer(const std::string& query, std::vector<std::string> answers) {
        std::lock_guard lock(mutex_);
        answers_[query] = std::deque<std::string>(answers.begin(), answers.end());
    }
    void send(const std::string& bytes) {
        std::lock_guard lock(mutex_);
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("pty write");
    }
    std::string received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<std::string> queries() {
        std::lock_guard lock(mutex_);
        return queries_;
    }
    // Waits until at least N bytes have arrived (or a second has passed).
    std::string wait_for(std::size_t n) {
        for (int i = 0; i < 200 && received().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return received();
    }
    // The plotter goes away. Its thread is stopped first: a poll in progress
    // would keep the master open for a moment after close().
    void close_master() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    void run() {
        while (!stop_) {
            int fd;
            {
                std::lock_guard lock(mutex_);
                fd = master_;
            }
            if (fd < 0) return;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) continue;
            char buf[512];
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            std::lock_guard lock(mutex_);
            for (ssize_t i = 0; i < n; ++i) {
                received_.push_back(buf[i]);
                if (buf[i] != 0x11 || received_.size() < 4) continue;
                const std::string q = received_.substr(received_.size() - 4, 3);
                queries_.push_back(q);
                auto it = answers_.find(q);
                if (it == answers_.end() || it->second.empty()) continue;
                const std::string a = it->second.front();
                if (it->second.size() > 1) it->second.pop_front();
                if (::write(master_, a.data(), a.size()) != static_cast<ssize_t>(a.size())) return;
            }
        }
    }

    int master_ = -1;
    int keep_slave_ = -1;
    std::string slave_name_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string received_;
    std::vector<std::string> queries_;
    std::map<std::string, std::deque<std::string>> answers_;
};

// Runs F, which must end the plot; gives the exit status it ended with.
template <typename F>
int status_of(F&& f) {
    try {
        f();
    } catch (const ExitRequest& e) {
        return e.status;
    }
    ADD_FAILURE() << "the plot went on";
    return -1;
}

// The bytes every HP-GL plot starts with.
inline const std::string kHpglPrefix = "\x03\x1b.Y\x1b.I250;0;17:\x1b.N;19:\x1b.M25;17:DF;";

}  // namespace tb::test
