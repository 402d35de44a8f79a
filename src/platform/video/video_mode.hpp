// The graphics modes the screen previews use, with their pixel grids and the
// colours their adapters show.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace tb::video {

enum class Mode : uint8_t {
    cga_320x200,     // BIOS mode 4: 4 colours, 2 bits a pixel, two interleaved banks
    mono_640x480,    // BIOS mode 0x11: 2 colours, 1 bit a pixel
    ega_640x350,     // BIOS mode 0x10: 16 colours in four planes
    vga_640x480,     // BIOS mode 0x12: 16 colours in four planes
    hercules_720x348 // Hercules graphics page 0: four interleaved banks
};

struct ModeInfo {
    int width;
    int height;
    int bios_mode;           // the BIOS mode number; -1 for Hercules (programmed directly)
    int aspect_w, aspect_h;  // shape of the display the picture fills
    const char* name;
};

const ModeInfo& mode_info(Mode mode);

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The 16 colours of the EGA/VGA default palette (the PC's RGBI colours).
const std::array<Rgb, 16>& default_16_colour_palette();

// The four CGA graphics palettes of mode 4; colour 0 is the black background.
enum class CgaPalette : uint8_t {
    green_red_brown,
    green_red_brown_bright,
    cyan_magenta_white,
    cyan_magenta_white_bright,  // what mode 4 shows after a mode set
};
std::span<const Rgb, 4> cga_palette(CgaPalette palette);

// Black and white: mode 0x11 and Hercules.
std::span<const Rgb, 2> monochrome_palette();

}  // namespace tb::video
