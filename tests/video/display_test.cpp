// A window only where it reaches a user: a DISPLAY that refuses or never
// answers, and SDL's drivers that draw nowhere, give png pictures under
// TB_SCREEN=auto (with one notice saying why) and a refusal under
// TB_SCREEN=window, never a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/exit_request.hpp"
#include "platform/video/presenter.hpp"
#include "support/dead_display.hpp"
#include "support/scoped_env.hpp"

using namespace tb::video;
using tb::test::DeadDisplay;
using tb::test::ScopedEnv;

namespace {

struct Case {
    const char* name;
    std::optional<DeadDisplay::Kind> display;  // else SDL_VIDEODRIVER=driver, no DISPLAY
    const char* driver;
    const char* reason;  // found in the notice and the refusal
};

const Case kCases[] = {
    {"refusing display", DeadDisplay::refusing, nullptr, ""},
    {"silent display", DeadDisplay::silent, nullptr, "the display did not answer within 0.2 seconds"},
    {"dummy driver", std::nullopt, "dummy", "SDL's video driver \"dummy\" shows nothing"},
    {"offscreen driver", std::nullopt, "offscreen", "SDL's video driver \"offscreen\" shows nothing"},
};

TEST(NoRealDisplay, AutomaticWritesPicturesAndWindowIsRefused) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::optional<DeadDisplay> dead;
        if (c.display) {
            dead.emplace(*c.display);
            ASSERT_TRUE(dead->ok());
        }
        ScopedEnv display("DISPLAY", dead ? std::optional<std::string>(dead->display()) : std::nullopt);
        ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        ScopedEnv driver("SDL_VIDEODRIVER", c.driver ? std::optional<std::string>(c.driver) : std::nullopt);

        VideoSettings settings;
        settings.screen = ScreenChoice::automatic;
        settings.display_wait = std::chrono::milliseconds(200);  // TB_SCREEN_WAIT=200
        std::vector<std::string> notices;
        PresenterOptions options;
        options.notice = [&](const std::string& line) { notices.push_back(line); };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(open_presenter(settings, options)->kind(), ScreenChoice::png);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        const std::string where = dead ? " on DISPLAY=" + dead->display() : " on SDL_VIDEODRIVER=" + std::string(c.driver);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].rfind("TB_SCREEN=auto: no window" + where + " (", 0), 0u) << notices[0];
        EXPECT_NE(notices[0].find(c.reason), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find("); the screen is written as png pictures\n"), std::string::npos) << notices[0];

        settings.screen = ScreenChoice::window;
        try {
            open_presenter(settings, options);
            ADD_FAILURE() << "a window was opened";
        } catch (const tb::Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("cannot open the preview window" + where + ": ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(notices.size(), 1u);  // asked for, a window gives no notice
    }
}

// Without a display or a driver named, png is what was expected: no notice.
TEST(NoRealDisplay, NothingNamedGivesPicturesSilently) {
    ScopedEnv display("DISPLAY", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
    VideoSettings settings;
    int notices = 0;
    PresenterOptions options;
    options.notice = [&](const std::string&) { ++notices; };
    EXPECT_EQ(open_presenter(settings, options)->kind(), ScreenChoice::png);
    EXPECT_EQ(notices, 0);
}

}  // namespace
