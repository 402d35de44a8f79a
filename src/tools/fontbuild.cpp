// fontbuild: builds a stroke font file from the Hershey font files.
//   fontbuild HERSHEY_DIR FONTS.txt OUT.fnt [RULES.txt ...]
// FONTS.txt lists the fonts in their order in the file, one a line:
//   font N LETTERS GREEK SET WEIGHT FACE...
// LETTERS and GREEK name .jhf files in HERSHEY_DIR (GREEK "-" for none);
// the letters give codes 32..126. SET "full" applies every RULES file to the
// font, "ascii" only the rules marked "all"; WEIGHT 2 draws added marks
// twice, a little apart, to match a heavy face, and WEIGHT bold makes a bold
// of the face by drawing every stroke twice. A line
//   borrow N FILE CHARS...
// takes those printable ASCII characters of font N from another .jhf file,
// where the font's own file holds some other sign at their codes. The RULES
// files make the other codes, a later rule replacing an earlier one; their
// form is described at the head of data/fonts/cp437.txt.
// Exit status 0 on success, 2 on bad input or usage.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "render/font_file.hpp"
#include "tools/box_glyphs.hpp"
#include "tools/build_error.hpp"
#include "tools/glyph_shapes.hpp"
#include "tools/hershey_file.hpp"

namespace tb::fontbuild {
namespace {

using render::Font;
using render::FontSet;
using render::kStrokeCommand;

constexpr double kMarkGap = 2;       // Hershey units between a letter and its mark
constexpr double kWeightOffset = 0.6;  // Hershey units between the two strokes of a heavy mark
constexpr double kPairGap = 3;       // Hershey units between the inks of a pair
constexpr double kSharpSGap = 1;     // Hershey units between the long s's stem and the s
// Where the second stroke of a bold face lies: to the right and a little up,
// so that upright, level and slanting strokes all gain width.
constexpr P kBoldOffset{0.8, -0.4};  // Hershey units

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw BuildError{where + ": " + what}; }

using Words = std::vector<std::string>;

Words split(const std::string& line) {
    std::istringstream in(line);
    Words w;
    for (std::string t; in >> t;) w.push_back(t);
    return w;
}

// A character: itself when a single byte, else 'c', 0xHH or decimal.
int code_of(const std::string& t, const std::string& where) {
    if (t.size() == 1) return static_cast<unsigned char>(t[0]);
    if (t.size() == 3 && t[0] == '\'' && t[2] == '\'') return static_cast<unsigned char>(t[1]);
    try {
        size_t used = 0;
        int v = std::stoi(t, &used, 0);
        if (used == t.size() && v >= 0 && v <= 255) return v;
    } catch (const std::exception&) {
    }
    fail(where, "bad character '" + t + "'");
}

double number(const std::string& t, const std::string& where) {
    try {
        size_t used = 0;
        double v = std::stod(t, &used);
        if (used == t.size() && std::isfinite(v) && std::fabs(v) < 1e6) return v;
    } catch (const std::exception&) {
    }
    fail(where, "bad number '" + t + "'");
}

P point(const std::string& t, const std::string& where) {
    size_t comma = t.find(',');
    if (comma == std::string::npos) fail(where, "expected x,y but found '" + t + "'");
    return {number(t.substr(0, comma), where), number(t.substr(comma + 1), where)};
}

// Strokes in Hershey units: points x,y; "/" starts a new stroke, "fill"
// makes the next stroke a filled part, ".x,y" is a dot of the font's own
// full stop centred there.
struct Drawing {
    std::vector<Path> paths;
    std::vector<P> dots;
};

Drawing drawing(const Words& w, size_t first, const std::string& where) {
    Drawing d;
    Path cur;
    auto flush = [&] {
        if (cur.pts.size() == 1) fail(where, "a stroke needs at least two points");
        if (!cur.pts.empty()) d.paths.push_back(cur);
        cur = {};
    };
    for (size_t i = first; i < w.size(); ++i) {
        if (w[i] == "/") {
            flush();
        } else if (w[i] == "fill") {
            flush();
            cur.fill = true;
        } else if (w[i][0] == '.') {
            d.dots.push_back(point(w[i].substr(1), where));
        } else {
            cur.pts.push_back(point(w[i], where));
        }
    }
    flush();
    return d;
}

enum class Place { kOver, kUnder, kBase, kSlash };

struct Mark {
    Place place = Place::kOver;
    Drawing shape;
};

struct Rule {
    int code = 0;
    bool all = false;  // applies to "ascii" fonts too
    Words words;       // the rule and its arguments
    std::string where;
};

struct RuleSet {
    std::map<std::string, Mark> marks;
    std::vector<Rule> rules;
};

void read_rules(const std::string& path, RuleSet& set) {
    std::ifstream in(path);
    if (!in) throw BuildError{path + ": cannot open"};
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::string where = path + ":" + std::to_string(n);
        // '#' starts a comment, except as the quoted character '#'.
        for (size_t i = 0; i < line.size(); ++i) {
            bool quoted = i > 0 && line[i - 1] == '\'' && i + 1 < line.size() && line[i + 1] == '\'';
            if (line[i] == '#' && !quoted) {
                line.resize(i);
                break;
            }
        }
        Words w = split(line);
        if (w.empty()) continue;
        if (w[0] == "mark") {
            if (w.size() < 3) fail(where, "expected: mark NAME PLACE STROKES");
            static const std::map<std::string, Place> places = {
                {"over", Place::kOver}, {"under", Place::kUnder}, {"base", Place::kBase}, {"slash", Place::kSlash}};
            auto p = places.find(w[2]);
            if (p == places.end()) fail(where, "unknown mark place '" + w[2] + "'");
            set.marks[w[1]] = {p->second, drawing(w, 3, where)};
            continue;
        }
        Rule r;
        r.where = where;
        size_t first = 0;
        if (w[0] == "all") {
            r.all = true;
            first = 1;
        }
        if (w.size() < first + 2) fail(where, "expected: CODE RULE ...");
        r.code = code_of(w[first], where);
        r.words.assign(w.begin() + static_cast<long>(first) + 1, w.end());
        set.rules.push_back(std::move(r));
    }
}

