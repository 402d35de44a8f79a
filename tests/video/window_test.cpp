// The SDL window presenter: key translation and picture placement always;
// the window itself under an X server (Xvfb started here when no display is
// named; skipped when there is none to be had).
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/video/planar_framebuffer.hpp"
#include "platform/video/presenter.hpp"
#include "platform/video/window_keys.hpp"
#include "platform/video/window_presenter.hpp"

using namespace tb::video;

// Tests the window presenter in two layers. Key translation and picture placement are plain
// calculations and need no display. The window tests share one X server for the suite, and each
// opens its own presenter, presents a framebuffer, puts made-up SDL events in the queue and reads
// keys, mouse state or rendered pixels back. The window is there only once something has been
// presented, so present comes before any pushed event, which needs the window's id.
TEST(WindowKeys, PcScanCodesAndCharacters) {
    struct Case {
        SDL_Scancode sc;
        SDL_Keycode sym;
        uint16_t mod;
        tb::Key key;
    };
    // A key is a PC scan code and a character, 0 where it has none. Caps Lock and Shift cancel
    // out, so that 'A' is 'a' again. Ctrl+C gives 3, the letter's place in the alphabet. Keypad 8
    // is the up arrow unless Num Lock is on.
    const Case cases[] = {
        {SDL_SCANCODE_F1, SDLK_F1, 0, {59, 0}},
        {SDL_SCANCODE_F10, SDLK_F10, KMOD_LSHIFT, {68, 0}},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, {1, 27}},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, {28, 13}},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, {28, 13}},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, {14, 8}},
        {SDL_SCANCODE_UP, SDLK_UP, 0, {72, 0}},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, {80, 0}},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, {75, 0}},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, {77, 0}},
        {SDL_SCANCODE_A, SDLK_a, 0, {30, 'a'}},
        {SDL_SCANCODE_A, SDLK_a, KMOD_RSHIFT, {30, 'A'}},
        {SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | KMOD_LSHIFT, {30, 'a'}},
        {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, {46, 3}},
        {SDL_SCANCODE_Z, SDLK_z, 0, {44, 'z'}},
        // A layout that puts Y where US has Z: the place gives the code, the layout the character.
        {SDL_SCANCODE_Z, SDLK_y, 0, {44, 'y'}},
        {SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, {2, '!'}},
        {SDL_SCANCODE_0, SDLK_0, 0, {11, '0'}},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 0, {57, ' '}},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, {53, '?'}},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, 0, {72, 0}},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, {72, '8'}},
    };
    for (const Case& c : cases) {
        const auto key = pc_key_from_sdl(c.sc, c.sym, c.mod);
        // Ends the test on an empty result, since the next line dereferences it.
        ASSERT_TRUE(key.has_value()) << SDL_GetScancodeName(c.sc);
        EXPECT_EQ(*key, c.key) << SDL_GetScancodeName(c.sc) << " mod " << c.mod;
    }
    // A modifier pressed alone is no key, or holding Shift would answer a wait.
    EXPECT_EQ(pc_key_from_sdl(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), std::nullopt);
}

TEST(WindowPlacement, WholeMultiplesInTheDisplaysShape) {
    struct Case {
        Mode mode;
        int desktop_w, desktop_h, w, h;
    };
    // The picture is first brought to 4:3, then enlarged by a whole factor. CGA becomes 320x240,
    // times 4 is 1280x960. Hercules becomes 720x540 and stays there on a 1080-high desktop, though
    // twice that is exactly 1080: a window is not made as high as the desktop. The factor never
    // drops below 1, so a 320x240 desktop still gets 640x480.
    for (const Case& c : {Case{Mode::vga_640x480, 1920, 1080, 1280, 960},
                          Case{Mode::ega_640x350, 1920, 1080, 1280, 960},
                          Case{Mode::cga_320x200, 1920, 1080, 1280, 960},
                          Case{Mode::hercules_720x348, 1920, 1080, 720, 540},
                          Case{Mode::vga_640x480, 3840, 2160, 2560, 1920},
                          Case{Mode::vga_640x480, 800, 600, 640, 480},
                          Case{Mode::vga_640x480, 320, 240, 640, 480}}) {
        const PictureRect r = initial_window_size(mode_info(c.mode), c.desktop_w, c.desktop_h);
        EXPECT_EQ(r.w, c.w) << mode_info(c.mode).name << " on " << c.desktop_w;
        EXPECT_EQ(r.h, c.h) << mode_info(c.mode).name << " on " << c.desktop_w;
    }
    // Height is the limit: 960 * 4 / 3 = 1280 wide, and the spare 320 is split into 160 on each
    // side.
    const PictureRect wide = fit_picture(1600, 960, 4, 3);
    EXPECT_EQ(wide.x, 160);
    EXPECT_EQ(wide.y, 0);
    EXPECT_EQ(wide.w, 1280);
    EXPECT_EQ(wide.h, 960);
    // Width is the limit: 1280 * 3 / 4 = 960 high, leaving 240, so 120 above and below.
    const PictureRect tall = fit_picture(1280, 1200, 4, 3);
    EXPECT_EQ(tall.x, 0);
    EXPECT_EQ(tall.y, 120);
    EXPECT_EQ(tall.h, 960);
}

