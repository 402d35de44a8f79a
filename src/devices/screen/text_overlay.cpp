/*
 * Draws an 80-character bar and keeps the pixels beneath it, plane by plane. show() has to copy
 * them before draw() overwrites them. restore() takes the row from the copy, so it writes back to
 * the same place.
 */
#include "devices/screen/text_overlay.hpp"

#include <algorithm>
#include <new>
#include <string>

#include "platform/video/text_font.hpp"

namespace tb::screen {

using video::kCellHeight;
using video::PlanarFramebuffer;

namespace {

// Byte offset within one plane: with 14-line cells and 80-byte rows, row 2 starts at 2240. The row
// must lie on the screen.
size_t row_start(int row) { return static_cast<size_t>(row) * kCellHeight * PlanarFramebuffer::kBytesPerRow; }
constexpr size_t kRowBytes = kCellHeight * PlanarFramebuffer::kBytesPerRow;

}  // namespace

void TextOverlay::draw(int row, std::string_view text, uint8_t colour) {
    std::string line(text.substr(0, std::min<size_t>(text.size(), kOverlayColumns)));
    // Padding makes the bar span the full width, covering any longer text drawn there before.
    line.resize(kOverlayColumns, ' ');
    video::draw_string(fb_, 0, row, line, 0, colour);
}

std::unique_ptr<SavedRow> TextOverlay::show(int row, std::string_view text, uint8_t colour) {
    // If the allocation fails the result is null, so callers must test it before restore().
    std::unique_ptr<SavedRow> saved(new (std::nothrow) SavedRow);
    if (saved) {
        saved->row = row;
        const size_t start = row_start(row);
        for (int p = 0; p < PlanarFramebuffer::kPlanes; ++p) {
            auto plane = fb_.plane(p);
            std::copy_n(plane.begin() + static_cast<std::ptrdiff_t>(start), kRowBytes,
                        saved->bytes.begin() + static_cast<std::ptrdiff_t>(p * kRowBytes));
        }
    }
    draw(row, text, colour);
    return saved;
}

void TextOverlay::restore(const SavedRow& saved) {
    const size_t start = row_start(saved.row);
    for (int p = 0; p < PlanarFramebuffer::kPlanes; ++p) {
        auto plane = fb_.plane(p);
        std::copy_n(saved.bytes.begin() + static_cast<std::ptrdiff_t>(p * kRowBytes), kRowBytes,
                    plane.begin() + static_cast<std::ptrdiff_t>(start));
    }
}

}  // namespace tb::screen