struct FontEntry {
    int number = 0;
    std::string letters, greek, face;
    bool full = false;
    int weight = 1;     // how often an added mark is drawn
    bool bold = false;  // every stroke drawn twice
    std::map<int, std::string> borrowed;  // printable ASCII taken from another file
};

std::vector<FontEntry> read_font_list(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw BuildError{path + ": cannot open"};
    std::vector<FontEntry> fonts;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::string where = path + ":" + std::to_string(n);
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        Words w = split(line);
        if (w.empty()) continue;
        if (w[0] == "borrow") {
            if (w.size() < 4) fail(where, "expected: borrow N FILE CHARS...");
            int n = static_cast<int>(number(w[1], where));
            if (n < 1 || n > static_cast<int>(fonts.size())) fail(where, "borrow names a font listed before it");
            for (size_t i = 3; i < w.size(); ++i) {
                int c = code_of(w[i], where);
                if (c < 33 || c > 126) fail(where, "only printable ASCII is borrowed");
                fonts[static_cast<size_t>(n - 1)].borrowed[c] = w[2];
            }
            continue;
        }
        if (w[0] != "font" || w.size() < 7) fail(where, "expected: font N LETTERS GREEK SET WEIGHT FACE");
        FontEntry f;
        f.number = static_cast<int>(number(w[1], where));
        if (f.number != static_cast<int>(fonts.size()) + 1) fail(where, "fonts must be numbered 1, 2, 3, ... in order");
        f.letters = w[2];
        f.greek = w[3];
        if (w[4] != "full" && w[4] != "ascii") fail(where, "SET is full or ascii");
        f.full = w[4] == "full";
        f.bold = w[5] == "bold";
        f.weight = f.bold ? 1 : static_cast<int>(number(w[5], where));
        if (f.weight != 1 && f.weight != 2) fail(where, "WEIGHT is 1, 2 or bold");
        for (size_t i = 6; i < w.size(); ++i) f.face += (i > 6 ? " " : "") + w[i];
        fonts.push_back(f);
    }
    if (fonts.empty()) throw BuildError{path + ": no fonts"};
    if (fonts.size() > static_cast<size_t>(render::kMaxFonts)) throw BuildError{path + ": more than 44 fonts"};
    return fonts;
}

// The Hershey files, each read once.
class HersheyLibrary {
public:
    explicit HersheyLibrary(std::string dir) : dir_(std::move(dir)) {}
    const HersheyFile& file(const std::string& name) {
        auto it = files_.find(name);
        if (it == files_.end()) it = files_.emplace(name, read_hershey(dir_ + "/" + name + ".jhf")).first;
        return it->second;
    }
    Glyph glyph(const std::string& name, int code, const std::string& where) {
        const HersheyFile& f = file(name);
        if (code < 32 || static_cast<size_t>(code - 32) >= f.size())
            fail(where, name + ".jhf has no glyph for code " + std::to_string(code));
        return from_hershey(f[static_cast<size_t>(code - 32)]);
    }

private:
    std::string dir_;
    std::map<std::string, HersheyFile> files_;
};