// SDL's desktop bus connection keeps some memory for good; under
// LeakSanitizer that is not ours to report.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this function by its name and drops leaks whose call stack passes
    // through a matching library.
    return "leak:libdbus-1.so\n";
}

namespace {

// An X server for the window tests: the one DISPLAY names, else an Xvfb of
// our own for the length of the suite.
class XServer {
public:
    XServer() {
        const char* d = std::getenv("DISPLAY");
        // An empty DISPLAY is treated like an absent one.
        if (d && *d) {
            // pid_ stays -1 on this path, so the destructor leaves a server it didn't start alone.
            ok_ = true;
            return;
        }
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            return;
        // The server picks a free display number itself and writes it to this pipe, so no number
        // has to be guessed.
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            // The child keeps only the write end, which stays open across execl for the server to
            // use.
            close(fds[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
                  "tcp", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the parent's exit handlers and buffered
            // output, and closing the pipe tells the parent that no number will come.
            _exit(127);
        }
        // Must come before reading: while the parent holds a write end, a child that dies gives no
        // end of file and the read would wait for the timeout.
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        // Reads one byte at a time up to the newline, waiting at most 10 seconds for each. "99\n"
        // gives "99". A failed fork, a timeout or an early end of file stops the loop too.
        while (pid_ > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return;
        // Set in this process's environment, where SDL looks for the display.
        setenv("DISPLAY", (":" + number).c_str(), 1);
        ok_ = true;
    }
    ~XServer() {
        // True also for a child that never gave a number, so it is still stopped and collected.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waits for the child to end, so no zombie is left.
            waitpid(pid_, nullptr, 0);
            // The display named here is gone with the server.
            unsetenv("DISPLAY");
        }
    }
    bool ok() const { return ok_; }

private:
    // Above 0 only when a server process was started here.
    pid_t pid_ = -1;
    bool ok_ = false;
};

class Window : public ::testing::Test {
protected:
    // Runs once for the suite. Each test's presenter goes with its fixture object, so windows are
    // closed before the server is stopped.
    static void SetUpTestSuite() { server_ = new XServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so screen_ is not used while
        // empty.
        if (!server_->ok())
            GTEST_SKIP() << "no X server";
        // Hints must be set before the presenter creates its window and renderer, as SDL reads
        // them then.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");  // pictures read back exactly
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // and no OpenGL loaded and unloaded
        VideoSettings settings;
        settings.screen = ScreenChoice::window;
        PresenterOptions options;
        options.title = "window test";
        screen_ = open_presenter(settings, std::move(options));
        ASSERT_EQ(screen_->kind(), ScreenChoice::window);
    }

    // Finds the window by trying SDL's ids, which start at 1. Null means none is open, and the
    // tests use that to see that the window has closed.
    SDL_Window* window() {
        for (Uint32 id = 1; id < 64; ++id) {
            if (SDL_Window* w = SDL_GetWindowFromID(id))
                return w;
        }
        return nullptr;
    }
    // Window coordinates of the middle of pixel (x, y) of a 640-wide picture filling the window.
    SDL_Point window_point(int x, int y, int pic_h) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window(), &w, &h);
        // Aims at the middle so that rounding can't slip into a neighbouring pixel. In a 1280x960
        // window, pixel (320, 100) of a 350-row picture gives x = 320.5 * 2 = 641 and y = 100.5 *
        // 960 / 350 = 275.
        return {static_cast<int>((x + 0.5) * w / 640), static_cast<int>((y + 0.5) * h / pic_h)};
    }
    void push_key(SDL_Scancode sc, SDL_Keycode sym) {
        // Zeroed, so no modifier is held. SDL_PushEvent copies the event, so a local is enough.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(window());
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    void push_mouse(Uint32 type, SDL_Point at, Uint8 button = 0) {
        SDL_Event e{};
        e.type = type;
        // Motion and button events use different members of SDL's event union, so the position
        // goes into the one that fits the type; motion ignores the button.
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window());
            e.motion.x = at.x;
            e.motion.y = at.y;
        } else {
            e.button.windowID = SDL_GetWindowID(window());
            e.button.button = button;
            e.button.x = at.x;
            e.button.y = at.y;
        }
        SDL_PushEvent(&e);
    }

    static XServer* server_;
    std::unique_ptr<Presenter> screen_;
};

// A static data member that is not inline needs this one definition outside the class.
XServer* Window::server_ = nullptr;

}  // namespace

