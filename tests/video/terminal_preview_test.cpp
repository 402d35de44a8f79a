// tb-plot's screen preview inside a terminal, as a user on ssh meets it: a
// fake terminal on a pseudo-terminal that answers as xterm with sixel, as
// kitty, as a terminal without graphics, or not at all or late. The pictures
// it gets are read back and set against the png presenter's pictures of the
// same pages; keys typed on it step, zoom and abort; its modes are as they
// were after the end and after SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dad/text_form.hpp"
#include "platform/video/png_file.hpp"
#include "support/dead_display.hpp"
#include "support/fake_terminal.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using tb::test::FakeTerminal;
using Plays = FakeTerminal::Plays;
using tb::video::RgbImage;

// Two pages of 1000 x 1000: a horizontal line across the first, a vertical
// one down the second. The header names plotter 1 of TB-PLOT.CFG, a screen.
constexpr const char* kPlot =
    "1000 23 1 0 0 0 1 0 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "17 1 1\n21 2 1000 1000\n11 1 2\n1 4 0 500 1000 500\n29 1 0\n"
    "17 1 2\n21 2 1000 1000\n11 1 1\n1 4 500 0 500 1000\n29 1 1\n";

// Keys as a terminal sends them.
constexpr const char* kEnter = "\r";
constexpr const char* kF5 = "\x1b[15~";
constexpr const char* kF10 = "\x1b[21~";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";

// The bytes that give the terminal back come last.
constexpr const char* kLeave = "\x1b[?25h\x1b[?1049l";

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

RgbImage scaled(const RgbImage& whole, int scale) {
    RgbImage out{whole.width * scale, whole.height * scale, {}};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const tb::video::Rgb c = whole.at(x / scale, y / scale);
            out.rgb.insert(out.rgb.end(), {c.r, c.g, c.b});
        }
    return out;
}

// Sixel colours are per cent: each channel within 2.
bool same_within_percent(const RgbImage& got, const RgbImage& want) {
    if (got.width != want.width || got.height != want.height) return false;
    for (size_t i = 0; i < want.rgb.size(); ++i)
        if (std::abs(got.rgb[i] - want.rgb[i]) > 2) return false;
    return true;
}

class TerminalPreview : public ::testing::Test {
protected:
    void SetUp() override {
        tb::test::write_file("tb-plot.cfg", "1\n0 -1 0\n");
        std::string bytes;
        tb::dad::AssembleError err;
        ASSERT_TRUE(tb::dad::assemble(kPlot, bytes, err)) << err.message;
        tb::test::write_file("job.dad", bytes);
    }

    // The png presenter's pictures of the run with KEYS (printf form) piped in.
    RgbImage png_picture(const std::string& keys, int n) {
        const fs::path dir = dir_.path() / "reference";
        fs::remove_all(dir);
        const std::string cmd = "printf '" + keys + "' | PATH='" TB_DIST_DIR "':\"$PATH\" TB_ADAPTER=vga TB_SCREEN=png " +
                                "TB_SCREEN_DIR='" + dir.string() + "' tb-plot job.dad > reference.out 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        char name[32];
        std::snprintf(name, sizeof name, "screen-%03d.png", n);
        return tb::video::read_png(dir / name);
    }

    void start(FakeTerminal& term, const std::string& screen, std::vector<std::string> more = {}) {
        modes_before_ = term.modes();
        std::vector<std::string> env{"PATH=" TB_DIST_DIR ":/usr/bin:/bin", "TERM=xterm-256color", "TB_ADAPTER=vga",
                                     "TB_SCREEN=" + screen, "TB_SCREEN_DIR=" + (dir_.path() / "pictures").string()};
        for (auto& m : more) {  // in place of a setting of the same name
            const std::string name = m.substr(0, m.find('=') + 1);
            std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
            env.push_back(std::move(m));
        }
        term.start({TB_DIST_DIR "/tb-plot", "job.dad"}, env, "err.txt");
    }

    // Types KEY once picture N (from 1) has come.
    void key_after_picture(FakeTerminal& term, size_t n, const char* key) {
        ASSERT_TRUE(term.wait_for_pictures(n)) << "picture " << n << " never came; " << term.pictures().size();
        term.type(key);
    }

