/*
 * Reads and writes stroke fonts as a flat stream of little-endian 16-bit values. Loading finds the
 * file on the search path, takes the font count, then fills one font after another with its glyph
 * table and its counted stroke array. A failure empties the whole set, so the caller gets complete
 * fonts or none. Encoding writes the fields in the order in which reading takes them, so the two
 * must change together.
 */
#include "render/font_file.hpp"

#include <memory>
#include <new>

#include "common/file_handle.hpp"
#include "common/le.hpp"
#include "common/path_search.hpp"
#include "render/binary_input.hpp"

namespace tb::render {

namespace {

LoadFailure damaged() { return {{std::string("Failed to read font data file ") + kFontFileName + "\n"}, 2}; }
LoadFailure no_memory() { return {{"Memory allocation failure\n"}, 0}; }

bool read_font(std::FILE* file, Font& font) {
    for (GlyphEntry& g : font.glyphs) {
        if (!read_le16(file, g.start) || !read_le16(file, g.advance) || !read_le16(file, g.x_ref) ||
            !read_le16(file, g.y_ref))
            return false;
    }
    int16_t words = 0;
    // Zero words is valid and gives a font without strokes; a negative count would turn into a
    // huge size in the resize below.
    if (!read_le16(file, words) || words < 0) return false;
    font.strokes.resize(static_cast<size_t>(words));
    for (int16_t& w : font.strokes)
        if (!read_le16(file, w)) return false;
    return true;
}

}  // namespace

std::optional<LoadFailure> read_fonts(std::FILE* file, FontSet& fonts) {
    fonts.clear();
    int16_t count = 0;
    if (!read_le16(file, count) || count < 1) return damaged();
    // A larger count is no error: with 50 fonts in the file, held is 44 and the last six are never
    // read.
    int held = count < kMaxFonts ? count : kMaxFonts;
    try {
        fonts.resize(static_cast<size_t>(held));
        for (Font& font : fonts) {
            if (!read_font(file, font)) {
                fonts.clear();
                return damaged();
            }
        }
    } catch (const std::bad_alloc&) {
        // The resize or a stroke array may have failed halfway, so the partly filled fonts are
        // dropped before reporting.
        fonts.clear();
        return no_memory();
    }
    return std::nullopt;
}

std::optional<LoadFailure> load_fonts(FontSet& fonts) {
    FilePtr f(path_search_open(kFontFileName, "rb"));
    if (!f) return LoadFailure{{std::string("Failed to open font data file ") + kFontFileName + "\n"}, 2};
    return read_fonts(f.get(), fonts);
}

std::string encode_fonts(const FontSet& fonts) {
    std::string out;
    append_le16(out, static_cast<int16_t>(fonts.size()));
    for (const Font& font : fonts) {
        for (const GlyphEntry& g : font.glyphs) {
            append_le16(out, g.start);
            append_le16(out, g.advance);
            append_le16(out, g.x_ref);
            append_le16(out, g.y_ref);
        }
        append_le16(out, static_cast<int16_t>(font.strokes.size()));
        for (int16_t w : font.strokes) append_le16(out, w);
    }
    return out;
}

}  // namespace tb::render
