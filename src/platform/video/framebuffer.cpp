#include "platform/video/framebuffer.hpp"

#include "platform/video/cga_framebuffer.hpp"
#include "platform/video/hercules_framebuffer.hpp"
#include "platform/video/mono_framebuffer.hpp"
#include "platform/video/planar_framebuffer.hpp"

namespace tb::video {

RgbImage Framebuffer::to_rgb() const {
    RgbImage image;
    image.width = width();
    image.height = height();
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    const std::span<const Rgb> colours = palette();
    uint8_t* out = image.rgb.data();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = colours[pixel(x, y) % colours.size()];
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
    return nullptr;
}

}  // namespace tb::video