using GlyphMap = std::map<int, Glyph>;

// Builds the glyphs of one font, rule by rule.
class FontMaker {
public:
    FontMaker(HersheyLibrary& lib, const FontEntry& entry, const RuleSet& rules)
        : lib_(lib), entry_(entry), rules_(rules) {}

    GlyphMap make() {
        for (int c = 32; c <= 126; ++c) glyphs_[c] = lib_.glyph(entry_.letters, c, entry_.letters);
        for (const auto& [c, file] : entry_.borrowed) glyphs_[c] = lib_.glyph(file, c, file);
        std::set<int> made;
        for (const Rule& r : rules_.rules) {
            if (entry_.full || r.all) {
                glyphs_[r.code] = apply(r);
                made.insert(r.code);
            }
        }
        for (auto& [code, g] : glyphs_) {
            // Whole-cell signs keep their lines on the cell's grid, so that
            // they still join their neighbours.
            if (entry_.bold && !g.whole_cell) embolden(g, {kBoldOffset.x * kUnit, kBoldOffset.y * kUnit});
            // The face's own letters keep their shapes as drawn; what the
            // rules make stays inside its cell.
            fit_cell(g, made.contains(code));
        }
        return glyphs_;
    }

private:
    const Glyph& built(int code, const std::string& where) const {
        auto it = glyphs_.find(code);
        if (it == glyphs_.end()) fail(where, "code " + std::to_string(code) + " is not built yet");
        return it->second;
    }

    std::string source(const std::string& name, const std::string& where) const {
        if (name == "letters") return entry_.letters;
        if (name == "greek") {
            if (entry_.greek == "-") fail(where, "font " + std::to_string(entry_.number) + " has no Greek file");
            return entry_.greek;
        }
        return name;
    }

    // The mark drawn with its origin at cell point o; heavy faces draw
    // every stroke twice.
    void add_drawing(Glyph& g, const Drawing& d, P o, double k = 1) const {
        auto at = [&](P h, double dx) { return P{o.x + (h.x * k + dx) * kUnit, o.y + h.y * k * kUnit}; };
        for (int pass = 0; pass < entry_.weight; ++pass) {
            double dx = pass * kWeightOffset;
            for (const Path& p : d.paths) {
                if (p.fill && pass > 0) continue;
                Path q{p.fill, {}};
                for (P h : p.pts) q.pts.push_back(at(h, dx));
                g.paths.push_back(q);
            }
        }
        if (!d.dots.empty()) {
            Glyph stop = glyphs_.at('.');
            Box b = ink(stop);
            for (P h : d.dots) {
                Glyph dot = stop;
                P c = at(h, 0);
                move(dot, c.x - b.cx(), c.y - b.cy());
                append(g, dot);
            }
        }
    }

    Glyph compose(const Words& w, const std::string& where) {
        if (w.size() < 3) fail(where, "expected: compose BASE MARK [dotless]");
        Glyph g = built(code_of(w[1], where), where);
        auto m = rules_.marks.find(w[2]);
        if (m == rules_.marks.end()) fail(where, "unknown mark '" + w[2] + "'");
        if (w.size() > 3 && w[3] == "dotless") {
            // Drop the strokes that lie wholly above the small letters.
            double top = ink(built('x', where)).y0 - kUnit;
            std::erase_if(g.paths, [&](const Path& p) {
                Glyph one;
                one.paths.push_back(p);
                return ink(one).y1 < top;
            });
        }
        Box all = ink(g);
        const Mark& mark = m->second;
        switch (mark.place) {
        case Place::kOver: {
            Box band = ink_band(g, true, 3 * kUnit);
            add_drawing(g, mark.shape, {band.cx(), all.y0 - kMarkGap * kUnit});
            break;
        }
        case Place::kUnder: {
            Box band = ink_band(g, false, 3 * kUnit);
            add_drawing(g, mark.shape, {band.cx(), all.y1});
            break;
        }
        case Place::kBase:
            add_drawing(g, mark.shape, {all.cx(), kBaseline});
            break;
        case Place::kSlash: {
            // A stroke across the letter's bowl from its lower left to its
            // upper right.
            double over = 1.5 * kUnit;
            Box b = bowl(g);
            Drawing d;
            d.paths.push_back({false, {{0, 0}, {(b.x1 - b.x0 + 2 * over) / kUnit, -(b.y1 - b.y0 + 2 * over) / kUnit}}});
            add_drawing(g, d, {b.x0 - over, b.y1 + over});
            break;
        }
        }
        return g;
    }

