// PNG files: writing and reading back, and the png presenter's numbering,
// directory, report and keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>

#include "common/exit_request.hpp"
#include "platform/video/cga_framebuffer.hpp"
#include "platform/video/hercules_framebuffer.hpp"
#include "platform/video/planar_framebuffer.hpp"
#include "platform/video/png_file.hpp"
#include "platform/video/png_presenter.hpp"

using namespace tb::video;
namespace fs = std::filesystem;

namespace {

// Saves framebuffers as PNG files in a directory of the test's own and checks them by reading them
// back. The fixture empties that directory before each test, so file counts and picture numbers
// don't depend on an earlier run. Presenter tests feed scripted keys through a key source and
// collect the report lines. A presenter is shown a framebuffer once, and each later wait saves the
// pixels as they stand then, so drawing between waits shows in the next file.
class ListedKeys final : public KeySource {
public:
    std::deque<tb::Key> keys;
    // Counts calls only. The scripted keys stay in the queue, so a test sees that the call was
    // passed on, not its effect.
    int discards = 0;
    tb::Key wait_key() override {
        if (keys.empty())
            return tb::kEnterKey;  // as the console gives at the end of piped input
        // Copied before pop_front, which would leave a reference to the front element dangling.
        const tb::Key k = keys.front();
        keys.pop_front();
        return k;
    }
    // The empty check has to come before wait_key, which answers an empty queue with Enter.
    // Without it a poll would report a key nobody scripted.
    std::optional<tb::Key> poll_key() override {
        if (keys.empty())
            return std::nullopt;
        return wait_key();
    }
    void discard_typeahead() override { ++discards; }
};

class PngFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so tests don't share files. The path is absolute, so it
        // still holds when a test changes the current directory.
        dir_ = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

}  // namespace

TEST_F(PngFiles, WrittenPictureReadsBackPixelForPixel) {
    PlanarFramebuffer fb{Mode::ega_640x350};
    fb.put_pixel(0, 0, 15);
    // The last column and last row, so a picture cut short or shifted would lose this pixel.
    fb.put_pixel(639, 349, 4);
    fb.put_pixel(320, 175, 6);
    const fs::path file = dir_ / "one.png";
    write_png(fb.to_rgb(), file);

    std::ifstream in(file, std::ios::binary);
    // Zeroed first, so a file shorter than 8 bytes fails the comparison below instead of comparing
    // leftover stack bytes.
    char signature[8] = {};
    in.read(signature, 8);
    // The length is given because the bytes are not a terminated string.
    EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1a\n");

    const RgbImage back = read_png(file);
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, 350);
    EXPECT_EQ(back, fb.to_rgb());
    EXPECT_EQ(back.at(639, 349), (Rgb{0xAA, 0, 0}));
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A framebuffer is written with its own palette, 4 bits a pixel, and reads
// back as its RGB picture, every colour included.
TEST_F(PngFiles, FramebufferIsWrittenPalettedAndReadsBackPixelForPixel) {
    PlanarFramebuffer vga{Mode::vga_640x480};
    CgaFramebuffer cga;
    HerculesFramebuffer herc;
    // The pixels are spread over rows and colours: i = 100 lands on row 700 % 480 = 220 with
    // colour 100 % 16 = 4. All 16 colours occur, as do all four on the CGA and both on the
    // Hercules.
    for (int i = 0; i < 640; ++i) vga.put_pixel(i, (i * 7) % 480, static_cast<uint8_t>(i % 16));
    for (int i = 0; i < 320; ++i) cga.put_pixel(i, i % 200, static_cast<uint8_t>(i % 4));
    for (int i = 0; i < 720; ++i) herc.put_pixel(i, i % 348, static_cast<uint8_t>(i % 3 != 0));
    for (const Framebuffer* fb : std::initializer_list<const Framebuffer*>{&vga, &cga, &herc}) {
        SCOPED_TRACE(fb->info().name);
        // The same name on every pass, so write_png must also replace a file that is already
        // there.
        const fs::path file = dir_ / "fb.png";
        write_png(*fb, file);
        std::ifstream in(file, std::ios::binary);
        // 26 bytes reach just past the colour type: 8 of signature, 4 of chunk length, 4 of chunk
        // name at offset 12, 4 each of width and height, then bit depth at 24 and colour type at
        // 25.
        std::string head(26, '\0');
        in.read(head.data(), 26);
        EXPECT_EQ(head.substr(12, 4), "IHDR");
        EXPECT_EQ(head[24], 4);  // bit depth
        EXPECT_EQ(head[25], 3);  // colour type: palette
        EXPECT_EQ(read_png(file), fb->to_rgb());
    }
}

TEST_F(PngFiles, WriteFailureNamesTheFileAndLeavesNothing) {
    // SetUp makes only dir_, so the parent "missing" does not exist and the file can't be created.
    const fs::path file = dir_ / "missing" / "x.png";
    try {
        write_png(CgaFramebuffer().to_rgb(), file);
        FAIL() << "no error";
    } catch (const tb::Error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + file.string() + ": No such file or directory");
    }
    EXPECT_THROW(read_png(dir_ / "none.png"), tb::Error);
}

