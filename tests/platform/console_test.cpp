#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "key_print.hpp"
#include "platform/console.hpp"

using namespace tb;
using namespace std::chrono_literals;

namespace {

struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int fd[2];
        if (::pipe(fd) == 0) r = fd[0], w = fd[1];
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    void put(const std::string& s) const { ASSERT_EQ(::write(w, s.data(), s.size()), ssize_t(s.size())); }
    void close_read() {
        if (r >= 0) ::close(r);
        r = -1;
    }
    void close_write() {
        if (w >= 0) ::close(w);
        w = -1;
    }
};

// Whatever can be read from FD within a short time.
std::string drain(int fd, int wait_ms = 100) {
    std::string out;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, wait_ms) == 1 && (p.revents & POLLIN)) {
        char buf[256];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

struct Pty {
    int master = -1, slave = -1;
    Pty() { EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    ~Pty() {
        ::close(master);
        ::close(slave);
    }
    termios modes() const {
        termios t{};
        ::tcgetattr(slave, &t);
        return t;
    }
    bool cooked() const { return (modes().c_lflag & (ICANON | ECHO)) == (ICANON | ECHO); }
};

}  // namespace

TEST(PipedConsole, DecodesKeysAndGivesEnterAtEnd) {
    Pipe in, out;
    in.put("ab\x1bOP\x1b[B\r");
    in.close_write();
    Console c(in.r, out.w);
    EXPECT_FALSE(c.input_is_terminal());
    EXPECT_EQ(c.read_key(), (Key{30, 'a'}));
    EXPECT_EQ(c.key_check(), (Key{48, 'b'}));
    EXPECT_EQ(c.wait_key(), 59);
    EXPECT_EQ(c.read_key(), (Key{80, 0}));
    EXPECT_EQ(c.read_key(), kEnterKey);
    // Past the end: Enter for every wait, "no key waiting" for a check.
    EXPECT_EQ(c.read_key(), kEnterKey);
    EXPECT_EQ(c.wait_key(), 28);
    EXPECT_EQ(c.key_check(), std::nullopt);
}

TEST(PipedConsole, EscapeAtEndOfInputIsEscape) {
    Pipe in, out;
    in.put("\x1b");
    in.close_write();
    Console c(in.r, out.w);
    EXPECT_EQ(c.read_key(), kEscKey);
    EXPECT_EQ(c.read_key(), kEnterKey);
}

TEST(PipedConsole, WaitKeyKeepsScriptedTypeAhead) {
    Pipe in, out;
    in.put("xq");
    in.close_write();
    Console c(in.r, out.w);
    EXPECT_EQ(c.wait_key(), 45);
    EXPECT_EQ(c.wait_key(), 16);
}

TEST(PipedConsole, LoneEscapeAfterAPause) {
    Pipe in, out;
    Console c(in.r, out.w);
    in.put("\x1b");
    const auto put = std::chrono::steady_clock::now();
    EXPECT_EQ(c.key_check(), std::nullopt);  // may still be the start of a sequence
    // Looked at again until it is decided: an Escape, and not before the wait.
    std::optional<Key> k;
    while (!(k = c.key_check()) && std::chrono::steady_clock::now() - put < 5s) ::poll(nullptr, 0, 1);
    EXPECT_EQ(k, kEscKey);
    EXPECT_GE(std::chrono::steady_clock::now() - put, std::chrono::milliseconds(Console::kEscapeWaitMs));

    // A blocking read decides after the pause too, with the writer still there.
    in.put("\x1b");
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(c.read_key(), kEscKey);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
}

TEST(PipedConsole, SequenceInSeparateWritesIsOneKey) {
    // The rest is written once the first part has been taken in; a check
    // then reads what is there before it looks at the clock, so however late
    // the rest comes in, it completes the key.
    Pipe in, out;
    Console c(in.r, out.w);
    in.put("\x1b[");
    EXPECT_EQ(c.key_check(), std::nullopt);
    in.put("21~");
    EXPECT_EQ(c.key_check(), (Key{68, 0}));
}

TEST(PipedConsole, ReadsNoFurtherThanTheKey) {
    // What a program does not read stays in the pipe for the program it executes.
    Pipe in, out;
    in.put("a\x1b[Arest");
    Console c(in.r, out.w);
    EXPECT_EQ(c.read_key(), (Key{30, 'a'}));
    EXPECT_EQ(c.read_key(), (Key{72, 0}));
    EXPECT_EQ(drain(in.r), "rest");
}

TEST(PipedConsole, OutputIsPlainTextAndClearDrawsNothing) {
    Pipe in, out;
    Console c(in.r, out.w);
    c.clear_text_screen();
    c.print("Failed to open input file %s\n", "job.dad");
    c.write("Program aborted.\n");
    EXPECT_EQ(drain(out.r), "Failed to open input file job.dad\nProgram aborted.\n");
}

TEST(TerminalConsole, RawModeWhileOpenCookedAfter) {
    Pty t;
    ASSERT_TRUE(t.cooked());
    {
        Console c(t.slave, t.slave);
        EXPECT_TRUE(c.input_is_terminal());
        EXPECT_TRUE(c.output_is_terminal());
        termios m = t.modes();
        EXPECT_EQ(m.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(m.c_lflag & ISIG, 0u);    // Ctrl+C still ends the program
        EXPECT_NE(m.c_oflag & OPOST, 0u);   // "\n" still starts a new line
        EXPECT_EQ(m.c_iflag & ICRNL, 0u);   // Enter arrives as CR
        c.release_terminal();
        EXPECT_TRUE(t.cooked());
        c.reclaim_terminal();
        EXPECT_FALSE(t.cooked());

        ::write(t.master, "\x1b[[B", 4);
        EXPECT_EQ(c.read_key(), (Key{60, 0}));
        c.clear_text_screen();
        std::string shown = drain(t.master);
        EXPECT_NE(shown.find("\x1b[2J"), std::string::npos);
        EXPECT_NE(shown.find("\x1b[H"), std::string::npos);
    }
    EXPECT_TRUE(t.cooked());
}

// Bytes waiting on the terminal side of T.
static int waiting(const Pty& t) {
    int n = -1;
    ::ioctl(t.slave, FIONREAD, &n);
    return n;
}

TEST(TerminalConsole, WaitKeyDiscardsTypeAhead) {
    Pty t;
    Console c(t.slave, t.slave);
    ::write(t.master, "zz", 2);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (waiting(t) < 2 && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 1);
    ASSERT_EQ(waiting(t), 2);
    // F2 is typed once the type-ahead is gone, that is once wait_key has
    // discarded it (nothing else reads the terminal).
    std::thread later([&] {
        while (waiting(t) != 0 && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 1);
        ::write(t.master, "\x1bOQ", 3);
    });
    EXPECT_EQ(c.wait_key(), 60);
    later.join();
}

TEST(TerminalConsole, SignalsGiveTheTerminalBack) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        Pty t;
        Pipe ready;
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Console c(t.slave, t.slave);
            ::write(ready.w, "r", 1);
            for (;;) ::pause();
        }
        char b;
        ASSERT_EQ(::read(ready.r, &b, 1), 1);
        EXPECT_FALSE(t.cooked());
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The program still ends by the signal, and the terminal is usable.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
        EXPECT_TRUE(t.cooked()) << sig;
    }
}

TEST(TerminalConsole, ExitWithoutDestructorGivesTheTerminalBack) {
    Pty t;
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto* c = new Console(t.slave, t.slave);  // never destroyed
        (void)c;
        std::exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    EXPECT_TRUE(t.cooked());
}