    // Two letters as one: the second's ink starts where the first's ends
    // (less an overlap).
    Glyph ligature(const Words& w, const std::string& where) {
        if (w.size() != 3) fail(where, "expected: ligature FIRST SECOND");
        Glyph a = built(code_of(w[1], where), where), b = built(code_of(w[2], where), where);
        double shift = ink(a).x1 - 0.5 * kUnit - ink(b).x0;
        move(b, shift, 0);
        Glyph g = a;
        append(g, b);
        g.advance = shift + b.advance;
        return g;
    }

    // The second letter's stem takes the place of the first's right stroke
    // (the AE): the second is set with its stem on the first's apex, and the
    // first is cut along that stem, so that its crossbar ends on the stem and
    // its right stroke is gone.
    Glyph ligature_stem(const Words& w, const std::string& where) {
        if (w.size() != 3) fail(where, "expected: ligature-stem FIRST SECOND");
        Glyph a = built(code_of(w[1], where), where), b = built(code_of(w[2], where), where);
        // The apex: the leftmost point of the first's top, where its left
        // stroke arrives.
        Box ia = ink(a);
        P apex{ia.x1, ia.y0};
        for (const Path& p : a.paths)
            for (P q : p.pts)
                if (q.y <= ia.y0 + 0.5 * kUnit && q.x < apex.x) apex = q;
        // A letter whose top is a flourish at its left (gothic faces) has no
        // apex to stand a stem on: the letters are only joined.
        if (apex.x < ia.x0 + 0.35 * (ia.x1 - ia.x0)) return ligature(w, where);
        Stem stem = left_stem(b);
        double dx = apex.x - stem.x_at(apex.y);
        move(b, dx, 0);
        stem.x0 += dx;
        Glyph g = clip_left_of(a, stem);
        // A stem found far left of the true one (an E with a flourish on its
        // back) cuts away most of the first letter: joined instead.
        if (ink(g).x1 - ink(g).x0 < 0.45 * (ia.x1 - ia.x0)) return ligature(w, where);
        append(g, b);
        g.advance = b.advance + dx;
        return g;
    }

    // The sharp s: a long s made of the face's f (its crossbar dropped and
    // its descender cut off at the baseline), with the face's s set close
    // after the long s's stem, under its hook.
    Glyph sharp_s(const Words& w, const std::string& where) {
        if (w.size() != 3) fail(where, "expected: sharp-s F S");
        Glyph f = built(code_of(w[1], where), where), s = built(code_of(w[2], where), where);
        double x_top = ink(built('x', where)).y0;
        std::erase_if(f.paths, [&](const Path& p) {
            Glyph one;
            one.paths.push_back(p);
            Box b = ink(one);
            return b.y1 - b.y0 <= 1.5 * kUnit && std::fabs(b.cy() - x_top) <= 1.5 * kUnit;
        });
        Glyph g = clip_y(f, kBaseline, true);
        if (g.paths.empty()) fail(where, "the f leaves no long s");
        // The stem: the long s's ink below the top of the small letters.
        Box stem;
        for (const Path& p : g.paths)
            for (P q : p.pts)
                if (q.y >= x_top + kUnit) stem.add(q);
        if (stem.empty()) stem = ink(g);
        double shift = stem.x1 + kSharpSGap * kUnit - ink(s).x0;
        move(s, shift, 0);
        append(g, s);
        g.advance = shift + s.advance;
        return g;
    }

