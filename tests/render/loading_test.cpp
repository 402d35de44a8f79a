/*
 * Checks how fonts, symbols and libraries are read, both from damaged or missing files and from
 * the installed ones. The bytes of an installed file, whole or cut short, go into a temporary
 * stream that is handed to the reader under test. A failed font or symbol read returns message
 * lines and a status, while a failed library load only prints messages. Tests that draw do so
 * through a FakeHost, whose recorded lines, events and messages are then compared.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/le.hpp"
#include "render/font_file.hpp"
#include "render/symbol_file.hpp"
#include "render_test_support.hpp"

namespace tb::render {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A stream holding the bytes, as the loaders read files.
File stream(const std::string& bytes) {
    File f(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    // Writing leaves the position at the end of the data. Without the rewind a loader would find
    // no bytes, and C requires a repositioning between writing and reading one stream.
    std::rewind(f.get());
    return f;
}

// Reads a whole installed file by its full path, so it does not depend on PATH. A file that fails
// to open is reported, and the test goes on with an empty string.
std::string dist_file(const char* name) {
    std::ifstream in(std::string(TB_DIST_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PATH without the distribution directory for the life of the object.
class PathWithoutData {
public:
    PathWithoutData() {
        const char* p = std::getenv("PATH");
        saved_ = p ? p : "";
        setenv("PATH", "/nonexistent-tb-dir", 1);
    }
    // Puts the saved value back even when an ASSERT leaves the test early, so later tests in the
    // process can find the data files.
    ~PathWithoutData() { setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

TEST(FontLoading, MissingFileEndsTheRunWithStatusTwo) {
    PathWithoutData path;
    FontSet fonts;
    auto f = load_fonts(fonts);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->lines, (std::vector<std::string>{"Failed to open font data file tb-plot.fnt\n"}));
    EXPECT_EQ(f->status, 2);

    // The fonts are read when the first text is drawn: a plot without text
    // never needs them.
    testing::FakeHost host;
    Renderer renderer(host);
    renderer.load_fonts_and_symbols();
    renderer.reset();
    EXPECT_TRUE(host.failed_lines.empty());
    // FakeHost::fail stores the lines and throws ExitRequest, so control must leave draw_text by
    // the exception. FAIL catches a normal return.
    try {
        renderer.draw_text(0, 0, "A");
        FAIL() << "no ExitRequest";
    } catch (const ExitRequest& e) {
        EXPECT_EQ(e.status, 2);
    }
    EXPECT_EQ(host.failed_lines, f->lines);
}

// Read on first use, the fonts draw as if read at the start: the font the
// plot chose before its first text included.
TEST(FontLoading, FontsReadAtTheFirstTextDrawAsIfReadAtTheStart) {
    // Both runs issue the same calls except for need_fonts, which comes before the reset and the
    // font record when early is set.
    auto draw = [](bool early) {
        testing::FakeHost host;
        Renderer renderer(host);
        renderer.load_fonts_and_symbols();
        if (early) renderer.need_fonts();
        renderer.reset();
        dad::Record font;
        font.opcode = dad::kFont;
        font.count = 1;
        font.args[0] = 2;
        renderer.record(font);
        renderer.text_attributes(100, 80, 20, 0, 0, 0);
        renderer.draw_text(0, 0, "Ab");
        return host.device;
    };
    const auto late = draw(false), early = draw(true);
    // Two empty drawings would also compare equal, so the text must have left some strokes.
    EXPECT_FALSE(late.empty());
    EXPECT_TRUE(late == early);
}

TEST(FontLoading, DamagedFilesAreRefused) {
    std::string good = dist_file("tb-plot.fnt");
    // The cuts run from an empty file to one lacking only its last byte. Each must leave the set
    // empty, with no partly read fonts in it.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{2}, size_t{1000}, size_t{2051}, good.size() - 1}) {
        FontSet fonts;
        auto f = read_fonts(stream(good.substr(0, cut)).get(), fonts);
        ASSERT_TRUE(f.has_value()) << cut;
        EXPECT_EQ(f->lines, (std::vector<std::string>{"Failed to read font data file tb-plot.fnt\n"}));
        EXPECT_EQ(f->status, 2);
        EXPECT_TRUE(fonts.empty());
    }
    // A file holding nothing but a zero 16-bit word is refused too.
    std::string none;
    append_le16(none, 0);
    FontSet fonts;
    EXPECT_TRUE(read_fonts(stream(none).get(), fonts).has_value());
}

TEST(FontLoading, AtMostFortyFourFontsAreHeld) {
    FontSet many(45);
    // Each font carries its own index as its only stroke word. Finding 43 in the last one held
    // shows that the first 44 were kept in order and the 45th was dropped without a failure.
    for (size_t i = 0; i < many.size(); ++i) many[i].strokes = {static_cast<int16_t>(i)};
    FontSet fonts;
    EXPECT_FALSE(read_fonts(stream(encode_fonts(many)).get(), fonts).has_value());
    ASSERT_EQ(fonts.size(), 44u);
    EXPECT_EQ(fonts[43].strokes, (std::vector<int16_t>{43}));
}

TEST(SymbolLoading, MissingAndDamagedFiles) {
    {
        PathWithoutData path;
        SymbolFile s;
        auto f = load_symbols(s);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->lines, (std::vector<std::string>{"Failed to open symbol file tb-plot.dat\n"}));
        EXPECT_EQ(f->status, 2);
    }
    std::string good = dist_file("tb-plot.dat");
    for (size_t cut : {size_t{0}, size_t{3}, size_t{100}, good.size() - 1}) {
        SymbolFile s;
        auto f = read_symbols(stream(good.substr(0, cut)).get(), s);
        ASSERT_TRUE(f.has_value()) << cut;
        EXPECT_EQ(f->lines, (std::vector<std::string>{"Failed to read symbol file tb-plot.dat\n"}));
        EXPECT_EQ(f->status, 2);
        EXPECT_TRUE(s.circle.empty());
    }
}

TEST(InstalledData, SymbolFileHasAClosedCircleAndTheSymbols) {
    SymbolFile s;
    ASSERT_FALSE(read_symbols(stream(dist_file("tb-plot.dat")).get(), s).has_value());
    ASSERT_GE(s.circle.size(), 8u);
    // The circle is a flat list of x, y pairs, so the last point sits at size - 2 and size - 1.
    EXPECT_EQ(s.circle[0], s.circle[s.circle.size() - 2]);
    EXPECT_EQ(s.circle[1], s.circle[s.circle.size() - 1]);
    for (size_t i = 0; i + 1 < s.circle.size(); i += 2)
        EXPECT_NEAR(std::hypot(s.circle[i], s.circle[i + 1]), 10000, 1);
    // Index 5 is the y of the third point; y grows down, so a negative value lies above the
    // centre.
    EXPECT_LT(s.circle[5], 0);  // counter-clockwise on the paper: up the page first
    int defined = 0;
    for (int n = 0; n < 64; ++n) defined += s.words[static_cast<size_t>(n)] > 0;
    EXPECT_GE(defined, 20);

    // Every defined symbol draws, and its filled parts are closed.
    testing::FakeHost host;
    Symbols sym(host);
    sym.set_file(s);
    // Drawn at 0, 0 with a size of 240, a centred symbol reaches at most 240 / 2 = 120 each way.
    sym.set_attributes(240, 240, 0, 0);
    for (int n = 1; n <= 64; ++n) {
        // Symbols are numbered from 1 and their word counts from 0, so symbol 64 is looked up at
        // index 63.
        if (s.words[static_cast<size_t>(n - 1)] <= 0) continue;
        host.lines.clear();
        host.events.clear();
        sym.draw(0, 0, n);
        EXPECT_FALSE(host.lines.empty()) << n;
        for (const testing::Segment& l : host.lines) {  // centred, within the symbol's size
            EXPECT_LE(std::abs(l.x1), 120) << n;
            EXPECT_LE(std::abs(l.y1), 120) << n;
        }
        // The host sets this flag at an area start and clears it at the area end, so it stays true
        // if a filled part is left open.
        EXPECT_FALSE(host.collecting) << n;
    }
}

TEST(LibraryLoading, FromTheOpenedFile) {
    testing::FakeHost host;
    Renderer renderer(host);
    // The temporary stream is closed when this statement ends, so the checks that follow run with
    // the file already closed.
    renderer.load_library(stream(dist_file("tb-plot.lib")).get());
    EXPECT_TRUE(renderer.library().loaded());
    EXPECT_EQ(renderer.library().header().data_bytes, 8000);
    renderer.free_library();
    EXPECT_FALSE(renderer.library().loaded());
    // A file that is no library: the two messages, and the plot goes on without one.
    renderer.load_library(stream(dist_file("tb-plot.dat")).get());
    EXPECT_FALSE(renderer.library().loaded());
    // The list is compared whole, so the earlier good load must have printed nothing.
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Error reading library loadline\n", "Library failed to load\n"}));
}

}  // namespace
}  // namespace tb::render
