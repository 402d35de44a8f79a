// Reading font files back in tests: the fonts of a file, a glyph's stroke
// words and its strokes as point lists.
#pragma once
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/font_file.hpp"

namespace tb::render::testing {

using Stroke = std::vector<std::pair<int, int>>;

inline FontSet read_font_file(const std::filesystem::path& p) {
    FontSet fonts;
    std::FILE* f = std::fopen(p.c_str(), "rb");
    EXPECT_NE(f, nullptr) << p;
    if (!f) return fonts;
    EXPECT_FALSE(read_fonts(f, fonts).has_value()) << p;
    std::fclose(f);
    return fonts;
}

// The words of a glyph up to and including its end command.
inline std::vector<int16_t> glyph_words(const Font& f, int code) {
    std::vector<int16_t> w;
    for (size_t i = static_cast<size_t>(f.glyphs[static_cast<size_t>(code)].start); i + 1 < f.strokes.size(); i += 2) {
        w.push_back(f.strokes[i]);
        w.push_back(f.strokes[i + 1]);
        if (f.strokes[i] == kStrokeCommand && f.strokes[i + 1] == kGlyphEnd) break;
    }
    return w;
}

// The points of a glyph, strokes split at pen lifts.
inline std::vector<Stroke> glyph_strokes(const Font& f, int code) {
    std::vector<Stroke> s(1);
    std::vector<int16_t> w = glyph_words(f, code);
    for (size_t i = 0; i + 1 < w.size(); i += 2) {
        if (w[i] != kStrokeCommand)
            s.back().emplace_back(w[i], w[i + 1]);
        else if (!s.back().empty())
            s.emplace_back();
    }
    if (s.back().empty()) s.pop_back();
    return s;
}

}  // namespace tb::render::testing