TEST_F(Window, ShowsThePictureScaledToTheDisplaysShape) {
    PlanarFramebuffer fb{Mode::ega_640x350};
    for (int x = 0; x < 640; ++x)
        fb.put_pixel(x, 100, 12);
    fb.put_pixel(639, 349, 14);
    screen_->present(fb);
    ASSERT_NE(window(), nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window(), &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);

    SDL_Renderer* renderer = SDL_GetRenderer(window());
    ASSERT_NE(renderer, nullptr);
    // Widened before multiplying, so the byte count is worked out in size_t.
    std::vector<uint8_t> shot(static_cast<size_t>(w) * h * 3);
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot.data(), w * 3), 0);
    auto at = [&](SDL_Point p) {
        // Rows are packed at w * 3 bytes, as asked of SDL_RenderReadPixels. Point (641, 275) in a
        // 1280-wide window starts at (275 * 1280 + 641) * 3 = 1057923.
        const uint8_t* q = &shot[(static_cast<size_t>(p.y) * w + p.x) * 3];
        return Rgb{q[0], q[1], q[2]};
    };
    EXPECT_EQ(at(window_point(320, 100, 350)), (Rgb{0xFF, 0x55, 0x55}));
    EXPECT_EQ(at(window_point(320, 50, 350)), (Rgb{0, 0, 0}));
    // The corner pixel maps to (1279, 958), so the picture must reach the window's far edges.
    EXPECT_EQ(at(window_point(639, 349, 350)), (Rgb{0xFF, 0xFF, 0x55}));

    // Drawing after the present shows at the next poll.
    fb.put_pixel(10, 300, 15);
    SDL_Delay(30);
    (void)screen_->poll_key();
    // Fills the same buffer again; the lambda holds it by reference and so sees the new pixels.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot.data(), w * 3), 0);
    EXPECT_EQ(at(window_point(10, 300, 350)), (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST_F(Window, KeysInOrderAndClosingCountsAsEscape) {
    PlanarFramebuffer fb{Mode::vga_640x480};
    screen_->present(fb);
    // Both keys are queued before anything reads, so the first wait must leave the second key for
    // the poll.
    push_key(SDL_SCANCODE_F5, SDLK_F5);
    push_key(SDL_SCANCODE_Q, SDLK_q);
    EXPECT_EQ(screen_->wait_key(), (tb::Key{63, 0}));
    EXPECT_EQ(screen_->poll_key(), (tb::Key{16, 'q'}));
    EXPECT_EQ(screen_->poll_key(), std::nullopt);

    push_key(SDL_SCANCODE_A, SDLK_a);
    // Throws away a key that is still in SDL's queue, not only keys already translated.
    screen_->discard_typeahead();
    EXPECT_EQ(screen_->poll_key(), std::nullopt);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(screen_->wait_key(), tb::kEscKey);
    // Closing destroys the window as well as giving Esc.
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(screen_->wait_key(), tb::kEscKey);  // no window left to wait on
}

TEST_F(Window, MouseInPixelsWithinItsRanges) {
    PlanarFramebuffer fb{Mode::vga_640x480};
    screen_->present(fb);
    Mouse& mouse = screen_->mouse();
    // Reset also puts the pointer in the middle: 640 / 2 = 320 and 480 / 2 = 240.
    ASSERT_TRUE(mouse.reset());
    MouseState s = mouse.state();
    EXPECT_EQ(s.x, 320);
    EXPECT_EQ(s.y, 240);

    mouse.set_position(100, 50);
    s = mouse.state();
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 50);

    // The window is twice the picture's size: pixel (300, 200) becomes point (601, 401), and
    // halving that without the fraction gives (300, 200) again.
    push_mouse(SDL_MOUSEMOTION, window_point(300, 200, 480));
    s = mouse.state();
    EXPECT_EQ(s, (MouseState{0, 300, 200}));

    // A click that ends before the next read is still seen once.
    push_mouse(SDL_MOUSEBUTTONDOWN, window_point(301, 201, 480), SDL_BUTTON_LEFT);
    // Both events are waiting when state is read, so the press has to be remembered past the
    // release. One read reports it and the next shows no button.
    push_mouse(SDL_MOUSEBUTTONUP, window_point(301, 201, 480), SDL_BUTTON_LEFT);
    EXPECT_EQ(mouse.state(), (MouseState{mouse_button::kLeft, 301, 201}));
    EXPECT_EQ(mouse.state().buttons, 0);

    // No release follows, so reading must not clear this button.
    push_mouse(SDL_MOUSEBUTTONDOWN, window_point(301, 201, 480), SDL_BUTTON_RIGHT);
    EXPECT_EQ(mouse.state().buttons, mouse_button::kRight);
    EXPECT_EQ(mouse.state().buttons, mouse_button::kRight);  // still held

    mouse.set_horizontal_range(0, 100);
    mouse.set_vertical_range(479, 400);  // upside down: turned round
    // The pointer is held to the ranges: x 639 comes down to 100, and y 10 goes up to 400, the
    // lower end once 479 and 400 are swapped.
    push_mouse(SDL_MOUSEMOTION, window_point(639, 10, 480));
    s = mouse.state();
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 400);
    // Positions set by the program are held to the same ranges: -5 becomes 0 and 600 becomes 479.
    mouse.set_position(-5, 600);
    s = mouse.state();
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 479);
}
