/*
 * Turns pictures into PNG data with libpng and reads PNG files back as RGB. Framebuffers, index
 * images, RGB images and row callbacks are first described by a PngSource, whose row function is
 * called once a line from top to bottom. encode_to() sets up the buffers and encode_rows() drives
 * libpng, passing the compressed bytes to a write callback. write_png() collects the whole picture
 * in memory before store() touches the file, while stream_rgb_png() hands the bytes out as they
 * come. Failures travel as C strings up to encode(), which throws them as Error; stream_rgb_png()
 * returns them to its caller.
 */
#include "platform/video/png_file.hpp"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/exit_request.hpp"
#include "common/replacement_file.hpp"

namespace tb::video {

namespace {

std::string errno_text() { return std::strerror(errno); }

// What the encoder needs of a picture: its size, its colours (none: RGB
// rows) and each row as PNG wants it.
struct PngSource {
    int width = 0, height = 0;
    int bit_depth = 8;
    std::span<const Rgb> palette;  // empty: RGB
    int pixels_per_metre = 0;      // above 0: a pHYs chunk
    bool runs = false;             // compress runs only: faster on busy pictures
    std::function<void(int y, uint8_t* row)> row;
    std::size_t row_bytes() const {
        // Paletted rows are rounded up to whole bytes: 5 pixels at 4 bits are 20 bits, so (20 + 7)
        // / 8 = 3 bytes.
        return palette.empty() ? static_cast<std::size_t>(width) * 3
                               : (static_cast<std::size_t>(width) * static_cast<std::size_t>(bit_depth) + 7) / 8;
    }
};

// One object serves as both libpng's I/O pointer and its error pointer. It holds the callback by
// reference, so the callback must outlive the encoding.
struct PngSink {
    const std::function<bool(const uint8_t*, std::size_t)>& write;
    const char* error = nullptr;
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    // png_error() does not return: a refused write goes through on_error() and ends the encoding
    // at the setjmp in encode_rows().
    if (!sink->write(data, length)) png_error(png, "cannot write");
}

// Nothing is buffered on this side. It must still be passed, because with a null flush function
// libpng falls back to its own, which takes the I/O pointer for a FILE.
void no_flush(png_structp) {}

void on_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    sink->error = message;
    // libpng does not allow an error handler to return, so control leaves by the jump.
    png_longjmp(png, 1);
}

// Keeps warnings quiet; without a handler libpng prints them to standard error.
void on_warning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back here, so this frame and the
// ones it jumps over hold nothing that needs a destructor.
const char* encode_rows(const PngSource& src, png_colorp colours, int colour_count, png_bytep row, PngSink& sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    if (!png) return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    // Must come before the calls below, which report failure only by jumping here. png and info
    // are not changed after this point, so their values still hold after the jump and both can be
    // released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return sink.error ? sink.error : "encoding failed";
    }
    png_set_write_fn(png, &sink, append_bytes, no_flush);
    png_set_compression_level(png, 1);
    // One fixed filter spares libpng from trying several on each row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    if (src.runs) png_set_compression_strategy(png, Z_RLE);
    // The colour count alone decides between palette and RGB. The header, palette and resolution
    // must all be set before png_write_info() writes them out.
    png_set_IHDR(png, info, static_cast<png_uint_32>(src.width), static_cast<png_uint_32>(src.height), src.bit_depth,
                 colour_count > 0 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (colour_count > 0) png_set_PLTE(png, info, colours, colour_count);
    if (src.pixels_per_metre > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(src.pixels_per_metre),
                     static_cast<png_uint_32>(src.pixels_per_metre), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < src.height; ++y) {
        // The same buffer serves each row, so the row function has to fill it completely or pixels
        // of the row above remain.
        src.row(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return nullptr;
}

// Owns the vectors on behalf of encode_rows(): the long jump ends in that frame, below this one,
// so their destructors still run after an error. An empty palette gives a count of 0 and thereby
// an RGB picture.
const char* encode_to(const PngSource& src, const std::function<bool(const uint8_t*, std::size_t)>& write) {
    std::vector<png_color> colours;
    for (const Rgb& c : src.palette) colours.push_back(png_color{c.r, c.g, c.b});
    std::vector<png_byte> row(src.row_bytes());
    PngSink sink{write};
    return encode_rows(src, colours.data(), static_cast<int>(colours.size()), row.data(), sink);
}

std::string encode(const PngSource& src, const std::string& name) {
    std::string bytes;
    const auto append = [&bytes](const uint8_t* p, std::size_t n) {
        bytes.append(reinterpret_cast<const char*>(p), n);
        return true;
    };
    // append always accepts the bytes, so an error here comes from the encoding and not from the
    // output.
    if (const char* error = encode_to(src, append)) throw Error("cannot encode " + name + ": " + error);
    return bytes;
}

void store(const std::string& bytes, const std::filesystem::path& path) {
    if (!replace_file(path.string(), bytes)) throw Error("cannot write " + path.string() + ": " + errno_text());
}

// A source in PALETTE's colours (the first 256) whose rows ROW_INDEXES gives
// as colour indexes (row y into out, WIDTH of them), kept in COLOURS; 4 bits
// a pixel when the colours allow. An index past the palette shows as
// to_rgb() shows it.
PngSource paletted_source(int width, int height, std::span<const Rgb> palette, std::vector<uint8_t>& colours,
                          std::function<void(int y, uint8_t* out)> row_indexes) {
    PngSource src;
    src.width = width;
    src.height = height;
    src.palette = palette.size() > 256 ? palette.first(256) : palette;
    src.bit_depth = src.palette.size() <= 16 ? 4 : 8;
    // Scratch space for one row of indexes. The row function keeps a reference to it, so the
    // caller's vector must live until the encoding is done.
    colours.resize(static_cast<std::size_t>(width));
    const std::size_t count = src.palette.size();
    // count and depth are copied into the function, because src is a local that is returned by
    // value.
    src.row = [&colours, count, depth = src.bit_depth, row_indexes = std::move(row_indexes)](int y, uint8_t* out) {
        auto index = [count](uint8_t c) { return palette_index(c, count); };
        row_indexes(y, colours.data());
        const std::size_t n = colours.size();
        if (depth == 8) {
            for (std::size_t i = 0; i < n; ++i) out[i] = index(colours[i]);
            return;
        }
        // Two pixels a byte, the left one in the high half: indexes 3 and 10 give 0x3A. Testing i
        // + 1 < n rather than i < n - 1 keeps a width of 0 from wrapping round.
        for (std::size_t i = 0; i + 1 < n; i += 2)
            out[i / 2] = static_cast<uint8_t>(index(colours[i]) << 4 | index(colours[i + 1]));
        // An odd width leaves one pixel over: with 5 pixels the pairs fill bytes 0 and 1, and the
        // last goes into the high half of byte 2.
        if (n % 2) out[n / 2] = static_cast<uint8_t>(index(colours[n - 1]) << 4);
    };
    return src;
}

}  // namespace

std::string encode_png(const Framebuffer& fb, const std::string& name) {
    std::vector<uint8_t> colours;
    return encode(paletted_source(fb.width(), fb.height(), fb.palette(), colours,
                                  [&fb](int y, uint8_t* out) { fb.row_colours(y, out); }),
                  name);
}

std::string encode_png(const IndexedImage& image, const std::string& name) {
    std::vector<uint8_t> colours;
    const std::size_t w = static_cast<std::size_t>(image.width);
    return encode(paletted_source(image.width, image.height, image.palette, colours,
                                  [&image, w](int y, uint8_t* out) {
                                      std::copy_n(image.index.data() + static_cast<std::size_t>(y) * w, w, out);
                                  }),
                  name);
}

void write_png(const Framebuffer& fb, const std::filesystem::path& path) { store(encode_png(fb, path.string()), path); }

void write_png(const RgbImage& image, const std::filesystem::path& path) {
    PngSource src;
    src.width = image.width;
    src.height = image.height;
    // Refers to src itself for the row length, which works because encode() takes src by reference
    // and finishes before this function returns.
    src.row = [&](int y, uint8_t* out) {
        const std::size_t n = src.row_bytes();
        std::copy_n(image.rgb.data() + static_cast<std::size_t>(y) * n, n, out);
    };
    store(encode(src, path.string()), path);
}

// The palette stays empty, which selects 8-bit RGB. When WRITE returns false the result is "cannot
// write".
const char* stream_rgb_png(const RgbRows& rows, const std::function<bool(const uint8_t*, std::size_t)>& write) {
    PngSource src;
    src.width = rows.width;
    src.height = rows.height;
    src.pixels_per_metre = rows.pixels_per_metre;
    src.runs = true;
    src.row = rows.row;
    return encode_to(src, write);
}

RgbImage read_png(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw Error("cannot read " + path.string() + ": " + png.message);
    // Has to be set between the two read calls: PNG_IMAGE_SIZE below depends on it, and the
    // finishing call converts the file's own format to it.
    png.format = PNG_FORMAT_RGB;
    RgbImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows packed without gaps. With no background given, libpng blends
    // transparent pixels onto what the buffer holds, here the zeros from resize(), so they come
    // out on black.
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        // The message is an array inside png itself and can still be read after this.
        png_image_free(&png);
        throw Error("cannot read " + path.string() + ": " + png.message);
    }
    return image;
}

}  // namespace tb::video