    // Ended with status 0, the terminal given back as it was.
    void expect_clean_end(FakeTerminal& term) {
        const int status = term.wait_exit();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << tb::test::read_file("err.txt");
        EXPECT_TRUE(same_modes(term.modes(), modes_before_));
        EXPECT_TRUE(term.output().ends_with(kLeave));
        EXPECT_EQ(tb::test::read_file("err.txt"), "tb-plot: plotter table tb-plot.cfg\n");
    }

    // TB_SCREEN=SCREEN on TERM, Enter typed on each of the two pages.
    void show_both_pages(FakeTerminal& term, const std::string& screen, std::vector<std::string> more = {}) {
        start(term, screen, std::move(more));
        key_after_picture(term, 1, kEnter);
        key_after_picture(term, 2, kEnter);
        expect_clean_end(term);
        EXPECT_EQ(term.pictures().size(), 2u);
    }

    RgbImage sixel_picture(const FakeTerminal& term, size_t n) {
        const FakeTerminal::Picture& p = term.pictures().at(n - 1);
        EXPECT_FALSE(p.kitty);
        tb::test::write_file("got.six", p.bytes);
        EXPECT_EQ(std::system("sixel2png -i got.six -o got-six.png"), 0);
        return tb::video::read_png("got-six.png");
    }
    RgbImage kitty_picture(const FakeTerminal& term, size_t n) {
        const FakeTerminal::Picture& p = term.pictures().at(n - 1);
        EXPECT_TRUE(p.kitty);
        tb::test::write_file("got-kitty.png", p.bytes);
        return tb::video::read_png("got-kitty.png");
    }

    std::vector<std::string> pngs_written() const {
        std::vector<std::string> v;
        if (fs::exists(dir_.path() / "pictures"))
            for (const auto& e : fs::directory_iterator(dir_.path() / "pictures")) v.push_back(e.path().filename());
        std::sort(v.begin(), v.end());
        return v;
    }

    tb::test::ScratchDir dir_;
    termios modes_before_{};
};

// xterm with sixel, 80 x 25 cells of 20 x 48 pixels: each page at twice its
// size, placed in the middle above the last row, when the terminal shows
// sixel pictures that large; at its own size when it shows no more than
// 1000 x 1000 (xterm's default), or does not say.
TEST_F(TerminalPreview, SixelTerminalShowsEachPageAsThePngPresenterDoes) {
    struct Case {
        int max_w, max_h;
        int scale;
        const char* place;
    };
    for (const Case c : {Case{1600, 1200, 2, "\x1b[3;9H\x1bP"}, Case{1000, 1000, 1, "\x1b[8;25H\x1bP"},
                         Case{0, 0, 1, "\x1b[8;25H\x1bP"}}) {
        SCOPED_TRACE(c.max_w);
        FakeTerminal term(
            {.plays = Plays::sixel, .xpixel = 1600, .ypixel = 1200, .sixel_max_w = c.max_w, .sixel_max_h = c.max_h});
        show_both_pages(term, "auto");
        EXPECT_TRUE(same_within_percent(sixel_picture(term, 1), scaled(png_picture("\\r\\r", 1), c.scale)));
        EXPECT_TRUE(same_within_percent(sixel_picture(term, 2), scaled(png_picture("\\r\\r", 2), c.scale)));
        EXPECT_NE(term.output().find("\x1b[?1049h"), std::string::npos);
        EXPECT_NE(term.output().find(c.place), std::string::npos);
        EXPECT_EQ(term.questions(), 1);
        EXPECT_TRUE(pngs_written().empty());
    }
}

// kitty, its pixel size only from its answer to CSI 14 t: PNG in chunks.
TEST_F(TerminalPreview, KittyTerminalGetsThePngPicturesInChunks) {
    FakeTerminal term({.plays = Plays::kitty, .answer_w = 1600, .answer_h = 1200});
    show_both_pages(term, "auto");
    EXPECT_EQ(kitty_picture(term, 1), scaled(png_picture("\\r\\r", 1), 2));
    EXPECT_EQ(kitty_picture(term, 2), scaled(png_picture("\\r\\r", 2), 2));
    EXPECT_FALSE(term.oversized_chunks());
    EXPECT_NE(term.output().find("\x1b_Ga=d,d=A"), std::string::npos);  // the picture taken away at the end
}

