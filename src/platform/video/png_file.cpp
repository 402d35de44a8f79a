#include "platform/video/png_file.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/exit_request.hpp"
#include "common/replacement_file.hpp"

namespace tb::video {

namespace {

std::string errno_text() { return std::strerror(errno); }

}  // namespace

void write_png(const RgbImage& image, const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;

    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, image.rgb.data(), 0, nullptr))
        throw Error("cannot encode " + path.string() + ": " + png.message);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), 0, nullptr))
        throw Error("cannot encode " + path.string() + ": " + png.message);
    bytes.resize(size);

    // Written under a temporary name and renamed into place: a viewer never
    // sees half a picture.
    if (!replace_file(path.string(), bytes)) throw Error("cannot write " + path.string() + ": " + errno_text());
}

RgbImage read_png(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw Error("cannot read " + path.string() + ": " + png.message);
    png.format = PNG_FORMAT_RGB;
    RgbImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        throw Error("cannot read " + path.string() + ": " + png.message);
    }
    return image;
}

}  // namespace tb::video
