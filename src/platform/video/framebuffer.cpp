/*
 * Provides what the graphics modes share: conversion of colour indexes to an RGB picture, row by
 * row through the virtual row_colours() and palette(), and the choice of class for a mode.
 */
#include "platform/video/framebuffer.hpp"

#include "platform/video/cga_framebuffer.hpp"
#include "platform/video/hercules_framebuffer.hpp"
#include "platform/video/mono_framebuffer.hpp"
#include "platform/video/planar_framebuffer.hpp"

namespace tb::video {

// Works for any layout through one virtual pixel() call a dot; a class may override it with
// something faster.
void Framebuffer::row_colours(int y, uint8_t* out) const {
    for (int x = 0; x < width(); ++x)
        out[x] = pixel(x, y);
}

RgbImage Framebuffer::to_rgb() const {
    RgbImage image;
    image.width = width();
    image.height = height();
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    const std::span<const Rgb> colours = palette();
    std::vector<uint8_t> row(static_cast<size_t>(image.width));
    uint8_t* out = image.rgb.data();
    for (int y = 0; y < image.height; ++y) {
        row_colours(y, row.data());
        for (const uint8_t index : row) {
            // The remainder keeps an index beyond the palette from reading past its end: with 4
            // colours, index 5 takes colour 1. The palette must not be empty.
            const Rgb c = colours[index % colours.size()];
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
    }
    return image;
}

std::unique_ptr<Framebuffer> make_framebuffer(Mode mode) {
    switch (mode) {
    case Mode::cga_320x200:
        return std::make_unique<CgaFramebuffer>();
    case Mode::mono_640x480:
        return std::make_unique<MonoFramebuffer>();
    case Mode::ega_640x350:
    case Mode::vga_640x480:
        return std::make_unique<PlanarFramebuffer>(mode);
    case Mode::hercules_720x348:
        return std::make_unique<HerculesFramebuffer>();
    }
    // Reached only by a value that is none of the listed modes.
    return nullptr;
}

}  // namespace tb::video