// A terminal without graphics, one that never answers, one that answers
// after the time is up, and TERM=dumb: png pictures, stepped by keys typed
// on the terminal; the late answer is no key.
TEST_F(TerminalPreview, WithoutGraphicsThePicturesAreWrittenAsPng) {
    struct Case {
        Plays plays;
        const char* term;
    };
    for (const Case c : {Case{Plays::plain, "xterm"}, Case{Plays::silent, "xterm"}, Case{Plays::late, "xterm"},
                         Case{Plays::sixel, "dumb"}}) {
        SCOPED_TRACE(static_cast<int>(c.plays));
        fs::remove_all(dir_.path() / "pictures");
        FakeTerminal term({.plays = c.plays});
        start(term, "auto", {std::string("TERM=") + c.term});
        auto count = [&] {
            size_t n = 0;
            for (size_t at = 0; (at = term.output().find("Screen saved: ", at)) != std::string::npos; ++at) ++n;
            return n;
        };
        auto saved = [&](size_t n) { return term.wait_for([&] { return count() >= n; }); };
        ASSERT_TRUE(saved(1));
        term.pump_for(std::chrono::milliseconds(c.plays == Plays::late ? 900 : 50));
        EXPECT_EQ(count(), 1u) << "an answer taken for a key";
        term.type(kEnter);
        ASSERT_TRUE(saved(2));
        term.type(kEnter);
        const int status = term.wait_exit();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(same_modes(term.modes(), modes_before_));
        EXPECT_EQ(pngs_written(), (std::vector<std::string>{"screen-001.png", "screen-002.png"}));
        EXPECT_TRUE(term.pictures().empty());
        EXPECT_EQ(term.questions(), std::strcmp(c.term, "dumb") == 0 ? 0 : 1);
    }
}

// As the png presenter's piped keys: F5, the first corner 2 left and 1 up of
// the middle, the second 2 right and 1 down, each with Enter; the zoomed page
// is its tenth picture. Then Enter (page 2) and F10. Each of these keys
// changes the picture, so each is typed once the one before it shows.
TEST_F(TerminalPreview, KeysTypedOnTheTerminalZoomStepAndAbort) {
    FakeTerminal term({.plays = Plays::sixel});
    start(term, "auto");
    const std::vector<const char*> keys{kF5, kLeft, kLeft, kUp, kEnter, kRight, kRight, kDown, kEnter, kEnter, kF10};
    for (size_t i = 0; i < keys.size(); ++i) {
        key_after_picture(term, i + 1, keys[i]);
        if (i == 0) {
            // F4 twice (the cursor's speed, and back) leaves the picture as
            // it is: nothing is sent again.
            ASSERT_TRUE(term.wait_for_pictures(2));
            for (int k = 0; k < 2; ++k) {
                term.type("\x1b[14~");
                term.pump_for(std::chrono::milliseconds(200));
                EXPECT_EQ(term.pictures().size(), 2u);
            }
        }
    }
    expect_clean_end(term);
    ASSERT_EQ(term.pictures().size(), 11u);
    const std::string piped = "\\033[15~\\033[D\\033[D\\033[A\\r\\033[C\\033[C\\033[B\\r\\r\\033[21~";
    EXPECT_TRUE(same_within_percent(sixel_picture(term, 10), png_picture(piped, 10)));
    EXPECT_TRUE(same_within_percent(sixel_picture(term, 11), png_picture(piped, 11)));
}