    // Options of copy and pair: scale K about the glyph's centre on the
    // Hershey axis, raise Y Hershey units, turn (half a turn, then its top
    // on the small letters' top), fill (the first stroke filled), underline.
    void options(Glyph& g, const Words& w, size_t i, const std::string& where) {
        for (; i < w.size(); ++i) {
            if (w[i] == "scale" && i + 1 < w.size()) {
                double k = number(w[++i], where), old = g.advance;
                scale_about(g, k, {old / 2, cell_y(0)});
                g.advance = old * k;
                move(g, (g.advance - old) / 2, 0);
            } else if (w[i] == "raise" && i + 1 < w.size()) {
                move(g, 0, -number(w[++i], where) * kUnit);
            } else if (w[i] == "turn") {
                Box b = ink(g);
                turn_about(g, {g.advance / 2, b.cy()});
                double top = ink(built('x', where)).y0;
                move(g, 0, top - ink(g).y0);
            } else if (w[i] == "fill") {
                if (g.paths.empty()) fail(where, "nothing to fill");
                Path& p = g.paths.front();
                if (p.pts.front().x != p.pts.back().x || p.pts.front().y != p.pts.back().y) p.pts.push_back(p.pts.front());
                p.fill = true;
            } else if (w[i] == "underline") {
                Box b = ink(g);
                double y = b.y1 + kMarkGap * kUnit;
                g.paths.push_back({false, {{b.x0, y}, {b.x1, y}}});
            } else {
                fail(where, "unknown option '" + w[i] + "'");
            }
        }
    }

    Glyph scaled(Glyph g, double k) const {
        scale_about(g, k, {0, kBaseline});
        g.advance *= k;
        return g;
    }

    Glyph apply(const Rule& r) {
        const Words& w = r.words;
        const std::string& what = w[0];
        const std::string& where = r.where;
        if (what == "copy") {
            if (w.size() < 3) fail(where, "expected: copy SOURCE CHAR [options]");
            Glyph g = lib_.glyph(source(w[1], where), code_of(w[2], where), where);
            options(g, w, 3, where);
            return g;
        }
        if (what == "same") {
            if (w.size() != 2) fail(where, "expected: same CODE");
            return built(code_of(w[1], where), where);
        }
        if (what == "compose") return compose(w, where);
        if (what == "ligature") return ligature(w, where);
        if (what == "ligature-stem") return ligature_stem(w, where);
        if (what == "sharp-s") return sharp_s(w, where);
        if (what == "pair") {
            if (w.size() < 3) fail(where, "expected: pair FIRST SECOND [options]");
            // The second's ink follows the first's at the gap of a stroke
            // pair of the font, not after two whole advances.
            Glyph a = built(code_of(w[1], where), where), b = built(code_of(w[2], where), where);
            Box ia = ink(a), ib = ink(b);
            double at = ia.x1 + kPairGap * kUnit - ib.x0;
            move(b, at, 0);
            Glyph g = a;
            append(g, b);
            g.advance = at + b.advance;
            options(g, w, 3, where);
            return g;
        }
        if (what == "fraction") {
            // Small numerator up, small denominator down, a slash between.
            if (w.size() != 3) fail(where, "expected: fraction TOP BOTTOM");
            Glyph top = scaled(built(code_of(w[1], where), where), 0.55);
            Glyph bottom = scaled(built(code_of(w[2], where), where), 0.55);
            Glyph slash = built('/', where);
            Glyph g;
            move(top, 0, -10 * kUnit);
            append(g, top);
            Box bs = ink(slash);
            move(slash, top.advance - bs.x0 - 1 * kUnit, 0);
            append(g, slash);
            move(bottom, top.advance + (bs.x1 - bs.x0) - 2 * kUnit, 0);
            append(g, bottom);
            g.advance = top.advance + (bs.x1 - bs.x0) - 2 * kUnit + bottom.advance;
            return g;
        }
        if (what == "half") {
            // The upper or lower half of a tall sign, its stem carried to the
            // cell's edge so that the halves join across lines.
            if (w.size() != 4 || (w[3] != "top" && w[3] != "bottom")) fail(where, "expected: half SOURCE CHAR top|bottom");
            Glyph g = lib_.glyph(source(w[1], where), code_of(w[2], where), where);
            bool top = w[3] == "top";
            double mid = ink(g).cy();
            Glyph h = clip_y(g, mid, top);
            // Stretch the half so that it spans the whole cell height.
            double from = top ? ink(h).y0 : mid, to = top ? mid : ink(h).y1;
            transform(h, [&](P q) { return P{q.x, (q.y - from) / (to - from) * kCell}; });
            return h;
        }
        if (what == "box") {
            if (w.size() != 5) fail(where, "expected: box LEFT RIGHT UP DOWN");
            auto arm = [&](const std::string& t) {
                int v = static_cast<int>(number(t, where));
                if (v < 0 || v > 2) fail(where, "an arm is 0, 1 or 2");
                return v;
            };
            Glyph g = box_glyph({arm(w[1]), arm(w[2]), arm(w[3]), arm(w[4])});
            g.whole_cell = true;
            return g;
        }
        if (what == "shade") {
            if (w.size() != 3 || (w[2] != "single" && w[2] != "cross")) fail(where, "expected: shade SPACING single|cross");
            double s = number(w[1], where);
            if (s < 500) fail(where, "spacing too small");
            Glyph g = shade_glyph(s, w[2] == "cross");
            g.whole_cell = true;
            return g;
        }
        if (what == "block") {
            if (w.size() != 5) fail(where, "expected: block X0 Y0 X1 Y1");
            double v[4];
            for (int i = 0; i < 4; ++i) v[i] = number(w[static_cast<size_t>(i + 1)], where) * kCell;
            Glyph g = block_glyph(v[0], v[1], v[2], v[3]);
            g.whole_cell = true;
            return g;
        }
        if (what == "shape") {
            // Strokes in Hershey units with x from the advance box's left edge.
            if (w.size() < 3) fail(where, "expected: shape WIDTH STROKES");
            Glyph g;
            g.advance = number(w[1], where) * kUnit;
            add_drawing(g, drawing(w, 2, where), {0, cell_y(0)});
            return g;
        }
        fail(where, "unknown rule '" + what + "'");
    }

