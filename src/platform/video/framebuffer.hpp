// Video memory of one graphics mode, kept as the bytes the adapter holds, so
// that a screen driver addresses it as it would the real memory. Each mode's
// class (cga_, mono_, planar_, hercules_framebuffer.hpp) has the byte layout;
// this base gives what every presenter and test needs: colour indexes by
// pixel and the whole screen as an RGB picture in the adapter's colours.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/video/video_mode.hpp"

namespace tb::video {

// An RGB picture, 3 bytes a pixel, rows top to bottom.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Rgb at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    friend bool operator==(const RgbImage&, const RgbImage&) = default;
};

// A picture of colour indexes into its own palette (at most 256 colours),
// one byte a pixel, rows top to bottom.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> index;
    std::vector<Rgb> palette;
    friend bool operator==(const IndexedImage&, const IndexedImage&) = default;
};

// The colour index C stands for in a palette of COUNT colours: an index past
// the palette wraps round it, as to_rgb() shows it (kept as it is when there
// is no palette).
inline uint8_t palette_index(uint8_t c, std::size_t count) {
    return static_cast<uint8_t>(c < count || count == 0 ? c : c % count);
}

class Framebuffer {
public:
    explicit Framebuffer(Mode mode) : mode_(mode) {}
    virtual ~Framebuffer() = default;

    Mode mode() const { return mode_; }
    const ModeInfo& info() const { return mode_info(mode_); }
    int width() const { return info().width; }
    int height() const { return info().height; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }

    // Colour index of a pixel into palette(); 0 for a point off the grid.
    virtual uint8_t pixel(int x, int y) const = 0;
    // Sets a pixel to a colour index straight into memory (replacing, whatever
    // write mode a graphics controller is in). Points off the grid are ignored;
    // the colour is cut to the bits the mode has.
    virtual void put_pixel(int x, int y, uint8_t colour) = 0;
    // Zeroes the whole video memory (every pixel colour 0).
    virtual void clear() = 0;
    virtual std::span<const Rgb> palette() const = 0;
    // The colour indexes of row y (width() of them) into out.
    virtual void row_colours(int y, uint8_t* out) const;

    RgbImage to_rgb() const;

protected:
    Framebuffer(const Framebuffer&) = default;
    Framebuffer& operator=(const Framebuffer&) = default;

private:
    Mode mode_;
};

// A cleared framebuffer of the mode's class.
std::unique_ptr<Framebuffer> make_framebuffer(Mode mode);

}  // namespace tb::video
