// The font builder on small hand-made Hershey files, and the installed font
// and symbol files: complete, well-formed, one cap height, the national set.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "font_test_support.hpp"
#include "render/circle_table.hpp"
#include "render/symbol_file.hpp"

namespace tb::render {
namespace {

namespace fs = std::filesystem;
using testing::glyph_strokes;
using testing::glyph_words;
using testing::read_font_file;
using testing::Stroke;
constexpr int16_t C = kStrokeCommand;

// ---- the builder on a fixture ----------------------------------------------

class FontBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fontbuild-test." + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    // A letters file for codes 32..126: the given records, every other code
    // an empty glyph of sides -5 and 5.
    void letters(const std::vector<std::pair<int, std::string>>& records, const std::string& name = "test") {
        std::string text;
        for (int c = 32; c <= 126; ++c) {
            std::string r = "12345  1MW";
            for (const auto& [code, rec] : records)
                if (code == c) r = rec;
            text += r + "\n";
        }
        write(name + ".jhf", text);
    }

    int build(const std::string& rules, const std::string& fonts = "font 1 test - full 1 Test face\n") {
        write("fonts.txt", fonts);
        write("rules.txt", rules);
        std::string cmd = std::string(TB_DIST_DIR) + "/fontbuild " + dir.string() + " " + (dir / "fonts.txt").string() +
                          " " + (dir / "out.fnt").string() + " " + (dir / "rules.txt").string() + " 2>" +
                          (dir / "err.txt").string();
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string errors() {
        std::ifstream in(dir / "err.txt");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
};

// Hershey unit u (capitals 21 high) is 16000 / 21 cell units; the baseline
// (Hershey y 9) lies at cell y 20000; glyph x is centred on the advance.
constexpr double kU = 16000.0 / 21;
int16_t gx(double hx, double left, double right) { return static_cast<int16_t>(std::lround((hx - left) * kU - (right - left) * kU / 2)); }
int16_t gy(double hy) { return static_cast<int16_t>(std::lround(20000 + (hy - 9) * kU)); }

TEST_F(FontBuilderTest, GlyphsComeFromTheRecordsStrokeByStroke) {
    // '!' of sides M W (-5, 5): R F to R T, pen up, R Y to Q Z; 'I' spread
    // over two lines of the file, as long records are.
    letters({{'!', "12345  6MWRFRT RRYQZ"}, {'I', "12345  4JZRFRP\nRU"}});
    ASSERT_EQ(build(""), 0) << errors();
    FontSet fonts = read_font_file(dir / "out.fnt");
    ASSERT_EQ(fonts.size(), 1u);
    const Font& f = fonts[0];
    const GlyphEntry& e = f.glyphs['!'];
    EXPECT_EQ(e.advance, std::lround(10 * kU));
    EXPECT_EQ(e.x_ref, std::lround(12000 - 5 * kU));
    EXPECT_EQ(e.y_ref, 12000);
    std::vector<int16_t> want = {gx(0, -5, 5),  gy(-12), gx(0, -5, 5), gy(2), C, kPenUp, gx(0, -5, 5), gy(7),
                                 gx(-1, -5, 5), gy(8),   C,            kGlyphEnd};
    EXPECT_EQ(glyph_words(f, '!'), want);
    std::vector<int16_t> bar = {gx(0, -8, 8), gy(-12), gx(0, -8, 8), gy(-2), gx(0, -8, 8), gy(3), C, kGlyphEnd};
    EXPECT_EQ(glyph_words(f, 'I'), bar);
    // A code no rule makes is the shared empty glyph that does not advance.
    EXPECT_EQ(f.glyphs[0x80].advance, 0);
    EXPECT_EQ(glyph_words(f, 0x80), (std::vector<int16_t>{C, kGlyphEnd}));
}

TEST_F(FontBuilderTest, MarksSitWhereTheirRuleSays) {
    // E: a stem at x 0 from the cap line to the baseline; a: a stem from the
    // small letters' top (-5); O: a box from -4 to 4; x gives the small
    // letters' height.
    letters({{'E', "12345  3MWRFR["}, {'a', "12345  3MWRMR["}, {'O', "12345  6MWNFVFV[N[NF"},
             {'x', "12345  3MWRMR["}});
    ASSERT_EQ(build("mark acute over -1,0 2,-3\n"
                    "mark ring over 0,0 1,-1 0,-2 0,0\n"
                    "mark slash slash\n"
                    "0x90 compose E acute\n"
                    "0x86 compose a ring\n"
                    "0x9D compose O slash\n"),
              0)
        << errors();
    const Font f = read_font_file(dir / "out.fnt").at(0);
    auto marks = [&](int code) {
        auto s = glyph_strokes(f, code);
        s.erase(s.begin());  // the letter's own stroke
        return s;
    };
    // Over capitals and small letters: two units above the letter's top.
    EXPECT_EQ(marks(0x90), (std::vector<Stroke>{{{gx(-1, -5, 5), gy(-14)}, {gx(2, -5, 5), gy(-17)}}}));
    EXPECT_EQ(marks(0x86), (std::vector<Stroke>{{{gx(0, -5, 5), gy(-7)}, {gx(1, -5, 5), gy(-8)},
                                                  {gx(0, -5, 5), gy(-9)}, {gx(0, -5, 5), gy(-7)}}}));
    // The slash crosses the letter's box, 1.5 units beyond each corner.
    EXPECT_EQ(marks(0x9D), (std::vector<Stroke>{{{gx(-5.5, -5, 5), gy(10.5)}, {gx(5.5, -5, 5), gy(-13.5)}}}));
    EXPECT_EQ(f.glyphs[0x90].advance, f.glyphs['E'].advance);
}

// Glyph x of a point `units` Hershey units right of the left edge of a glyph
// whose advance is `advance` units.
int16_t ax(double units, double advance) { return static_cast<int16_t>(std::lround(units * kU - advance * kU / 2)); }

void expect_strokes_near(const std::vector<Stroke>& got, const std::vector<Stroke>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << what << " stroke " << i;
        for (size_t k = 0; k < got[i].size(); ++k) {
            EXPECT_NEAR(got[i][k].first, want[i][k].first, 1) << what << " stroke " << i << " point " << k;
            EXPECT_NEAR(got[i][k].second, want[i][k].second, 1) << what << " stroke " << i << " point " << k;
        }
    }
}

TEST_F(FontBuilderTest, LettersJoinedIntoOneGlyph) {
    // Sides M W (-5, 5) throughout. A: legs from the feet to the apex (0,
    // -12), a crossbar at y 2; E: a stem at x -4 and three arms; a, e, !: a
    // stem at x 0 over the small letters' height; f: a hooked stem that
    // descends to y 15 with a crossbar on the small letters' top (-5); s: a
    // z from x -2 to 2.
    letters({{'A', "12345  9MWM[RF RRFW[ ROTUT"}, {'E', "12345 10MWN[NFVF RNPTP RN[V["},
             {'a', "12345  3MWRMR["}, {'e', "12345  3MWRMR["}, {'!', "12345  3MWRMR["},
             {'f', "12345  9MWWFUFSGRJRa ROMVM"}, {'s', "12345  5MWPMTMP[T["}, {'x', "12345  3MWRMR["},
             {'o', "12345  8MWRMUMU[O[OMRMXT"}});
    ASSERT_EQ(build("mark slash slash\n"
                    "0x91 ligature a e\n"
                    "0x92 ligature-stem A E\n"
                    "0x13 pair ! !\n"
                    "0xE1 sharp-s f s\n"
                    "0x9B compose o slash\n"),
              0)
        << errors();
    const Font f = read_font_file(dir / "out.fnt").at(0);
    struct Row {
        int code;
        double advance;            // Hershey units
        std::vector<Stroke> want;  // in units from the glyph's left edge, then mapped
    };
    auto at = [](double advance, std::vector<std::vector<std::pair<double, double>>> strokes) {
        std::vector<Stroke> out;
        for (const auto& s : strokes) {
            Stroke t;
            for (auto [x, y] : s) t.emplace_back(ax(x, advance), gy(y));
            out.push_back(t);
        }
        return out;
    };
    const Row rows[] = {
        // ae: the e's ink begins half a unit before the a's ends.
        {0x91, 9.5, at(9.5, {{{5, -5}, {5, 9}}, {{4.5, -5}, {4.5, 9}}})},
        // AE: the E's stem stands on the A's apex; the A keeps its left leg and
        // the crossbar up to the stem, and loses its right leg.
        {0x92, 14,
         at(14, {{{0, 9}, {5, -12}},
                 {{2, 2}, {5, 2}},
                 {{5, 9}, {5, -12}, {13, -12}},
                 {{5, -2}, {11, -2}},
                 {{5, 9}, {13, 9}}})},
        // A pair: the second's ink three units after the first's.
        {0x13, 13, at(13, {{{5, -5}, {5, 9}}, {{8, -5}, {8, 9}}})},
        // Sharp s: the f without its crossbar, cut at the baseline, and the s
        // one unit after its stem.
        {0xE1, 13,
         at(13, {{{10, -12}, {8, -12}, {6, -11}, {5, -8}, {5, 9}}, {{6, -5}, {10, -5}, {6, 9}, {10, 9}}})},
        // o slash: the slash crosses the bowl (-3..3, -5..9), not the exit
        // stroke, 1.5 units beyond its corners.
        {0x9B, 10,
         at(10, {{{5, -5}, {8, -5}, {8, 9}, {2, 9}, {2, -5}, {5, -5}, {11, 2}}, {{0.5, 10.5}, {9.5, -6.5}}})},
    };
    for (const Row& r : rows) {
        std::string what = "code " + std::to_string(r.code);
        EXPECT_NEAR(f.glyphs[static_cast<size_t>(r.code)].advance, r.advance * kU, 1) << what;
        expect_strokes_near(glyph_strokes(f, r.code), r.want, what);
    }
}

TEST_F(FontBuilderTest, WeightsAndBorrowedCharacters) {
    letters({{'E', "12345  3MWRFR["}, {'!', "12345  3MWRFR["}});
    letters({{'!', "12345  3MWPFP["}}, "other");
    const std::string rules = "mark acute over -1,0 2,-3\n0x90 compose E acute\n0xC4 box 1 1 0 0\n";
    const Stroke acute = {{gx(-1, -5, 5), gy(-14)}, {gx(2, -5, 5), gy(-17)}};
    auto moved = [](Stroke s, double dx, double dy) {
        for (auto& [x, y] : s) x += static_cast<int>(std::lround(dx * kU)), y += static_cast<int>(std::lround(dy * kU));
        return s;
    };
    // WEIGHT 2: the mark a second time, 0.6 units to the right.
    ASSERT_EQ(build(rules, "font 1 test - full 2 Heavy\n"), 0) << errors();
    Font f = read_font_file(dir / "out.fnt").at(0);
    Stroke stem = glyph_strokes(f, 'E')[0];
    expect_strokes_near(glyph_strokes(f, 0x90), {stem, acute, moved(acute, 0.6, 0)}, "weight 2");
    // WEIGHT bold: every stroke a second time, 0.8 right and 0.4 up, but the
    // box drawing stays on the cell's centre line; borrowed characters come
    // from their own file.
    ASSERT_EQ(build(rules, "font 1 test - full bold Bold\nborrow 1 other !\n"), 0) << errors();
    f = read_font_file(dir / "out.fnt").at(0);
    expect_strokes_near(glyph_strokes(f, 0x90), {stem, acute, moved(stem, 0.8, -0.4), moved(acute, 0.8, -0.4)},
                        "bold");
    expect_strokes_near(glyph_strokes(f, 'E'), {stem, moved(stem, 0.8, -0.4)}, "bold E");
    EXPECT_EQ(glyph_strokes(f, 0xC4), (std::vector<Stroke>{{{-12000, 12000}, {12000, 12000}}}));
    Stroke other = {{gx(-2, -5, 5), gy(-12)}, {gx(-2, -5, 5), gy(9)}};
    expect_strokes_near(glyph_strokes(f, '!'), {other, moved(other, 0.8, -0.4)}, "borrowed");
}

TEST_F(FontBuilderTest, BadInputIsRefusedByName) {
    struct Case {
        const char* jhf;
        const char* rules;
        const char* message;
    };
    const Case cases[] = {
        {"12345  1MW\n", "", "test.jhf has no glyph for code 33"},
        {nullptr, "0x80 copy test 0x21 sideways\n", "rules.txt:1: unknown option 'sideways'"},
        {nullptr, "0x80 compose E grave\n", "rules.txt:1: unknown mark 'grave'"},
        {nullptr, "0x80 box 0 3 1 1\n", "rules.txt:1: an arm is 0, 1 or 2"},
        {"12345  9MWRF\n", "", "glyph record cut short"},
        {nullptr, "0x80 sharp-s f\n", "rules.txt:1: expected: sharp-s F S"},
    };
    for (const Case& c : cases) {
        if (c.jhf)
            write("test.jhf", c.jhf);
        else
            letters({});
        EXPECT_EQ(build(c.rules), 2) << c.message;
        EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
        EXPECT_FALSE(fs::exists(dir / "out.fnt")) << c.message;
    }
    // A borrow line must name a font listed before it.
    letters({});
    EXPECT_EQ(build("", "font 1 test - full 1 Test\nborrow 2 test !\n"), 2);
    EXPECT_NE(errors().find("fonts.txt:2: borrow names a font listed before it"), std::string::npos) << errors();
    // Missing Hershey files name the package that brings them.
    fs::remove(dir / "test.jhf");
    EXPECT_EQ(build(""), 2);
    EXPECT_NE(errors().find("hershey-fonts-data"), std::string::npos) << errors();
}

// ---- the installed files ----------------------------------------------------

fs::path dist(const char* name) { return fs::path(TB_DIST_DIR) / name; }

// Every glyph ends inside the stroke array, uses only known commands,
// closes its filled parts, and has its references inside the cell.
void expect_well_formed(const Font& f, int code, const std::string& what) {
    const GlyphEntry& g = f.glyphs[static_cast<size_t>(code)];
    ASSERT_GE(g.start, 0) << what;
    EXPECT_GE(g.x_ref, 0) << what;
    EXPECT_LE(g.x_ref, 24000) << what;
    EXPECT_GE(g.y_ref, 0) << what;
    EXPECT_LE(g.y_ref, 24000) << what;
    bool in_fill = false, ended = false;
    std::pair<int, int> first{}, last{};
    bool fill_started = false;
    for (size_t i = static_cast<size_t>(g.start); i + 1 < f.strokes.size(); i += 2) {
        int16_t a = f.strokes[i], b = f.strokes[i + 1];
        if (a != C) {
            last = {a, b};
            if (in_fill && !fill_started) {
                first = last;
                fill_started = true;
            }
            continue;
        }
        ASSERT_TRUE(b >= kPenUp && b <= kGlyphEnd) << what << " command " << b;
        if (b == kFillBegin) {
            ASSERT_FALSE(in_fill) << what;
            in_fill = true;
            fill_started = false;
        } else if (b == kFillEnd) {
            ASSERT_TRUE(in_fill) << what;
            EXPECT_EQ(first, last) << what << ": open fill";
            in_fill = false;
        } else if (b == kGlyphEnd) {
            ended = true;
            break;
        }
    }
    EXPECT_TRUE(ended) << what << ": no end";
    EXPECT_FALSE(in_fill) << what;
}

bool drawn(const Font& f, int code) { return glyph_words(f, code).size() > 2; }

// The vertical extent of a glyph's points.
std::pair<int, int> y_extent(const Font& f, int code) {
    int lo = 1 << 30, hi = -(1 << 30);
    for (const auto& s : glyph_strokes(f, code))
        for (auto [x, y] : s) lo = std::min(lo, y), hi = std::max(hi, y);
    return {lo, hi};
}

TEST(InstalledFonts, EveryFontIsCompleteWellFormedAndOfOneCapHeight) {
    for (const char* name : {"tb-plot.fnt", "tb-plot.nor"}) {
        FontSet fonts = read_font_file(dist(name));
        ASSERT_GE(fonts.size(), 10u) << name;
        auto [cap_top, base] = y_extent(fonts[0], 'H');
        EXPECT_EQ(base, 20000) << name;
        EXPECT_EQ(base - cap_top, 16000) << name;
        for (size_t n = 0; n < fonts.size(); ++n) {
            const Font& f = fonts[n];
            std::string font = std::string(name) + " font " + std::to_string(n + 1);
            for (int c = 0; c < 256; ++c) expect_well_formed(f, c, font + " code " + std::to_string(c));
            for (int c = 32; c <= 126; ++c) {
                EXPECT_GT(f.glyphs[static_cast<size_t>(c)].advance, 0) << font << " code " << c;
                EXPECT_EQ(drawn(f, c), c != ' ') << font << " code " << c;
            }
            // Fonts 1 to 6 hold every printable position of the upper half.
            if (n < 6) {
                for (int c = 0x80; c <= 0xFE; ++c) EXPECT_TRUE(drawn(f, c)) << font << " code " << c;
            }
            // E stands on the baseline without flourishes in every face.
            auto [top, bottom] = y_extent(f, 'E');
            EXPECT_NEAR(bottom - top, 16000, 320) << font << " cap height";
            EXPECT_NEAR(bottom, base, 320) << font << " baseline";
        }
        // The default face stays single-stroke and plain: its O is one line.
        EXPECT_EQ(glyph_strokes(fonts[0], 'O').size(), 1u) << name;
    }
}

TEST(InstalledFonts, NationalSetHoldsTheDanishNorwegianLetters) {
    FontSet plain = read_font_file(dist("tb-plot.fnt")), nordic = read_font_file(dist("tb-plot.nor"));
    ASSERT_EQ(plain.size(), nordic.size());
    // [ \ ] { | } carry AE, O slash, A ring, ae, o slash, a ring (their code
    // page 865 positions 0x92, 0x9D, 0x8F, 0x91, 0x9B, 0x86).
    const std::pair<int, int> same[] = {{'[', 0x92}, {'\\', 0x9D}, {']', 0x8F}, {'{', 0x91}, {'|', 0x9B}, {'}', 0x86}};
    for (size_t n = 0; n < 6; ++n) {
        for (auto [seven, eight] : same) {
            EXPECT_EQ(glyph_words(nordic[n], seven), glyph_words(nordic[n], eight)) << "font " << n + 1 << " " << seven;
            EXPECT_NE(glyph_words(plain[n], seven), glyph_words(nordic[n], seven)) << "font " << n + 1 << " " << seven;
        }
        // Everything else but the three code page 865 positions is unchanged;
        // the zero is the plain one.
        for (int c = 0; c < 256; ++c) {
            bool national = c == '[' || c == '\\' || c == ']' || c == '{' || c == '|' || c == '}' || c == 0x9B ||
                            c == 0x9D || c == 0xAF;
            EXPECT_EQ(glyph_words(plain[n], c) != glyph_words(nordic[n], c), national) << "font " << n + 1 << " " << c;
        }
    }
    // The other fonts carry the six letters at [ \ ] { | } too.
    for (size_t n = 6; n < nordic.size(); ++n)
        for (auto [seven, eight] : same) EXPECT_NE(glyph_words(plain[n], seven), glyph_words(nordic[n], seven)) << n + 1;
    EXPECT_EQ(glyph_strokes(nordic[0], '0').size(), 1u);  // no slash through the zero
}

TEST(InstalledSymbols, AllSymbolsAndACircleOfOneDegreeSteps) {
    SymbolFile s;
    std::FILE* f = std::fopen(dist("tb-plot.dat").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(read_symbols(f, s).has_value());
    std::fclose(f);
    // Every symbol is defined and ends; each outline inside a filled part is
    // closed, and the filled parts are ended.
    const std::vector<int16_t>& w = s.words;
    for (int n = 0; n < kMaxSymbols; ++n) {
        ASSERT_GT(w[static_cast<size_t>(n)], 0) << "symbol " << n + 1;
        bool in_area = false, ended = false;
        for (size_t i = static_cast<size_t>(w[static_cast<size_t>(n)]); i < w.size() && !ended;) {
            int16_t cmd = w[i];
            if (cmd == kSymEnd) {
                ended = true;
            } else if (cmd == kSymPolyline) {
                size_t count = static_cast<size_t>(w.at(i + 1));
                ASSERT_GE(count, 4u) << n + 1;
                ASSERT_LE(i + 2 + count, w.size()) << n + 1;
                if (in_area) {
                    EXPECT_EQ(w[i + 2], w[i + count]) << "symbol " << n + 1 << ": open fill";
                    EXPECT_EQ(w[i + 3], w[i + count + 1]) << "symbol " << n + 1 << ": open fill";
                }
                i += 2 + count;
            } else if (cmd == kSymArea) {
                EXPECT_NE(in_area, w.at(i + 1) == 1) << "symbol " << n + 1;
                in_area = w[i + 1] == 1;
                i += 2;
            } else {
                ASSERT_TRUE(cmd == kSymCircle || cmd == kSymOrigin || cmd == kSymMove) << n + 1 << " " << cmd;
                i += 4;
            }
        }
        EXPECT_TRUE(ended) << "symbol " << n + 1;
        EXPECT_FALSE(in_area) << "symbol " << n + 1;
    }

    // Closed, radius 10000, no step above 1 degree.
    const std::vector<int32_t>& t = s.circle;
    ASSERT_GE(t.size(), 2u * 361);
    EXPECT_EQ(t[0], t[t.size() - 2]);
    EXPECT_EQ(t[1], t[t.size() - 1]);
    for (size_t i = 0; i + 3 < t.size(); i += 2) {
        EXPECT_NEAR(std::hypot(t[i], t[i + 1]), 10000, 1) << i;
        EXPECT_LE(std::hypot(t[i + 2] - t[i], t[i + 3] - t[i + 1]), 10000 * std::numbers::pi / 180 + 1) << i;
    }
    // Every direction is found in the segment that spans it. Where the
    // search compares a coordinate that changes slowly with the angle (a few
    // degrees off the y axis), a unit of rounding moves a direction within
    // 0.1 degree of a table point into the neighbouring segment.
    const double slack = 0.1 * std::numbers::pi / 180;
    for (int q = 0; q < 4 * 360; ++q) {
        double a = q * std::numbers::pi / 720 + 1e-3;
        Point d = scale_direction(std::lround(1e6 * std::cos(a)), std::lround(-1e6 * std::sin(a)));
        std::optional<int> seg = find_segment(t, d.x, d.y);
        ASSERT_TRUE(seg.has_value()) << q;
        auto angle = [&](size_t i) {
            double v = std::atan2(-static_cast<double>(t[i + 1]), t[i]);
            return v < 0 ? v + 2 * std::numbers::pi : v;
        };
        double a0 = angle(static_cast<size_t>(*seg)), a1 = angle(static_cast<size_t>(*seg) + 2);
        if (a1 < a0) a1 += 2 * std::numbers::pi;
        double ad = std::atan2(-static_cast<double>(d.y), d.x);
        if (ad < a0 - slack) ad += 2 * std::numbers::pi;
        EXPECT_GE(ad, a0 - slack) << q;
        EXPECT_LE(ad, a1 + slack) << q;
    }
}

}  // namespace
}  // namespace tb::render