TEST_F(TerminalPreview, EscapeAbortsAndSignalsGiveTheTerminalBack) {
    {
        FakeTerminal term({.plays = Plays::kitty});
        start(term, "auto");
        key_after_picture(term, 1, "\x1b");
        expect_clean_end(term);
        EXPECT_EQ(term.pictures().size(), 1u);
    }
    // SIGTERM sent, and Ctrl+C typed.
    for (const int sig : {SIGTERM, SIGINT}) {
        FakeTerminal term({.plays = Plays::sixel});
        start(term, "auto");
        ASSERT_TRUE(term.wait_for_pictures(1));
        EXPECT_FALSE(same_modes(term.modes(), modes_before_));  // raw while the picture is up
        if (sig == SIGTERM)
            ::kill(term.pid(), SIGTERM);
        else
            term.type("\x03");
        const int status = term.wait_exit();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_TRUE(same_modes(term.modes(), modes_before_));
        EXPECT_TRUE(term.output().ends_with(kLeave));
    }
}

// Inside tmux the pictures go through its passthrough, each sequence whole
// in one; a mode can be forced on a terminal that does not say it has it.
TEST_F(TerminalPreview, TmuxPassthroughAndAForcedMode) {
    {
        FakeTerminal term({.plays = Plays::sixel,
                           .answer_w = 1600,
                           .answer_h = 1200,
                           .sixel_max_w = 1600,
                           .sixel_max_h = 1200,
                           .tmux = true});
        show_both_pages(term, "auto", {"TMUX=/tmp/tmux-1000/default,1,0"});
        // The cell's size from outside: 20 x 48 pixels, so twice as large.
        EXPECT_TRUE(same_within_percent(sixel_picture(term, 1), scaled(png_picture("\\r\\r", 1), 2)));
        EXPECT_NE(term.output().find("\x1bPtmux;\x1b\x1bP"), std::string::npos);
        EXPECT_EQ(term.cut_passthroughs(), 0);
    }
    {
        FakeTerminal term({.plays = Plays::kitty, .answer_w = 1600, .answer_h = 1200, .tmux = true});
        show_both_pages(term, "auto", {"TMUX=/tmp/tmux-1000/default,1,0"});
        EXPECT_EQ(kitty_picture(term, 2), scaled(png_picture("\\r\\r", 2), 2));
        EXPECT_EQ(term.cut_passthroughs(), 0);
    }
    FakeTerminal term({.plays = Plays::plain, .xpixel = 640, .ypixel = 500});
    show_both_pages(term, "kitty");
    EXPECT_EQ(term.questions(), 0);  // the pixels were known: nothing to ask
    EXPECT_EQ(kitty_picture(term, 2), png_picture("\\r\\r", 2));
}

// A window is tried first; when it cannot open, the terminal's pictures, and
// one line says so.
TEST_F(TerminalPreview, AWindowFirstThenTheTerminal) {
    tb::test::DeadDisplay dead(tb::test::DeadDisplay::refusing);
    ASSERT_TRUE(dead.ok());
    FakeTerminal term({.plays = Plays::sixel});
    start(term, "auto", {"DISPLAY=" + dead.display()});
    key_after_picture(term, 1, kEnter);
    key_after_picture(term, 2, kEnter);
    const int status = term.wait_exit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string err = tb::test::read_file("err.txt");
    EXPECT_TRUE(err.starts_with("tb-plot: TB_SCREEN=auto: no window on DISPLAY=" + dead.display() + " (")) << err;
    EXPECT_TRUE(err.ends_with("); the screen is shown in the terminal (sixel)\ntb-plot: plotter table tb-plot.cfg\n"))
        << err;
}

// A window made larger while a page waits: the page comes again at the new
// scale, without a key.
TEST_F(TerminalPreview, AResizedTerminalGetsThePictureAnew) {
    FakeTerminal term({.plays = Plays::sixel, .xpixel = 640, .ypixel = 500, .sixel_max_w = 2000, .sixel_max_h = 2000});
    start(term, "auto");
    ASSERT_TRUE(term.wait_for_pictures(1));
    term.resize(80, 25, 1600, 1200);
    key_after_picture(term, 2, kEnter);
    key_after_picture(term, 3, kEnter);
    expect_clean_end(term);
    EXPECT_EQ(term.pictures().size(), 3u);
    EXPECT_TRUE(same_within_percent(sixel_picture(term, 1), png_picture("\\r\\r", 1)));
    EXPECT_TRUE(same_within_percent(sixel_picture(term, 2), scaled(png_picture("\\r\\r", 1), 2)));
}

}  // namespace
