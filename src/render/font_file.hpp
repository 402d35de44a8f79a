// The stroke font file (tb-plot.fnt, or the national variant installed under
// that name): a font count, then per font a glyph table of 256 entries and
// the stroke array of all its glyphs; little-endian int16 throughout.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "render/load_failure.hpp"

namespace tb::render {

inline constexpr const char* kFontFileName = "tb-plot.fnt";
inline constexpr int kMaxFonts = 44;

// Stroke words: a = kStrokeCommand marks a command pair (a, command).
inline constexpr int16_t kStrokeCommand = -32768;
enum StrokeCommand : int16_t {
    kPenUp = 1,      // the next point starts a new stroke
    kFillBegin = 2,  // a solid filled part begins
    kFillEnd = 3,    // the filled part ends
    kGlyphEnd = 4,   // end of the glyph
};

struct GlyphEntry {
    int16_t start = 0;    // index of the glyph's first word in the stroke array
    int16_t advance = 0;  // width for proportional pitch, cell units
    int16_t x_ref = 0;    // glyph x placed on the pen position (proportional pitch)
    int16_t y_ref = 0;    // glyph y placed on the pen position
};

struct Font {
    std::array<GlyphEntry, 256> glyphs{};
    std::vector<int16_t> strokes;
};

// Fonts 1..size() are fonts[0..size()-1].
using FontSet = std::vector<Font>;

// Reads a whole font file. More than 44 fonts: the first 44 are kept.
// A file that ends early or holds no font is refused.
std::optional<LoadFailure> read_fonts(std::FILE* file, FontSet& fonts);

// The start-up's load: PATH search for tb-plot.fnt, then read_fonts.
std::optional<LoadFailure> load_fonts(FontSet& fonts);

// The bytes of a font file holding these fonts (the font builder's output).
std::string encode_fonts(const FontSet& fonts);

}  // namespace tb::render
