// The installed fonts letter by letter: the accented letters of code page 437
// are their base letter and the right mark in its place, printable ASCII is
// ASCII in every face, and the ligatures and the sharp s keep to their cell.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "font_test_support.hpp"

namespace tb::render {
namespace {

using testing::glyph_strokes;
using testing::glyph_words;
using testing::read_font_file;
using testing::Stroke;

constexpr double kU = 16000.0 / 21;  // cell units per Hershey unit
constexpr int kBaseline = 20000;     // glyph y of the baseline
constexpr int kCapTop = 4000;        // glyph y of the capitals' top

FontSet installed(const char* name) { return read_font_file(std::filesystem::path(TB_DIST_DIR) / name); }

struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
    void add(const Stroke& s) {
        for (auto [x, y] : s) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    bool empty() const { return x0 > x1; }
    double cx() const { return (x0 + x1) / 2.0; }
    double cy() const { return (y0 + y1) / 2.0; }
};

Ink ink_of(const std::vector<Stroke>& strokes) {
    Ink b;
    for (const Stroke& s : strokes) b.add(s);
    return b;
}

// The fonts that hold the upper half of code page 437.
bool full(const Font& f) { return glyph_words(f, 0x80).size() > 2; }

// `from` less every stroke of `less` (each taken away once, its points
// matched within `slack`); what `less` holds that `from` lacks goes to
// `missing`.
std::vector<Stroke> minus(std::vector<Stroke> from, const std::vector<Stroke>& less, std::vector<Stroke>& missing,
                          int slack = 0) {
    auto same = [&](const Stroke& a, const Stroke& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i].first - b[i].first) > slack || std::abs(a[i].second - b[i].second) > slack) return false;
        return true;
    };
    for (const Stroke& s : less) {
        auto it = std::find_if(from.begin(), from.end(), [&](const Stroke& t) { return same(s, t); });
        if (it == from.end())
            missing.push_back(s);
        else
            from.erase(it);
    }
    return from;
}

enum class Mark { kAcute, kGrave, kCircumflex, kDiaeresis, kRing, kTilde, kCedilla };

struct Accented {
    int code;
    char base;
    Mark mark;
};

// The accented letters of code page 437 and what each is.
const Accented kCodePage437[] = {
    {0x80, 'C', Mark::kCedilla},    {0x81, 'u', Mark::kDiaeresis},  {0x82, 'e', Mark::kAcute},
    {0x83, 'a', Mark::kCircumflex}, {0x84, 'a', Mark::kDiaeresis},  {0x85, 'a', Mark::kGrave},
    {0x86, 'a', Mark::kRing},       {0x87, 'c', Mark::kCedilla},    {0x88, 'e', Mark::kCircumflex},
    {0x89, 'e', Mark::kDiaeresis},  {0x8A, 'e', Mark::kGrave},      {0x8B, 'i', Mark::kDiaeresis},
    {0x8C, 'i', Mark::kCircumflex}, {0x8D, 'i', Mark::kGrave},      {0x8E, 'A', Mark::kDiaeresis},
    {0x8F, 'A', Mark::kRing},       {0x90, 'E', Mark::kAcute},      {0x93, 'o', Mark::kCircumflex},
    {0x94, 'o', Mark::kDiaeresis},  {0x95, 'o', Mark::kGrave},      {0x96, 'u', Mark::kCircumflex},
    {0x97, 'u', Mark::kGrave},      {0x98, 'y', Mark::kDiaeresis},  {0x99, 'O', Mark::kDiaeresis},
    {0x9A, 'U', Mark::kDiaeresis},  {0xA0, 'a', Mark::kAcute},      {0xA1, 'i', Mark::kAcute},
    {0xA2, 'o', Mark::kAcute},      {0xA3, 'u', Mark::kAcute},      {0xA4, 'n', Mark::kTilde},
    {0xA5, 'N', Mark::kTilde},
};

