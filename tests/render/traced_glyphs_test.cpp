// The lettering and symbols as tb-plot draws them: each glyph or symbol is
// plotted on the HP-GL driver and read back from the driver trace, in cell
// (or symbol) units, and checked for what a reader sees.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.hpp"
#include "support/scratch_dir.hpp"

namespace tb::render {
namespace {

using tb::test::read_file;
using tb::test::ScratchDir;
using tb::test::write_file;

const std::string kDist = TB_DIST_DIR;
constexpr double kU = 16000.0 / 21;  // cell units per Hershey unit
constexpr double kBaseline = 20000;
constexpr double kCapTop = 4000;
// The plot: characters and symbols 960 plot units (96 mm) high on a sheet of
// 4000 x 2750 plot units; the driver draws 4 device units a plot unit with y
// up, so that one device unit is 6.25 cell units.
constexpr double kSize = 960;
constexpr double kSheetHeight = 2750;
constexpr double kDevice = 24000 / kSize / 4;  // cell units per device unit
constexpr int kPenX = 100, kPenY = 1000;       // where each text or symbol is drawn

struct Pt {
    double x, y;
};
using Line = std::vector<Pt>;

struct Box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    void add(Pt p) { x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y); }
    double cx() const { return (x0 + x1) / 2; }
    double cy() const { return (y0 + y1) / 2; }
};

Box box_of(const std::vector<Line>& lines) {
    Box b;
    for (const Line& l : lines)
        for (Pt p : l) b.add(p);
    return b;
}

