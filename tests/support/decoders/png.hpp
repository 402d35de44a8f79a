// Reads pictures (PNG files) back into the ink on them: which pixels differ
// from the background, and in what colour.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video/png_file.hpp"

namespace tb::test {

inline constexpr int32_t kNoInk = -1;

inline int32_t packed_colour(video::Rgb c) { return c.r << 16 | c.g << 8 | c.b; }

// A page of pixels, x to the right and y down: kNoInk for background, else
// the colour packed as 0xRRGGBB.
struct InkPage {
    int width = 0;
    int height = 0;
    std::vector<int32_t> ink;

    bool inside(long x, long y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    int32_t at(long x, long y) const { return ink[static_cast<std::size_t>(y * width + x)]; }
};

inline InkPage ink_from_png(const std::filesystem::path& file, video::Rgb background) {
    const video::RgbImage image = video::read_png(file);
    InkPage page{image.width, image.height, {}};
    page.ink.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const video::Rgb c = image.at(x, y);
            page.ink.push_back(c == background ? kNoInk : packed_colour(c));
        }
    return page;
}

// The pictures named by the printf PATTERN (one %d) with numbers from
// FIRST on, up to the first number that has no file.
inline std::vector<InkPage> ink_from_numbered_pngs(const char* pattern, int first, video::Rgb background) {
    std::vector<InkPage> pages;
    for (int n = first;; ++n) {
        char name[256];
        std::snprintf(name, sizeof name, pattern, n);
        if (!std::filesystem::exists(name)) return pages;
        pages.push_back(ink_from_png(name, background));
    }
}

}  // namespace tb::test