// Whether the strokes of a mark have the mark's shape; `dot` is the font's
// full stop, of which a diaeresis is two.
bool shaped_as(Mark m, const std::vector<Stroke>& mark, const std::vector<Stroke>& dot) {
    auto every = [&](auto pred) { return !mark.empty() && std::all_of(mark.begin(), mark.end(), pred); };
    switch (m) {
    case Mark::kAcute:  // straight, rising to the right (y grows down)
        return every([](const Stroke& s) {
            return s.size() == 2 && s[1].first > s[0].first && s[1].second < s[0].second;
        });
    case Mark::kGrave:  // straight, rising to the left
        return every([](const Stroke& s) {
            return s.size() == 2 && s[1].first < s[0].first && s[1].second < s[0].second;
        });
    case Mark::kCircumflex:  // two legs up to a peak between them
        return every([](const Stroke& s) {
            return s.size() == 3 && s[0].first < s[1].first && s[1].first < s[2].first && s[1].second < s[0].second &&
                   s[1].second < s[2].second;
        });
    case Mark::kDiaeresis: {  // two full stops side by side
        if (mark.size() != 2 * dot.size()) return false;
        Ink all = ink_of(mark), d = ink_of(dot);
        std::vector<Stroke> left, right;
        for (const Stroke& s : mark) (ink_of({s}).cx() < all.cx() ? left : right).push_back(s);
        Ink l = ink_of(left), r = ink_of(right);
        return left.size() == right.size() && std::abs(l.cy() - r.cy()) < 1 && std::abs((l.x1 - l.x0) - (d.x1 - d.x0)) <= 2 &&
               l.x1 < r.x0;
    }
    case Mark::kRing:  // closed and round
        return every([](const Stroke& s) {
            Ink b = ink_of({s});
            double w = b.x1 - b.x0, h = b.y1 - b.y0;
            return s.size() > 4 && s.front() == s.back() && w > 0.7 * h && w < 1.4 * h;
        });
    case Mark::kTilde:  // a wave from left to right
        return every([](const Stroke& s) {
            bool up = false, down = false;
            for (size_t i = 1; i < s.size(); ++i) {
                if (s[i].first <= s[i - 1].first) return false;
                up |= s[i].second < s[i - 1].second;
                down |= s[i].second > s[i - 1].second;
            }
            return up && down;
        });
    case Mark::kCedilla:  // a hook hanging from the letter's foot
        return every([](const Stroke& s) { return s.size() >= 4 && s.back().second > s.front().second; });
    }
    return false;
}

TEST(Lettering, AccentedLettersAreTheirBaseAndTheirMark) {
    for (const char* file : {"tb-plot.fnt", "tb-plot.nor"}) {
        FontSet fonts = installed(file);
        for (size_t n = 0; n < fonts.size(); ++n) {
            const Font& f = fonts[n];
            if (!full(f)) continue;
            std::vector<Stroke> dot = glyph_strokes(f, '.');
            int x_top = ink_of(glyph_strokes(f, 'x')).y0;
            for (const Accented& a : kCodePage437) {
                std::string what = std::string(file) + " font " + std::to_string(n + 1) + " code " + std::to_string(a.code);
                std::vector<Stroke> base = glyph_strokes(f, a.base), missing;
                std::vector<Stroke> mark = minus(glyph_strokes(f, a.code), base, missing);
                // The whole letter is there; an i gives up only its dot.
                for (const Stroke& s : missing) EXPECT_TRUE(a.base == 'i' && ink_of({s}).y1 < x_top) << what;
                std::vector<Stroke> none;
                std::vector<Stroke> kept = minus(base, missing, none);
                Ink letter = ink_of(kept), m = ink_of(mark);
                ASSERT_FALSE(m.empty()) << what;
                EXPECT_TRUE(shaped_as(a.mark, mark, dot)) << what;
                // Over the letter, or under it for the cedilla, and across its
                // middle (a bold face's second strokes lie 0.4 units higher).
                if (a.mark == Mark::kCedilla)
                    EXPECT_GE(m.y0, letter.y1 - 0.5 * kU) << what;
                else
                    EXPECT_LT(m.y1, letter.y0) << what;
                EXPECT_GE(m.cx(), letter.x0 - 1 * kU) << what;
                EXPECT_LE(m.cx(), letter.x1 + 1 * kU) << what;
                EXPECT_EQ(f.glyphs[static_cast<size_t>(a.code)].advance, f.glyphs[static_cast<size_t>(a.base)].advance)
                    << what;
            }
        }
    }
}

