// TB_ADAPTER, TB_SCREEN and TB_SCREEN_DIR, and the adapter kinds they give.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "common/exit_request.hpp"
#include "platform/video/display_probe.hpp"
#include "platform/video/presenter.hpp"
#include "platform/video/video_settings.hpp"

using namespace tb::video;

namespace {

// The map is moved into the returned closure, so a pointer from c_str() stays valid only as long
// as the closure that gave it. A name not in the map gives nullptr and a name mapped to "" gives a
// pointer to an empty string, so tests can tell an unset variable from one set to nothing.
EnvLookup fake_env(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

}  // namespace

// Each row goes from name to adapter, adapter to kind number, and kind number to mode. Kinds 2 and
// 3 share mono_640x480, so a mode alone does not tell which adapter was chosen.
TEST(AdapterSetting, NamesGiveKindsAndModes) {
    struct Case {
        const char* name;
        Adapter adapter;
        int kind;
        // Empty for kind 0, which has no mode at all.
        std::optional<Mode> mode;
    };
    for (const Case& c : {Case{"vga", Adapter::vga, 5, Mode::vga_640x480},
                          Case{"EGA", Adapter::ega, 4, Mode::ega_640x350},
                          Case{"cga", Adapter::cga, 1, Mode::cga_320x200},
                          Case{"Mcga", Adapter::mcga, 3, Mode::mono_640x480},
                          Case{"mono", Adapter::mono, 2, Mode::mono_640x480},
                          Case{"none", Adapter::none, 0, std::nullopt}}) {
        // An empty result compares unequal to every adapter, so an unknown name stops the test
        // here. The checks below start from the table's own adapter, not from the parsed one.
        ASSERT_EQ(parse_adapter(c.name), c.adapter) << c.name;
        EXPECT_EQ(adapter_kind(c.adapter), c.kind) << c.name;
        EXPECT_EQ(mode_for_adapter_kind(c.kind), c.mode) << c.name;
    }
    EXPECT_EQ(parse_adapter("herc"), std::nullopt);
    // Case is ignored but spaces are not trimmed: "EGA" parses, "vga " does not.
    EXPECT_EQ(parse_adapter("vga "), std::nullopt);
    EXPECT_EQ(parse_adapter(""), std::nullopt);
}

TEST(ScreenSetting, Names) {
    EXPECT_EQ(parse_screen_choice("window"), ScreenChoice::window);
    EXPECT_EQ(parse_screen_choice("PNG"), ScreenChoice::png);
    EXPECT_EQ(parse_screen_choice("auto"), ScreenChoice::automatic);
    EXPECT_EQ(parse_screen_choice("Sixel"), ScreenChoice::sixel);
    EXPECT_EQ(parse_screen_choice("KITTY"), ScreenChoice::kitty);
    EXPECT_EQ(parse_screen_choice("x11"), std::nullopt);
}

TEST(VideoSettings, DefaultsAndValuesFromTheEnvironment) {
    VideoSettings s = read_video_settings(fake_env({}));
    EXPECT_EQ(s.adapter, Adapter::vga);
    EXPECT_EQ(s.screen, ScreenChoice::automatic);
    EXPECT_TRUE(s.screen_dir.empty());

    // A variable set to nothing counts as unset. parse_adapter("") gives no adapter, so the
    // default has to come from the reader of the settings, not from the parser.
    s = read_video_settings(fake_env({{"TB_ADAPTER", ""}, {"TB_SCREEN", ""}}));
    EXPECT_EQ(s.adapter, Adapter::vga);
    EXPECT_EQ(s.screen, ScreenChoice::automatic);

    s = read_video_settings(fake_env({{"TB_ADAPTER", "cga"}, {"TB_SCREEN", "png"}, {"TB_SCREEN_DIR", "/tmp/shots"}}));
    EXPECT_EQ(s.adapter, Adapter::cga);
    EXPECT_EQ(s.screen, ScreenChoice::png);
    EXPECT_EQ(s.screen_dir, "/tmp/shots");
}

TEST(VideoSettings, BadValuesAreRefusedWithTheirName) {
    try {
        // FAIL leaves the whole test when nothing is thrown, so the TB_SCREEN half below then does
        // not run.
        read_video_settings(fake_env({{"TB_ADAPTER", "svga"}}));
        FAIL() << "no error";
    } catch (const tb::Error& e) {
        EXPECT_STREQ(e.what(), "TB_ADAPTER=svga: expected vga, ega, cga, mcga, mono or none");
    }
    try {
        read_video_settings(fake_env({{"TB_SCREEN", "sdl"}}));
        FAIL() << "no error";
    } catch (const tb::Error& e) {
        EXPECT_STREQ(e.what(), "TB_SCREEN=sdl: expected window, sixel, kitty, png or auto");
    }
}

TEST(VideoSettings, HelpLinesAndPictureShape) {
    VideoSettings s = read_video_settings(fake_env({}));
    EXPECT_TRUE(s.help_in_pictures);
    EXPECT_EQ(s.picture_shape, PictureShape::grid);
    s = read_video_settings(fake_env({{"TB_SCREEN_HELP", "OFF"}, {"TB_SCREEN_ASPECT", "display"}}));
    EXPECT_FALSE(s.help_in_pictures);
    EXPECT_EQ(s.picture_shape, PictureShape::display);
    s = read_video_settings(fake_env({{"TB_SCREEN_HELP", "on"}, {"TB_SCREEN_ASPECT", "Grid"}}));
    EXPECT_TRUE(s.help_in_pictures);
    EXPECT_EQ(s.picture_shape, PictureShape::grid);
    // The literals decay to const char*, which gives both tuples one type, as the list needs. The
    // message is therefore compared with EXPECT_STREQ, by its characters and not by its address.
    for (const auto& [name, value, message] :
         {std::tuple{"TB_SCREEN_HELP", "no", "TB_SCREEN_HELP=no: expected on or off"},
          std::tuple{"TB_SCREEN_ASPECT", "4:3", "TB_SCREEN_ASPECT=4:3: expected grid or display"}}) {
        try {
            read_video_settings(fake_env({{name, value}}));
            ADD_FAILURE() << name;
        } catch (const tb::Error& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// How long a display has to answer: 3 seconds unless TB_SCREEN_WAIT says.
TEST(VideoSettings, DisplayWait) {
    using std::chrono::milliseconds;
    EXPECT_EQ(read_video_settings(fake_env({})).display_wait, milliseconds(3000));
    EXPECT_EQ(read_video_settings(fake_env({{"TB_SCREEN_WAIT", "250"}})).display_wait, milliseconds(250));
    // Both ends of 1 to 600000 are tried from just outside, along with a sign, a trailing unit and
    // a number too large for 64 bits, which must be refused and not wrap into range.
    for (const char* bad : {"0", "-5", "2s", "600001", "99999999999999999999"}) {
        try {
            read_video_settings(fake_env({{"TB_SCREEN_WAIT", bad}}));
            ADD_FAILURE() << bad;
        } catch (const tb::Error& e) {
            EXPECT_EQ(std::string(e.what()), "TB_SCREEN_WAIT=" + std::string(bad) + ": expected milliseconds from 1 to 600000");
        }
    }
    // Whole seconds show no decimals, and exactly 1000 ms takes the singular; 1500 ms becomes "1.5
    // seconds".
    for (const auto& [ms, text] : {std::pair{3000, "3 seconds"}, std::pair{200, "0.2 seconds"},
                                   std::pair{1000, "1 second"}, std::pair{1500, "1.5 seconds"}})
        EXPECT_EQ(wait_text(milliseconds(ms)), text);
}

TEST(OpenPresenter, AutomaticWithoutADisplayWritesPictures) {
    // An empty DISPLAY names no display, just like an unset one.
    EXPECT_FALSE(display_named(fake_env({{"DISPLAY", ""}})));
    EXPECT_TRUE(display_named(fake_env({{"WAYLAND_DISPLAY", "wayland-0"}})));
    VideoSettings s;
    s.screen = ScreenChoice::automatic;
    // The lookup is handed in, so the test names no display whatever the machine running it has
    // set.
    EXPECT_EQ(open_presenter(s, {}, fake_env({}))->kind(), ScreenChoice::png);
    s.screen = ScreenChoice::png;
    // An explicit png holds even where a display is named.
    EXPECT_EQ(open_presenter(s, {}, fake_env({{"DISPLAY", ":0"}}))->kind(), ScreenChoice::png);
}
