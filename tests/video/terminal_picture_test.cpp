// Pictures for the terminal: the sixel string read back by libsixel's
// sixel2png and the kitty transmission by base64 and libpng, each against the
// picture the png presenter writes of the same framebuffer; the answers of a
// terminal; where a picture goes; and the questions asked of a fake terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/video/cga_framebuffer.hpp"
#include "platform/video/planar_framebuffer.hpp"
#include "platform/video/png_file.hpp"
#include "platform/video/png_presenter.hpp"
#include "platform/video/terminal_picture.hpp"
#include "platform/video/terminal_picture_presenter.hpp"
#include "platform/video/terminal_probe.hpp"
#include "support/fake_terminal.hpp"
#include "support/scratch_dir.hpp"

using namespace tb::video;
namespace fs = std::filesystem;

namespace {

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// libsixel's reading of a sixel string.
RgbImage decode_sixel(const std::string& sixel) {
    write_bytes("picture.six", sixel);
    if (std::system("sixel2png -i picture.six -o picture-six.png") != 0) return {};
    return read_png("picture-six.png");
}

RgbImage decode_png_bytes(const std::string& png) {
    write_bytes("picture-kitty.png", png);
    return read_png("picture-kitty.png");
}

// What the png presenter writes of FB, as read back.
RgbImage png_presenter_picture(const Framebuffer& fb, PictureShape shape) {
    PngPresenter presenter(fs::current_path(), nullptr, [](const std::string&) {}, shape);
    presenter.present(fb);
    presenter.wait_key();
    return read_png("screen-001.png");
}

// Every pixel of WHOLE repeated as a SCALE x SCALE block.
RgbImage scaled(const RgbImage& whole, int scale) {
    RgbImage out{whole.width * scale, whole.height * scale, {}};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const Rgb c = whole.at(x / scale, y / scale);
            out.rgb.insert(out.rgb.end(), {c.r, c.g, c.b});
        }
    return out;
}

// Sixel gives colours in per cent: each channel within 2 of the exact one.
::testing::AssertionResult same_within_percent(const RgbImage& got, const RgbImage& want) {
    if (got.width != want.width || got.height != want.height)
        return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height << ", want " << want.width
                                             << "x" << want.height;
    for (size_t i = 0; i < want.rgb.size(); ++i)
        if (std::abs(got.rgb[i] - want.rgb[i]) > 2) {
            const size_t pixel = i / 3;
            return ::testing::AssertionFailure() << "pixel (" << pixel % static_cast<size_t>(want.width) << ", "
                                                 << pixel / static_cast<size_t>(want.width) << ") channel " << i % 3
                                                 << ": " << int(got.rgb[i]) << ", want " << int(want.rgb[i]);
        }
    return ::testing::AssertionSuccess();
}

// Random pixels of every colour, with long runs and short ones.
void scribble(Framebuffer& fb, unsigned seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width();) {
            const int run = static_cast<int>(rng() % 40) + 1;
            const uint8_t c = static_cast<uint8_t>(rng() % 16);
            for (int k = 0; k < run && x < fb.width(); ++k) fb.put_pixel(x++, y, c);
        }
}

class TerminalPicture : public ::testing::Test {
protected:
    tb::test::ScratchDir dir_;
};

}  // namespace