TEST(Lettering, PrintableAsciiIsAsciiInEveryFace) {
    FontSet fonts = installed("tb-plot.fnt");
    ASSERT_EQ(fonts.size(), 16u);
    for (size_t n = 0; n < fonts.size(); ++n) {
        const Font& f = fonts[n];
        std::string font = "font " + std::to_string(n + 1);
        Ink x = ink_of(glyph_strokes(f, 'x'));
        // A caret, not an arrow: no upright shaft longer than 4 units.
        for (const Stroke& s : glyph_strokes(f, '^'))
            for (size_t i = 1; i < s.size(); ++i)
                EXPECT_FALSE(std::abs(s[i].first - s[i - 1].first) < 0.5 * kU &&
                             std::abs(s[i].second - s[i - 1].second) > 4 * kU)
                    << font;
        // J and V reach up to the capitals' top (a dot or a degree sign does not).
        for (char c : {'J', 'V'}) EXPECT_NEAR(ink_of(glyph_strokes(f, c)).y0, kCapTop, 2 * kU) << font << " " << c;
        // Braces curl: no stroke of them is a polyline of three points or
        // fewer, as the angle brackets are.
        for (char c : {'{', '}'})
            for (const Stroke& s : glyph_strokes(f, c)) EXPECT_GT(s.size(), 3u) << font << " " << c;
        // The small letters without ascender or descender stand within the
        // small letters' height (a long s rises above it); in the Greek face
        // they are Greek letters.
        if (n != 9) {
            for (char c : std::string("acemnorsuvw")) {
                Ink b = ink_of(glyph_strokes(f, c));
                EXPECT_GE(b.y0, x.y0 - 2.5 * kU) << font << " " << c;
                EXPECT_LE(b.y1, kBaseline + 2 * kU) << font << " " << c;
            }
        }
        // A tab is blank and as wide as a space.
        EXPECT_EQ(glyph_strokes(f, '\t').size(), 0u) << font;
        EXPECT_EQ(f.glyphs['\t'].advance, f.glyphs[' '].advance) << font;
    }
}

TEST(Lettering, EveryFontIsAFaceOfItsOwn) {
    // Faces may share digits and signs (the Greek face has the simplex
    // ones), and Greek capitals are Latin ones, but not their small letters.
    FontSet fonts = installed("tb-plot.fnt");
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    for (size_t a = 0; a < fonts.size(); ++a)
        for (size_t b = a + 1; b < fonts.size(); ++b) {
            int same = 0;
            for (char c : letters) same += glyph_strokes(fonts[a], c) == glyph_strokes(fonts[b], c);
            EXPECT_LE(same, 4) << "fonts " << a + 1 << " and " << b + 1 << " share " << same << " letters";
        }
}

TEST(Lettering, SharpSStandsAsHighAsTheAscendersWithoutDescender) {
    FontSet fonts = installed("tb-plot.fnt");
    for (size_t n = 0; n < fonts.size(); ++n) {
        if (!full(fonts[n])) continue;
        Ink ss = ink_of(glyph_strokes(fonts[n], 0xE1)), l = ink_of(glyph_strokes(fonts[n], 'l'));
        EXPECT_LE(ss.y1, kBaseline) << "font " << n + 1;
        EXPECT_NEAR(ss.y0, l.y0, 1 * kU) << "font " << n + 1;
    }
}

