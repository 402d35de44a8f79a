// EGA mode 0x10 (640 x 350) and VGA mode 0x12 (640 x 480), 16 colours: four
// bit planes of 64 KB at segment A000, 80 bytes a row, the leftmost pixel of
// a byte in bit 7; plane p holds bit p of each pixel's colour.
//
// The processor reaches the planes only through the graphics controller and
// the sequencer's map mask, modelled here as on the adapters: a read loads
// the four latches and returns one plane (read mode 0) or a colour compare
// (read mode 1); a write goes through write modes 0..3, the set/reset and
// enable set/reset registers, the data rotate register (rotate count and the
// function select: replace, AND, OR, exclusive-or), the bit mask (pixels
// outside it keep their latched value) and the map mask.
#pragma once
#include <array>
#include <cstddef>
#include <compare>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "platform/video/framebuffer.hpp"

namespace tb::video {

// Graphics controller register indexes (port 0x3CE) and values.
namespace gc {
constexpr uint8_t kSetReset = 0;
constexpr uint8_t kEnableSetReset = 1;
constexpr uint8_t kColourCompare = 2;
constexpr uint8_t kDataRotate = 3;  // bits 0-2 rotate count, bits 3-4 function
constexpr uint8_t kReadMapSelect = 4;
constexpr uint8_t kMode = 5;        // bits 0-1 write mode, bit 3 read mode
constexpr uint8_t kMisc = 6;
constexpr uint8_t kColourDontCare = 7;
constexpr uint8_t kBitMask = 8;
constexpr uint8_t kRegisterCount = 9;

constexpr uint8_t kReplace = 0x00;  // function select values of kDataRotate
constexpr uint8_t kAnd = 0x08;
constexpr uint8_t kOr = 0x10;
constexpr uint8_t kXor = 0x18;
}  // namespace gc

// One plane of the video memory: its 64 KB as a random-access range. The
// planes are kept interleaved, the four bytes of one offset side by side, so
// that a pixel's colour is one memory word (see PlanarFramebuffer::cells).
template <class Byte>
class PlaneView {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = uint8_t;
        using difference_type = std::ptrdiff_t;
        using reference = Byte&;
        using pointer = Byte*;

        iterator() = default;
        explicit iterator(Byte* p) : p_(p) {}
        Byte& operator*() const { return *p_; }
        Byte& operator[](difference_type n) const { return p_[n * kStride]; }
        iterator& operator++() { return p_ += kStride, *this; }
        iterator operator++(int) { iterator t = *this; ++*this; return t; }
        iterator& operator--() { return p_ -= kStride, *this; }
        iterator operator--(int) { iterator t = *this; --*this; return t; }
        iterator& operator+=(difference_type n) { return p_ += n * kStride, *this; }
        iterator& operator-=(difference_type n) { return p_ -= n * kStride, *this; }
        friend iterator operator+(iterator i, difference_type n) { return i += n; }
        friend iterator operator+(difference_type n, iterator i) { return i += n; }
        friend iterator operator-(iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(iterator a, iterator b) { return (a.p_ - b.p_) / kStride; }
        friend bool operator==(iterator a, iterator b) { return a.p_ == b.p_; }
        friend auto operator<=>(iterator a, iterator b) { return a.p_ <=> b.p_; }

    private:
        Byte* p_ = nullptr;
    };

    static constexpr std::ptrdiff_t kStride = 4;
    static constexpr size_t kSize = 0x10000;

    explicit PlaneView(Byte* first) : first_(first) {}
    Byte& operator[](size_t offset) const { return first_[offset * kStride]; }
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(first_ + kSize * kStride); }
    static constexpr size_t size() { return kSize; }

private:
    Byte* first_;
};

class PlanarFramebuffer final : public Framebuffer {
public:
    static constexpr int kPlanes = 4;
    static constexpr size_t kPlaneSize = 0x10000;
    static constexpr int kBytesPerRow = 80;

    // mode: Mode::ega_640x350 or Mode::vga_640x480 (std::invalid_argument otherwise).
    explicit PlanarFramebuffer(Mode mode);

    static constexpr size_t byte_offset(int x, int y) {
        return static_cast<size_t>(y) * kBytesPerRow + static_cast<size_t>(x >> 3);
    }
    static constexpr uint8_t bit_mask(int x) { return static_cast<uint8_t>(0x80 >> (x & 7)); }

    // Bytes of one plane that the visible page covers: 28000 (EGA), 38400 (VGA).
    size_t page_size() const { return static_cast<size_t>(height()) * kBytesPerRow; }

    // Processor access to the A000 window through the graphics controller.
    uint8_t read(uint16_t offset);
    void write(uint16_t offset, uint8_t data);

    void set_gc_register(uint8_t index, uint8_t value);  // an index past 8 is ignored
    uint8_t gc_register(uint8_t index) const;
    void set_map_mask(uint8_t planes) { map_mask_ = planes & 0x0F; }
    uint8_t map_mask() const { return map_mask_; }
    const std::array<uint8_t, kPlanes>& latches() const { return latches_; }
    // The register values a mode set leaves: write mode 0, replace, no
    // rotation, set/reset off, bit mask 0xFF, all planes enabled.
    void reset_registers();

    // The planes as they stand, for tests and for saving and restoring blocks.
    PlaneView<uint8_t> plane(int p) { return PlaneView<uint8_t>(bytes_.data() + p); }
    PlaneView<const uint8_t> plane(int p) const { return PlaneView<const uint8_t>(bytes_.data() + p); }

    // The memory as it is kept: for each offset the bytes of planes 0..3 in
    // turn (4 * kPlaneSize bytes), so the four plane bytes of an offset read
    // and write as one little-endian 32-bit word, plane p in bits 8p..8p+7.
    uint8_t* cells() { return bytes_.data(); }
    const uint8_t* cells() const { return bytes_.data(); }

    uint8_t pixel(int x, int y) const override;
    void put_pixel(int x, int y, uint8_t colour) override;
    void row_colours(int y, uint8_t* out) const override;
    void clear() override;  // all planes; registers and latches stay
    std::span<const Rgb> palette() const override { return default_16_colour_palette(); }

private:
    uint8_t combine(uint8_t source, uint8_t latch) const;

    uint8_t& at(int p, size_t offset) { return bytes_[offset * kPlanes + static_cast<size_t>(p)]; }
    uint8_t at(int p, size_t offset) const { return bytes_[offset * kPlanes + static_cast<size_t>(p)]; }

    std::vector<uint8_t> bytes_;
    std::array<uint8_t, gc::kRegisterCount> gc_{};
    std::array<uint8_t, kPlanes> latches_{};
    uint8_t map_mask_ = 0x0F;
};

}  // namespace tb::video
