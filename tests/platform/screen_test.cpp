/*
 * Checks the text screen from character codes up to the bytes a terminal receives. TextScreen
 * holds cells and a cursor, frame_bytes turns the difference between two screens into escape
 * sequences, and Console sends them to a descriptor. The first tests compare plain results; the
 * later ones give Console a pseudo-terminal or a pipe and read the far end with drain. Draining
 * between steps matters there, since a check should see just the bytes of its own step.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.hpp"
#include "platform/cp437.hpp"
#include "platform/terminal_presenter.hpp"
#include "platform/text_screen.hpp"

using namespace tb;

namespace {

// Returns once nothing has arrived for wait_ms, so an empty result costs the full wait. A closed
// far end also stops the loop.
std::string drain(int fd, int wait_ms = 100) {
    std::string out;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, wait_ms) == 1 && (p.revents & POLLIN)) {
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

struct Pty {
    int master = -1, slave = -1;
    explicit Pty(unsigned short cols = 80, unsigned short rows = 25) {
        // winsize lists rows first, the reverse of the constructor's arguments.
        winsize ws{rows, cols, 0, 0};
        EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    }
    ~Pty() {
        ::close(master);
        ::close(slave);
    }
    void resize(unsigned short cols, unsigned short rows) const {
        winsize ws{rows, cols, 0, 0};
        ::ioctl(master, TIOCSWINSZ, &ws);
    }
};

}  // namespace

TEST(Cp437, FullTableMapsToDistinctCharacters) {
    std::set<char32_t> seen;
    // Code 0 is left out because it maps to a space, as 0x20 does, and would add no new character
    // to the set.
    for (int c = 1; c < 256; ++c) seen.insert(cp437_to_unicode(static_cast<unsigned char>(c)));
    EXPECT_EQ(seen.size(), 255u);
    struct { unsigned char code; char32_t uni; } known[] = {
        {0x41, U'A'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xB3, U'│'}, {0xDA, U'┌'}, {0x18, U'↑'},
        {0x1A, U'→'}, {0x82, U'é'}, {0x9B, U'¢'}, {0xE1, U'ß'}, {0xDB, U'█'}, {0xFF, U'\u00A0'}, {0x00, U' '},
    };
    for (auto k : known) EXPECT_EQ(cp437_to_unicode(k.code), k.uni) << int(k.code);
    for (int c = 128; c < 256; ++c)
        EXPECT_EQ(unicode_to_cp437_high(cp437_to_unicode(static_cast<unsigned char>(c))), c);
    EXPECT_EQ(unicode_to_cp437_high(U'€'), std::nullopt);
}

TEST(TextScreen, GoldenTextAndTeletype) {
    TextScreen s;
    s.put(0, 0, make_cell(0xC9, 0x1F));
    s.put(79, 24, make_cell(0xBC, 0x1F));
    const std::string g = s.golden();
    EXPECT_EQ(g.substr(0, 3), "╔");
    EXPECT_EQ(std::count(g.begin(), g.end(), '\n'), 25);
    EXPECT_EQ(s.text(78, 24, 2), " ╝");

    s.clear();
    s.teletype("Plot aborted.\n\nPress any key\tx\r>");
    EXPECT_EQ(s.text(0, 0, 14), "Plot aborted. ");
    // Two newlines lead to row 2, where "Press any key" fills columns 0 to 12. The tab moves on to
    // column 16 for the x, and the carriage return lets > overwrite the P.
    EXPECT_EQ(s.text(0, 2, 18), ">ress any key   x ");
    EXPECT_EQ(s.cursor_col(), 1);
    EXPECT_EQ(s.cursor_row(), 2);
    // Past the last row the screen scrolls.
    for (int i = 0; i < 30; ++i) s.teletype("line\n");
    // From row 2, 22 newlines reach row 24 and the other 8 scroll, so the last text stands on row
    // 23 above a fresh blank row.
    EXPECT_EQ(s.text(0, 23, 4), "line");
    EXPECT_EQ(s.text(0, 24, 4), "    ");
    EXPECT_EQ(s.at(0, 24), TextScreen::kClearCell);
}

TEST(Presenter, AttributesBecomeColours) {
    // The low four bits are the foreground, the next three the background, the top bit blinking.
    // PC colours have blue as 1 and red as 4, ANSI the reverse: 0x4E is yellow on red, 93 and 41.
    // For the Linux console, bright white is bold 37 instead of 97.
    struct { uint8_t attr; bool linux_console; const char* sgr; } cases[] = {
        {0x07, false, "\x1b[0;37;40m"}, {0x1F, false, "\x1b[0;97;44m"}, {0x4E, false, "\x1b[0;93;41m"},
        {0x60, false, "\x1b[0;30;43m"}, {0x3F, false, "\x1b[0;97;46m"}, {0x8C, false, "\x1b[0;91;40;5m"},
        {0x12, false, "\x1b[0;32;44m"}, {0x1F, true, "\x1b[0;1;37;44m"},
    };
    for (auto c : cases) EXPECT_EQ(attribute_sgr(c.attr, c.linux_console), c.sgr) << int(c.attr);
}

TEST(Presenter, DrawsOnlyWhatChanged) {
    TextScreen a;
    const std::string full = frame_bytes(a, nullptr, false);
    EXPECT_EQ(full.substr(0, 8), "\x1b[0m\x1b[2J");
    // Without a previous frame all 80 x 25 = 2000 cells are sent, blanks included.
    EXPECT_EQ(std::count(full.begin(), full.end(), ' '), 2000);
    EXPECT_EQ(frame_bytes(a, &a, false), "");

    TextScreen b = a;
    b.put(4, 2, make_cell(0xC9, 0x1F));
    b.put(5, 2, make_cell(0xCD, 0x1F));
    b.put(0, 3, make_cell('x', 0x07));
    // Escape positions put the row first and count from 1, so cell (4, 2) becomes 3;5. Its right
    // neighbour has the same colours and follows without a new move or colour code. The cursor
    // stays hidden while cells are drawn.
    EXPECT_EQ(frame_bytes(b, &a, false),
              "\x1b[?25l"
              "\x1b[3;5H\x1b[0;97;44m╔═"
              "\x1b[4;1H\x1b[0;37;40mx"
              "\x1b[0m\x1b[1;1H\x1b[?25h");
    TextScreen c = b;
    c.set_cursor(10, 20);
    EXPECT_EQ(frame_bytes(c, &b, false), "\x1b[21;11H\x1b[?25h");
}

TEST(Presenter, TerminalGetsThePictureAndBackItsScreen) {
    Pty t;
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    {
        Console con(in[0], t.slave);
        con.begin_screen();
        std::string out = drain(t.master);
        EXPECT_TRUE(has(out, "\x1b[?1049h"));  // alternate screen
        con.screen().put(0, 0, make_cell(0xC9, 0x1F));
        con.present();
        EXPECT_TRUE(has(drain(t.master), "╔"));
        con.present();
        EXPECT_EQ(drain(t.master, 20), "");  // nothing changed, nothing written

        t.resize(60, 20);
        con.present();
        out = drain(t.master);
        EXPECT_TRUE(has(out, "at least 80 x 25")) << out;
        EXPECT_TRUE(has(out, "60 x 20"));
        // The size notice has replaced the picture on the terminal, so sending only changed cells
        // would no longer be enough.
        t.resize(100, 30);
        con.present();
        out = drain(t.master);
        EXPECT_TRUE(has(out, "\x1b[2J"));  // drawn anew
        EXPECT_TRUE(has(out, "╔"));

        // Text written to the console goes into the picture.
        con.write("Error 1 opening window\n");
        EXPECT_EQ(con.screen().text(0, 0, 22), "Error 1 opening window");
        EXPECT_TRUE(has(drain(t.master), "opening"));  // only changed cells are sent
    }
    // end_screen was not called, so it is the destructor that has to restore the terminal.
    const std::string out = drain(t.master);
    EXPECT_TRUE(has(out, "\x1b[?1049l"));
    EXPECT_TRUE(has(out, "\x1b[?25h"));
    ::close(in[0]);
    ::close(in[1]);
}

TEST(Presenter, NotATerminalDrawsNothingButTextStillAppears) {
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    {
        Console con(in[0], out[1]);
        con.begin_screen();
        con.screen().put(0, 0, make_cell(0xC9, 0x1F));
        con.present();
        con.write("Plot completed.\n");
        EXPECT_EQ(con.screen().text(0, 0, 15), "Plot completed.");
        con.clear_text_screen();
        EXPECT_EQ(con.screen().at(0, 0), TextScreen::kClearCell);
        con.end_screen();
    }
    // Drained after the console is gone, so stray bytes from closing it would show too.
    EXPECT_EQ(drain(out[0]), "Plot completed.\n");
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
}

TEST(Presenter, SignalLeavesTheAlternateScreen) {
    Pty t;
    int ready[2];
    // The child reports here once its screen is up; a signal sent earlier could find no alternate
    // screen to leave.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Console con(t.slave, t.slave);
        con.begin_screen();
        ::write(ready[1], "r", 1);
        for (;;) ::pause();
    }
    char b;
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    drain(t.master, 20);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    const std::string out = drain(t.master);
    EXPECT_TRUE(has(out, TerminalPresenter::kLeaveBytes));
    ::close(ready[0]);
    ::close(ready[1]);
}