TEST_F(PngFiles, PresenterNumbersEachWaitAndReportsIt) {
    std::vector<std::string> reports;
    ListedKeys keys;
    // F1, then Esc. The third wait finds the queue empty and gets Enter.
    keys.keys = {tb::Key{59, 0}, tb::kEscKey};
    PngPresenter screen(dir_ / "shots", &keys, [&](const std::string& line) { reports.push_back(line); });
    CgaFramebuffer fb;

    EXPECT_EQ(screen.wait_key(), (tb::Key{59, 0}));  // nothing presented yet: no picture
    EXPECT_TRUE(reports.empty());
    screen.present(fb);
    // Drawn after present and still expected in the first picture, so the presenter must read the
    // framebuffer at the wait, not copy it at present.
    fb.put_pixel(1, 1, 3);
    EXPECT_EQ(screen.wait_key(), tb::kEscKey);
    fb.put_pixel(2, 2, 1);
    EXPECT_EQ(screen.wait_key(), tb::kEnterKey);
    // Three waits but two pictures, since the first came before any present.
    EXPECT_EQ(screen.pictures_written(), 2);

    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "Screen saved: " + (dir_ / "shots" / "screen-001.png").string() + "\n");
    EXPECT_EQ(reports[1], "Screen saved: " + (dir_ / "shots" / "screen-002.png").string() + "\n");
    // Each file holds the picture as it stood at its wait.
    const RgbImage first = read_png(dir_ / "shots" / "screen-001.png");
    const RgbImage second = read_png(dir_ / "shots" / "screen-002.png");
    EXPECT_EQ(first.at(1, 1), (Rgb{0xFF, 0xFF, 0xFF}));
    // Pixel (2, 2) was drawn after the first file was saved, so it is black there and cyan in the
    // second.
    EXPECT_EQ(first.at(2, 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(second.at(2, 2), (Rgb{0x55, 0xFF, 0xFF}));

    // This presenter has no mouse to offer, so reset reports failure.
    EXPECT_FALSE(screen.mouse().reset());
    EXPECT_EQ(screen.poll_key(), std::nullopt);
    screen.discard_typeahead();
    EXPECT_EQ(keys.discards, 1);
}

TEST_F(PngFiles, PresenterWithoutKeysGivesEnterAndWritesInTheCurrentDirectory) {
    // The current directory belongs to the whole process, so it is kept here and put back before
    // the last check.
    const fs::path here = fs::current_path();
    fs::current_path(dir_);
    PngPresenter screen({}, nullptr, [](const std::string&) {});
    CgaFramebuffer fb;
    screen.present(fb);
    EXPECT_EQ(screen.wait_key(), tb::kEnterKey);
    EXPECT_EQ(screen.poll_key(), std::nullopt);
    // With an empty directory the path is a bare file name, and after one saved picture the next
    // number is 2.
    EXPECT_EQ(screen.next_path(), fs::path("screen-002.png"));
    fs::current_path(here);
    EXPECT_TRUE(fs::exists(dir_ / "screen-001.png"));
}

// At the display's shape every mode's picture is 4:3, each output row a
// whole copy of one grid row, the grid rows in order, none left out.
TEST_F(PngFiles, DisplayShapeRepeatsWholeRows) {
    struct Case {
        Mode mode;
        // Three quarters of the width: 640 gives 480, 720 gives 540 and 320 gives 240. The 640x480
        // mode already has the shape and keeps its rows.
        int height;  // at the display's shape
    };
    for (const Case& c : {Case{Mode::ega_640x350, 480}, Case{Mode::hercules_720x348, 540},
                          Case{Mode::cga_320x200, 240}, Case{Mode::vga_640x480, 480}}) {
        SCOPED_TRACE(mode_info(c.mode).name);
        const auto fb = make_framebuffer(c.mode);
        // Each grid row gets its own pattern: row y lights pixel y mod width.
        for (int y = 0; y < fb->height(); ++y) fb->put_pixel(y % fb->width(), y, 1);
        const RgbImage grid = fb->to_rgb();
        const RgbImage shaped = to_display_shape(grid, 4, 3);
        ASSERT_EQ(shaped.width, grid.width);
        ASSERT_EQ(shaped.height, c.height);
        // The grid row that the current output row should copy. It moves on by at most one per
        // output row, so a skipped or reordered grid row fails the comparison below.
        int from = 0;
        for (int y = 0; y < shaped.height; ++y) {
            auto row = [](const RgbImage& im, int r) {
                // Three bytes a pixel with no padding between rows: in a 640-wide picture row 2
                // starts at byte 2 * 640 * 3 = 3840.
                const auto begin = im.rgb.begin() + static_cast<std::ptrdiff_t>(r) * im.width * 3;
                return std::vector<uint8_t>(begin, begin + im.width * 3);
            };
            // Works because neighbouring grid rows always differ: each mode is wider than it is
            // high, so y % width is y itself.
            if (row(shaped, y) != row(grid, from)) ++from;  // the next grid row starts here
            // Stops before row() would read past the end of the grid.
            ASSERT_LT(from, grid.height) << y;
            ASSERT_EQ(row(shaped, y), row(grid, from)) << y;
        }
        EXPECT_EQ(from, grid.height - 1);  // every grid row shown
    }
}

TEST_F(PngFiles, PresenterWritesTheDisplayShapeWhenAsked) {
    PlanarFramebuffer fb{Mode::ega_640x350};
    // On the bottom row, so stretching 350 rows to 480 must still keep the last one.
    fb.put_pixel(5, 349, 15);
    for (PictureShape shape : {PictureShape::grid, PictureShape::display}) {
        PngPresenter screen(dir_ / (shape == PictureShape::grid ? "grid" : "display"), nullptr,
                            [](const std::string&) {}, shape);
        screen.present(fb);
        screen.wait_key();
        // next_path already names the picture after the one just saved, so only its directory is
        // used.
        const RgbImage back = read_png(screen.next_path().parent_path() / "screen-001.png");
        EXPECT_EQ(back, shape == PictureShape::grid ? fb.to_rgb() : to_display_shape(fb.to_rgb(), 4, 3));
        EXPECT_EQ(back.height, shape == PictureShape::grid ? 350 : 480);
    }
}