// VGA (480 rows, whole bands of six), EGA (350: the last band is two rows),
// CGA's four colours, a scale of 2 and the display's shape.
TEST_F(TerminalPicture, SixelAndKittyShowWhatThePngPresenterWrites) {
    struct Case {
        Mode mode;
        PictureShape shape;
        int scale;
    };
    for (const Case c : {Case{Mode::vga_640x480, PictureShape::grid, 1}, Case{Mode::ega_640x350, PictureShape::grid, 1},
                         Case{Mode::ega_640x350, PictureShape::display, 2}, Case{Mode::cga_320x200, PictureShape::grid, 3}}) {
        SCOPED_TRACE(mode_info(c.mode).name + std::string(" scale ") + std::to_string(c.scale));
        const auto fb = make_framebuffer(c.mode);
        scribble(*fb, 7);
        const RgbImage want = scaled(png_presenter_picture(*fb, c.shape), c.scale);
        const IndexedImage picture = terminal_picture(*fb, c.shape, c.scale);

        EXPECT_TRUE(same_within_percent(decode_sixel(encode_sixel(picture)), want));

        const std::string kitty = kitty_transmit(encode_png(picture, "picture"));
        size_t chunks = 0;
        std::string data;
        for (size_t at = 0; at < kitty.size();) {
            const size_t end = kitty.find("\x1b\\", at);
            ASSERT_NE(end, std::string::npos);
            const std::string seq = kitty.substr(at, end - at);
            ASSERT_TRUE(seq.starts_with("\x1b_G")) << seq.substr(0, 20);
            const size_t semi = seq.find(';');
            if (chunks++ == 0) EXPECT_EQ(seq.substr(0, semi), "\x1b_Ga=T,f=100,q=2,C=1,i=1,m=1");
            else EXPECT_TRUE(seq.substr(0, semi) == "\x1b_Gm=1" || seq.substr(0, semi) == "\x1b_Gm=0");
            const size_t payload = seq.size() - semi - 1;
            EXPECT_LE(payload, kitty::kChunk);
            if (end + 2 < kitty.size()) {
                EXPECT_EQ(payload, kitty::kChunk);  // only the last is short
            }
            data += seq.substr(semi + 1);
            at = end + 2;
        }
        EXPECT_TRUE(kitty.ends_with("m=0;" + kitty.substr(kitty.rfind(';') + 1)));
        EXPECT_GT(chunks, 1u);
        EXPECT_EQ(decode_png_bytes(tb::test::FakeTerminal::from_base64(data)), want);
    }
}

// 256 colours: every sixel register used, each band a run of all of them.
TEST_F(TerminalPicture, SixelCarriesAPaletteOf256Colours) {
    IndexedImage picture{256, 13, {}, {}};
    for (int i = 0; i < 256; ++i)
        picture.palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.index.push_back(static_cast<uint8_t>((x + y * 3) % 256));
    RgbImage want{picture.width, picture.height, {}};
    for (const uint8_t i : picture.index) {
        const Rgb c = picture.palette[i];
        want.rgb.insert(want.rgb.end(), {c.r, c.g, c.b});
    }
    EXPECT_TRUE(same_within_percent(decode_sixel(encode_sixel(picture)), want));
}