// AE: the A's right stroke gives way to the E's stem. The E is there whole,
// moved; what is left of the A lies left of the E's stem, reaches from the
// baseline to the capitals' top, and the whole stays inside its cell.
void expect_stem_ligature(const Font& f, int code, const std::string& what) {
    std::vector<Stroke> ae = glyph_strokes(f, code), e = glyph_strokes(f, 'E');
    ASSERT_FALSE(ae.empty()) << what;
    Ink all = ink_of(ae);
    EXPECT_GE(all.x0, -12000) << what;
    EXPECT_LE(all.x1, 12000) << what;
    // Find the E's first stroke among the AE's: the move that maps it there.
    for (const Stroke& s : ae) {
        if (s.size() != e[0].size()) continue;
        int dx = s[0].first - e[0][0].first, dy = s[0].second - e[0][0].second;
        std::vector<Stroke> moved = e, missing;
        for (Stroke& m : moved)
            for (auto& [x, y] : m) x += dx, y += dy;
        std::vector<Stroke> a = minus(ae, moved, missing, 2);
        if (!missing.empty()) continue;
        // The E's stem at height y: its leftmost ink there.
        auto stem = [&](int y) {
            double x = 1e9;
            for (const Stroke& m : moved)
                for (size_t i = 1; i < m.size(); ++i) {
                    auto [x0, y0] = m[i - 1];
                    auto [x1, y1] = m[i];
                    if ((y0 - y) * (y1 - y) <= 0 && y0 != y1) x = std::min(x, x0 + (y - y0) * double(x1 - x0) / (y1 - y0));
                }
            return x;
        };
        // Nothing of the A to the right of the stem over the E's middle: a
        // right leg would lie units beyond it. (A bold face's second strokes
        // lie 0.8 units to the right, and the back of a script E is only
        // roughly straight.)
        for (const Stroke& m : a)
            for (auto [x, y] : m)
                if (y > kCapTop + 3 * kU && y < kBaseline - 3 * kU)
                    EXPECT_LE(x, stem(y) + 2 * kU) << what << ": the A reaches past the stem at y " << y;
        Ink left = ink_of(a);
        EXPECT_NEAR(dy, 0, 1) << what;
        EXPECT_LE(left.y0, kCapTop + 1 * kU) << what << ": the A stops short of the top";
        EXPECT_GE(left.y1, kBaseline - 1 * kU) << what;
        return;
    }
    ADD_FAILURE() << what << ": the E is not there whole";
}

TEST(Lettering, AeHasTheEsStemForTheAsRightStroke) {
    FontSet plain = installed("tb-plot.fnt"), nordic = installed("tb-plot.nor");
    for (size_t n = 0; n < plain.size(); ++n) {
        std::string font = "font " + std::to_string(n + 1);
        if (full(plain[n])) expect_stem_ligature(plain[n], 0x92, "tb-plot.fnt " + font);
        // The gothic faces' A has no apex: their two letters are joined.
        if (n != 8 && n != 14 && n != 15) expect_stem_ligature(nordic[n], '[', "tb-plot.nor " + font);
    }
}

TEST(Lettering, SlashOfOSlashCrossesTheBowl) {
    FontSet nordic = installed("tb-plot.nor");
    for (size_t n = 0; n < nordic.size(); ++n) {
        const Font& f = nordic[n];
        std::string font = "font " + std::to_string(n + 1);
        std::vector<Stroke> o = glyph_strokes(f, 'o'), missing;
        // The bowl: the o's first stroke up to its first return to its start
        // (a script o then goes on into its exit stroke); an o of several
        // strokes that do not close (gothic) is all bowl.
        Stroke loop;
        bool closed = false;
        for (size_t i = 0; i < o[0].size() && !closed; ++i) {
            loop.push_back(o[0][i]);
            closed = i > 2 && std::hypot(o[0][i].first - o[0][0].first, o[0][i].second - o[0][0].second) < 0.5 * kU;
        }
        Ink bowl = closed ? ink_of({loop}) : ink_of(o);
        std::vector<Stroke> slash = minus(glyph_strokes(f, '|'), o, missing);
        ASSERT_FALSE(slash.empty()) << font;
        EXPECT_TRUE(missing.empty()) << font;
        const Stroke& s = slash[0];
        ASSERT_EQ(s.size(), 2u) << font;
        EXPECT_NEAR((s[0].first + s[1].first) / 2.0, bowl.cx(), 0.5 * kU) << font;
        EXPECT_NEAR((s[0].second + s[1].second) / 2.0, bowl.cy(), 0.5 * kU) << font;
    }
}

}  // namespace
}  // namespace tb::render
