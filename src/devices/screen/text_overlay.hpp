// The two-line text overlay of the EGA/VGA preview: a line of 80 characters
// of the 8 x 14 character set drawn black on a coloured bar at a text row,
// optionally saving the pixels it covers so that they can be put back.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/video/planar_framebuffer.hpp"

namespace tb::screen {

constexpr int kOverlayColumns = 80;

// Colours of the bars.
constexpr uint8_t kHelpColour = 7;
constexpr uint8_t kPromptColour = 11;
constexpr uint8_t kErrorColour = 12;

// The pixels under one text row: 14 pixel rows of 80 bytes in each plane.
struct SavedRow {
    static constexpr size_t kBytes = 14 * video::PlanarFramebuffer::kPlanes * 80;
    int row = 0;
    std::array<uint8_t, kBytes> bytes{};
};

class TextOverlay {
public:
    explicit TextOverlay(video::PlanarFramebuffer& fb) : fb_(fb) {}

    // Draws TEXT (code page 437; cut or filled with blanks to 80 characters)
    // at text row ROW: the bar in COLOUR, the characters in colour 0.
    void draw(int row, std::string_view text, uint8_t colour);

    // Saves what row ROW covers, then draws. Nothing is saved (and the text
    // still drawn) when there is no memory for the copy.
    std::unique_ptr<SavedRow> show(int row, std::string_view text, uint8_t colour);

    // Puts the saved pixels back.
    void restore(const SavedRow& saved);

private:
    video::PlanarFramebuffer& fb_;
};

}  // namespace tb::screen