TEST(TerminalAnswers, ReadAsTheTerminalSaidThem) {
    struct Case {
        const char* bytes;
        bool attributes, sixel, kitty;
        int w, h;
        int cell_w = 0, cell_h = 0;
        int max_w = 0, max_h = 0;
    };
    for (const Case& c : {
             Case{"\x1b[?62;4;6;22c", true, true, false, 0, 0},
             Case{"\x1b[?62;14;22c", true, false, false, 0, 0},     // 14 is not 4
             Case{"\x1b[?4;22c", true, false, false, 0, 0},         // the class, not an attribute
             Case{"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, false, true, 0, 0},
             Case{"\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?62c", true, false, false, 0, 0},
             Case{"\x1b[?62;4c\x1b_Gi=31;OK\x1b\\", true, true, false, 0, 0},  // DA1 first: no kitty
             Case{"ab\r\x1b[A\x1b[4;600;800t\x1b[?1;2c", true, false, false, 800, 600},
             Case{"\x1b[4;600;800t", false, false, false, 800, 600},
             Case{"\x1b[6;20;10t\x1b[?62c", true, false, false, 0, 0, 10, 20},
             Case{"\x1b[?62;4", false, false, false, 0, 0},  // not whole yet
             // The largest sixel picture; a failure, and the colours, are no size.
             Case{"\x1b[?2;0;1000;1000S\x1b[?63;1;4c", true, true, false, 0, 0, 0, 0, 1000, 1000},
             Case{"\x1b[?2;3;0S\x1b[?1;0;1024S\x1b[?63;4c", true, true, false, 0, 0},
         }) {
        SCOPED_TRACE(c.bytes + 1);
        const TerminalAnswers a = parse_answers(c.bytes);
        EXPECT_EQ(a.attributes, c.attributes);
        EXPECT_EQ(a.sixel, c.sixel);
        EXPECT_EQ(a.kitty, c.kitty);
        EXPECT_EQ(a.width_px, c.w);
        EXPECT_EQ(a.height_px, c.h);
        EXPECT_EQ(a.cell_w, c.cell_w);
        EXPECT_EQ(a.cell_h, c.cell_h);
        EXPECT_EQ(a.sixel_max_w, c.max_w);
        EXPECT_EQ(a.sixel_max_h, c.max_h);
    }
}

TEST(TerminalPlace, WholeFactorThatFitsCentredAboveTheLastRow) {
    struct Case {
        TerminalGeometry t;
        PicturePlace want;
        PictureLimit limit{};
    };
    for (const Case& c : {
             Case{{80, 25, 0, 0}, {1, 0, 0}},                // pixels unknown
             Case{{80, 25, 640, 400}, {1, 0, 0}},            // smaller than the picture: as it is
             Case{{80, 25, 1600, 1200}, {2, 8, 2}},          // 20 x 48 cells: 1280 x 960 is 64 x 20 cells
             Case{{200, 60, 2000, 1200}, {2, 36, 5}},        // 10 x 20: the height decides
             Case{{100, 25, 2000, 975}, {1, 34, 5}},         // 960 rows do not fit above the last one
             Case{{80, 25, 1600, 1200}, {1, 24, 7}, kSixelLimit},  // 1280 x 960 is more than 1000 x 1000
             Case{{80, 25, 1600, 1200}, {2, 8, 2}, {1300, 1000}},
             Case{{80, 25, 1600, 1200}, {1, 24, 7}, {600, 400}},   // smaller than the picture: as it is
         }) {
        EXPECT_EQ(place_picture(640, 480, c.t, c.limit), c.want) << c.t.cols << "x" << c.t.rows << " " << c.t.width_px;
    }
}

// The questions on a fake terminal, asked here and answered there.
TEST(TerminalProbe, AnswersSilenceAndLateness) {
    using Plays = tb::test::FakeTerminal::Plays;
    struct Case {
        Plays plays;
        bool tmux;
        bool sixel, kitty;
        int w, cell_w;
        int max_w = 0;
    };
    // Inside tmux the cell's size is asked of the terminal outside.
    for (const Case& c : {Case{Plays::sixel, false, true, false, 1600, 0, 1280}, Case{Plays::kitty, false, false, true, 1600, 0},
                          Case{Plays::plain, false, false, false, 1600, 0}, Case{Plays::silent, false, false, false, 0, 0},
                          Case{Plays::late, false, false, false, 0, 0}, Case{Plays::sixel, true, true, false, 0, 20, 1280},
                          Case{Plays::kitty, true, false, true, 0, 20}}) {
        SCOPED_TRACE(static_cast<int>(c.plays) * 10 + c.tmux);
        tb::test::FakeTerminal term({.plays = c.plays,
                                     .answer_w = 1600,
                                     .answer_h = 1200,
                                     .sixel_max_w = 1280,
                                     .sixel_max_h = 1024,
                                     .tmux = c.tmux});
        TerminalAnswers a;
        std::chrono::steady_clock::duration took{};
        std::thread asker([&] {
            const auto t0 = std::chrono::steady_clock::now();
            a = probe_terminal(term.slave(), term.slave(), true, true, c.tmux);
            took = std::chrono::steady_clock::now() - t0;
        });
        term.pump_for(std::chrono::milliseconds(400));
        asker.join();
        EXPECT_EQ(a.sixel, c.sixel);
        EXPECT_EQ(a.kitty, c.kitty);
        EXPECT_EQ(a.width_px, c.w);
        EXPECT_EQ(a.cell_w, c.cell_w);
        EXPECT_EQ(a.sixel_max_w, c.max_w);
        EXPECT_EQ(term.questions(), 1);
        EXPECT_EQ(term.cut_passthroughs(), 0);
        if (c.plays == Plays::silent || c.plays == Plays::late)
            EXPECT_GE(took, kAnswerTime);
        else
            EXPECT_LT(took, kAnswerTime);
    }
}