// The driver calls of one record list, drawn in a scratch directory with the
// font file `fonts` installed, as lines in units of 24000 to the character or
// symbol height measured from the pen position (y down); segments that go on
// where the last one ended make one line.
std::vector<Line> traced(const std::string& fonts, const std::string& records) {
    ScratchDir dir;
    write_file("tb-plot.cfg", "1\n2 5 0\n");
    write_file("tb-hpgl.cfg", "PENS 8\nP1-P2 0 0 16000 11000\nEND\n");
    for (const char* f : {"tb-plot.dat", "tb-plot.lib"}) write_file(f, read_file(kDist + "/" + f));
    write_file("tb-plot.fnt", read_file(kDist + "/" + fonts));
    write_file("job.txt", "1000 23 1 0 0 0 1 100 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n17 1 1\n21 2 4000 2700\n" + records +
                              "29 1 1\n");
    std::vector<Line> lines;
    int rc = std::system((kDist + "/dadtool asm job.txt job.dad && TB_TRACE=trace.txt " + kDist +
                          "/tb-plot job </dev/null >out.txt 2>&1")
                             .c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << read_file("out.txt");
    std::istringstream in(read_file("trace.txt"));
    std::string call;
    Pt last{1e9, 1e9};
    for (double x, y; in >> call;) {
        if (call != "move_to" && call != "draw_to") {
            std::getline(in, call);
            continue;
        }
        in >> x >> y;
        Pt p{(x / 4 - kPenX) * 4 * kDevice, (kSheetHeight - y / 4 - kPenY) * 4 * kDevice};
        bool joins = std::hypot(p.x - last.x, p.y - last.y) < 1e-6;
        if (call == "move_to" && !joins) lines.push_back({p});
        if (call == "draw_to" && !joins) lines.back().push_back(p);
        last = p;
    }
    return lines;
}

// Text bytes as a DAD string with \xHH escapes.
std::string text_record(const std::string& text, int x = kPenX) {
    std::string s;
    char hex[8];
    for (unsigned char c : text) {
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        s += hex;
    }
    return "2 3 " + std::to_string(x) + " " + std::to_string(kPenY) + " " + std::to_string(text.size() + 1) + " \"" + s +
           "\\x00\"\n";
}

// One character of font `font` at fixed pitch, its cell 960 x 960.
std::vector<Line> glyph(const std::string& fonts, int font, int code) {
    return traced(fonts, "18 1 " + std::to_string(font) + "\n12 6 960 960 0 0 0 0\n" +
                             text_record(std::string(1, static_cast<char>(code))));
}

// Where the traced ink of a glyph of several strokes runs upright for more
// than `units` Hershey units.
bool has_upright_run(const std::vector<Line>& lines, double units) {
    for (const Line& l : lines)
        for (size_t i = 1; i < l.size(); ++i)
            if (std::fabs(l[i].x - l[i - 1].x) < 0.5 * kU && std::fabs(l[i].y - l[i - 1].y) > units * kU) return true;
    return false;
}

double point_to_segment(Pt p, Pt a, Pt b) {
    double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0;
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

bool crossing(Pt a, Pt b, Pt c, Pt d) {
    auto side = [](Pt p, Pt q, Pt r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// Whether the segments of the lines form one figure, segments nearer than
// `gap` counting as joined.
bool connected(const std::vector<Line>& lines, double gap) {
    std::vector<std::pair<Pt, Pt>> seg;
    for (const Line& l : lines)
        for (size_t i = 0; i < l.size(); ++i) seg.emplace_back(l[i], l[i + 1 < l.size() ? i + 1 : i]);
    std::vector<size_t> group(seg.size());
    for (size_t i = 0; i < seg.size(); ++i) group[i] = i;
    auto root = [&](size_t i) {
        while (group[i] != i) i = group[i];
        return i;
    };
    for (size_t i = 0; i < seg.size(); ++i)
        for (size_t j = i + 1; j < seg.size(); ++j) {
            auto [a, b] = seg[i];
            auto [c, d] = seg[j];
            double near = std::min({point_to_segment(a, c, d), point_to_segment(b, c, d), point_to_segment(c, a, b),
                                    point_to_segment(d, a, b)});
            if (near <= gap || crossing(a, b, c, d)) group[root(i)] = root(j);
        }
    for (size_t i = 0; i < seg.size(); ++i)
        if (root(i) != root(0)) return false;
    return true;
}

TEST(TracedGlyphs, AeIsOneFigureInsideItsCell) {
    struct Case {
        const char* file;
        int font;
        int code;
    };
    const Case cases[] = {{"tb-plot.fnt", 6, 0x92}, {"tb-plot.fnt", 13, 0x92}, {"tb-plot.nor", 6, '['},
                          {"tb-plot.nor", 7, '['},  {"tb-plot.nor", 8, '['},   {"tb-plot.nor", 13, '['},
                          {"tb-plot.nor", 14, '['}};
    for (const Case& c : cases) {
        std::string what = std::string(c.file) + " font " + std::to_string(c.font);
        std::vector<Line> ae = glyph(c.file, c.font, c.code);
        ASSERT_FALSE(ae.empty()) << what;
        Box b = box_of(ae);
        EXPECT_GE(b.x0, -kDevice) << what;
        EXPECT_LE(b.x1, 24000 + kDevice) << what;
        // The A reaches the E: the letter is one figure, no part of it
        // farther than a unit from the rest.
        EXPECT_TRUE(connected(ae, kU)) << what;
    }
}

TEST(TracedGlyphs, SharpSHasNoDescender) {
    for (int font : {1, 2, 3, 4, 5, 6, 11, 12, 13}) {
        Box ss = box_of(glyph("tb-plot.fnt", font, 0xE1)), l = box_of(glyph("tb-plot.fnt", font, 'l'));
        EXPECT_LE(ss.y1, kBaseline + kDevice) << "font " << font;
        EXPECT_NEAR(ss.y0, l.y0, kU) << "font " << font;
    }
}

TEST(TracedGlyphs, ScriptOSlashIsCentredOnTheBowl) {
    for (int font : {7, 8, 14}) {
        std::vector<Line> o = glyph("tb-plot.nor", font, 'o'), slashed = glyph("tb-plot.nor", font, 0x9B);
        // The bowl: the o's first line until it comes back to its start.
        Box bowl;
        for (size_t i = 0; i < o[0].size(); ++i) {
            bowl.add(o[0][i]);
            if (i > 2 && std::hypot(o[0][i].x - o[0][0].x, o[0][i].y - o[0][0].y) < 0.5 * kU) break;
        }
        // The slash: the first line that the o does not draw.
        auto in_o = [&](const Line& l) {
            for (const Line& k : o)
                if (k.size() == l.size() && std::hypot(k[0].x - l[0].x, k[0].y - l[0].y) < 1e-6) return true;
            return false;
        };
        auto slash = std::find_if(slashed.begin(), slashed.end(), [&](const Line& l) { return !in_o(l); });
        ASSERT_NE(slash, slashed.end()) << font;
        const Line& s = *slash;
        ASSERT_EQ(s.size(), 2u) << font;
        EXPECT_NEAR((s[0].x + s[1].x) / 2, bowl.cx(), 0.5 * kU) << "font " << font;
        EXPECT_NEAR((s[0].y + s[1].y) / 2, bowl.cy(), 0.5 * kU) << "font " << font;
    }
}

TEST(TracedGlyphs, AsciiDrawsAscii) {
    // A caret and no arrow.
    for (int font : {3, 7, 11, 12, 14})
        EXPECT_FALSE(has_upright_run(glyph("tb-plot.fnt", font, '^'), 4)) << "font " << font;
    // Braces and no angle brackets: curves of many points.
    for (int code : {'{', '}'})
        for (const Line& l : glyph("tb-plot.fnt", 2, code)) EXPECT_GT(l.size(), 3u) << static_cast<char>(code);
    // Greek font: J and V are capitals (no dot, no degree), j and v letters
    // (no times and division signs, which stand above the baseline).
    for (int code : {'J', 'V'}) EXPECT_NEAR(box_of(glyph("tb-plot.fnt", 10, code)).y0, kCapTop, kU) << char(code);
    EXPECT_GT(box_of(glyph("tb-plot.fnt", 10, 'j')).y1, kBaseline + 3 * kU);  // j descends
    EXPECT_NEAR(box_of(glyph("tb-plot.fnt", 10, 'v')).y1, kBaseline, kU);    // v stands on the baseline
    // Gothic German: a round s, no long s rising above the small letters.
    Box s = box_of(glyph("tb-plot.fnt", 15, 's')), x = box_of(glyph("tb-plot.fnt", 15, 'x'));
    EXPECT_GE(s.y0, x.y0 - 2 * kU);
    // A tab draws nothing and moves the pen as a space does.
    const std::string prop = "18 1 1\n12 6 960 960 0 0 0 1\n";
    std::vector<Line> tab = traced("tb-plot.fnt", prop + text_record("I\tI")),
                      space = traced("tb-plot.fnt", prop + text_record("I I"));
    ASSERT_EQ(tab.size(), 2u);
    ASSERT_EQ(space.size(), 2u);
    EXPECT_NEAR(tab[1][0].x, space[1][0].x, 1e-6);
}

TEST(TracedSymbols, EverySymbolIsCentredOnItsPoint) {
    // Symbols 960 x 960 plot units drawn at the pen position: 24000 symbol
    // units to the height, as glyph cells are.
    for (int n = 1; n <= 64; ++n) {
        std::vector<Line> lines =
            traced("tb-plot.fnt", "13 4 960 960 0 0\n4 3 " + std::to_string(kPenX + 1000) + " " + std::to_string(kPenY) +
                                      " " + std::to_string(n) + "\n");
        ASSERT_FALSE(lines.empty()) << "symbol " << n;
        Box b = box_of(lines);
        EXPECT_NEAR(b.cx(), 1000 * 25, 2 * kDevice) << "symbol " << n;
        EXPECT_NEAR(b.cy(), 0, 2 * kDevice) << "symbol " << n;
    }
}

}  // namespace
}  // namespace tb::render