    HersheyLibrary& lib_;
    const FontEntry& entry_;
    const RuleSet& rules_;
    GlyphMap glyphs_;
};

int16_t word(double v, const std::string& what) {
    long r = std::lround(v);
    if (r <= -32768 || r > 32767) throw BuildError{what + ": a coordinate beyond 16 bits"};
    return static_cast<int16_t>(r);
}

// Glyph x is centred on the advance box, so that fixed pitch centres the
// glyph in its cell and proportional pitch puts the box's left edge on the
// pen position (x reference = 12000 - advance / 2); glyph y is the cell y
// (y reference 12000).
Font encode_font(const GlyphMap& glyphs, const std::string& name) {
    Font font;
    std::vector<int16_t>& s = font.strokes;
    // Codes without a glyph share one empty glyph that does not move the pen.
    s = {kStrokeCommand, render::kGlyphEnd};
    for (auto& g : font.glyphs) g = {0, 0, 12000, 12000};
    for (const auto& [code, glyph] : glyphs) {
        std::string what = name + " code " + std::to_string(code);
        double half = glyph.advance / 2;
        auto& entry = font.glyphs[static_cast<size_t>(code)];
        entry = {static_cast<int16_t>(s.size()), word(glyph.advance, what), word(12000 - half, what), 12000};
        bool first = true;
        for (const Path& p : glyph.paths) {
            if (!first) s.insert(s.end(), {kStrokeCommand, render::kPenUp});
            first = false;
            if (p.fill) s.insert(s.end(), {kStrokeCommand, render::kFillBegin});
            for (P q : p.pts) {
                s.push_back(word(q.x - half, what));
                s.push_back(word(q.y, what));
            }
            if (p.fill) s.insert(s.end(), {kStrokeCommand, render::kFillEnd});
        }
        s.insert(s.end(), {kStrokeCommand, render::kGlyphEnd});
        if (s.size() > 32767) throw BuildError{name + ": more than 32767 stroke words"};
    }
    return font;
}

void write_file(const std::string& path, const std::string& bytes) {
    // Written beside the target and renamed, so that a failed build leaves
    // no half-written font file behind.
    std::string temp = path + ".part";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) throw BuildError{temp + ": cannot create"};
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw BuildError{path + ": cannot write"};
    }
}

}  // namespace
}  // namespace tb::fontbuild

int main(int argc, char** argv) {
    using namespace tb::fontbuild;
    if (argc < 4) {
        std::fputs("usage: fontbuild HERSHEY_DIR FONTS.txt OUT.fnt [RULES.txt ...]\n", stderr);
        return 2;
    }
    try {
        HersheyLibrary lib(argv[1]);
        std::vector<FontEntry> entries = read_font_list(argv[2]);
        RuleSet rules;
        for (int i = 4; i < argc; ++i) read_rules(argv[i], rules);
        tb::render::FontSet fonts;
        for (const FontEntry& entry : entries)
            fonts.push_back(encode_font(FontMaker(lib, entry, rules).make(), "font " + std::to_string(entry.number)));
        write_file(argv[3], tb::render::encode_fonts(fonts));
    } catch (const BuildError& e) {
        std::fprintf(stderr, "fontbuild: %s\n", e.message.c_str());
        return 2;
    }
    return 0;
}
