// fontbuild: assembles stroke fonts from their text sources into a font file.
//   fontbuild OUT.fnt FONT [FONT ...]
// Each FONT is a '+'-separated list of source files whose glyphs are merged
// (a later file replaces a code of an earlier one), optionally prefixed by
// "bold:" for a variant whose strokes are drawn twice, a little apart.
//
// Source form, one item a line, '#' starts a comment:
//   glyph CODE WIDTH     CODE decimal, 0xHH or 'c'; WIDTH in grid units
//   x,y x,y ...          a stroke through the points
//   fill x,y x,y ...     a solid filled part with this outline
// Grid units: x from 0 to WIDTH, y up from the baseline (capitals 8 high,
// small letters 5, descenders to -2, accents up to 10); halves are fine.
// Exit status 0 on success, 2 on bad input or usage.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "render/font_file.hpp"

namespace {

using tb::render::Font;
using tb::render::FontSet;
using tb::render::kStrokeCommand;

constexpr double kGridX = 2400;      // cell units per grid unit across
constexpr double kGridY = 2000;      // cell units per grid unit up
constexpr double kBaseline = 20000;  // cell y of the baseline (cell y grows down)
constexpr double kBearing = 0.8;     // grid units each side of a glyph
constexpr double kBoldOffset = 0.3;  // grid units between a bold glyph's two strokes

struct Stroke {
    bool fill = false;
    std::vector<std::pair<double, double>> points;
};

struct Glyph {
    double width = 0;
    std::vector<Stroke> strokes;
};

using GlyphMap = std::map<int, Glyph>;

struct BuildError {
    std::string message;
};

[[noreturn]] void error(const std::string& where, const std::string& what) { throw BuildError{where + ": " + what}; }

int parse_code(const std::string& t, const std::string& where) {
    if (t.size() == 3 && t[0] == '\'' && t[2] == '\'') return static_cast<unsigned char>(t[1]);
    try {
        size_t used = 0;
        int v = std::stoi(t, &used, 0);
        if (used == t.size() && v >= 0 && v <= 255) return v;
    } catch (const std::exception&) {
    }
    error(where, "bad character code '" + t + "'");
}

double parse_number(const std::string& t, const std::string& where) {
    try {
        size_t used = 0;
        double v = std::stod(t, &used);
        if (used == t.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {
    }
    error(where, "bad number '" + t + "'");
}

void read_source(const std::string& path, GlyphMap& glyphs) {
    std::ifstream in(path);
    if (!in) throw BuildError{path + ": cannot open"};
    std::string line;
    Glyph* current = nullptr;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = path + ":" + std::to_string(number);
        // A '#' starts a comment unless it is the quoted character '#'.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && !(i > 0 && line[i - 1] == '\'' && i + 1 < line.size() && line[i + 1] == '\'')) {
                line.resize(i);
                break;
            }
        }
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string t; words >> t;) tokens.push_back(t);
        if (tokens.empty()) continue;
        if (tokens[0] == "glyph") {
            if (tokens.size() != 3) error(where, "expected: glyph CODE WIDTH");
            int code = parse_code(tokens[1], where);
            Glyph& g = glyphs[code];
            g = Glyph{parse_number(tokens[2], where), {}};
            if (g.width < 0 || (g.width + 2 * kBearing) * kGridX > 32767) error(where, "width out of range");
            current = &g;
            continue;
        }
        if (!current) error(where, "stroke before the first glyph");
        Stroke s;
        size_t first = 0;
        if (tokens[0] == "fill") {
            s.fill = true;
            first = 1;
        }
        for (size_t i = first; i < tokens.size(); ++i) {
            size_t comma = tokens[i].find(',');
            if (comma == std::string::npos) error(where, "expected x,y but found '" + tokens[i] + "'");
            double x = parse_number(tokens[i].substr(0, comma), where);
            double y = parse_number(tokens[i].substr(comma + 1), where);
            if (x < -2 || x > current->width + 2 || y < -2 || y > 10) error(where, "point outside the cell");
            s.points.emplace_back(x, y);
        }
        if (s.points.size() < 2) error(where, "a stroke needs at least two points");
        current->strokes.push_back(std::move(s));
    }
}

int16_t word(double v) { return static_cast<int16_t>(std::lround(v)); }

// Glyph x is centred on the advance box, so that fixed pitch centres the
// glyph in its cell and proportional pitch puts the box's left edge on the
// pen position (x reference = 12000 - advance / 2); glyph y is the cell y
// (y reference 12000).
Font encode_font(const GlyphMap& glyphs, bool bold) {
    Font font;
    std::vector<int16_t>& s = font.strokes;
    // Codes without a glyph share one empty glyph that does not move the pen.
    s = {kStrokeCommand, tb::render::kGlyphEnd};
    for (auto& g : font.glyphs) g = {0, 0, 12000, 12000};
    for (const auto& [code, glyph] : glyphs) {
        double advance = (glyph.width + 2 * kBearing) * kGridX;
        auto& entry = font.glyphs[static_cast<size_t>(code)];
        entry = {static_cast<int16_t>(s.size()), word(advance), word(12000 - advance / 2), 12000};
        bool first = true;
        auto emit = [&](const Stroke& st, double dx, bool fill) {
            if (!first) s.insert(s.end(), {kStrokeCommand, tb::render::kPenUp});
            first = false;
            if (fill) s.insert(s.end(), {kStrokeCommand, tb::render::kFillBegin});
            for (auto [x, y] : st.points) {
                s.push_back(word((x + dx + kBearing) * kGridX - advance / 2));
                s.push_back(word(kBaseline - y * kGridY));
            }
            if (fill) s.insert(s.end(), {kStrokeCommand, tb::render::kFillEnd});
        };
        for (const Stroke& st : glyph.strokes) {
            emit(st, 0, st.fill);
            if (bold) emit(st, kBoldOffset, false);
        }
        s.insert(s.end(), {kStrokeCommand, tb::render::kGlyphEnd});
        if (s.size() > 32767) throw BuildError{"font has more than 32767 stroke words"};
    }
    return font;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: fontbuild OUT.fnt [bold:]SOURCE[+SOURCE...] ...\n", stderr);
        return 2;
    }
    try {
        FontSet fonts;
        for (int i = 2; i < argc; ++i) {
            std::string font_arg = argv[i];
            bool bold = font_arg.rfind("bold:", 0) == 0;
            if (bold) font_arg.erase(0, 5);
            GlyphMap glyphs;
            for (size_t start = 0;;) {
                size_t plus = font_arg.find('+', start);
                read_source(font_arg.substr(start, plus - start), glyphs);
                if (plus == std::string::npos) break;
                start = plus + 1;
            }
            fonts.push_back(encode_font(glyphs, bold));
        }
        if (fonts.size() > static_cast<size_t>(tb::render::kMaxFonts)) throw BuildError{"more than 44 fonts"};
        std::string bytes = tb::render::encode_fonts(fonts);
        std::FILE* out = std::fopen(argv[1], "wb");
        if (!out) throw BuildError{std::string(argv[1]) + ": cannot create"};
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            std::remove(argv[1]);
            throw BuildError{std::string(argv[1]) + ": cannot write"};
        }
    } catch (const BuildError& e) {
        std::fprintf(stderr, "fontbuild: %s\n", e.message.c_str());
        return 2;
    }
    return 0;
}
