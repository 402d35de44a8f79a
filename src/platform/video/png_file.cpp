#include "platform/video/png_file.hpp"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/exit_request.hpp"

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

    std::string temp = path.string() + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        throw Error("cannot write " + path.string() + ": " + errno_text());
    FILE* f = fdopen(fd, "wb");
    bool ok = f != nullptr;
    if (ok) {
        ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        ok = (std::fflush(f) == 0) && ok;
        ok = (std::fclose(f) == 0) && ok;
    } else {
        close(fd);
    }
    // mkstemp makes the file readable by its owner only; a picture is not secret.
    const mode_t mask = umask(0);
    umask(mask);
    ok = ok && chmod(temp.c_str(), 0666 & ~mask) == 0;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string reason = errno_text();
        std::remove(temp.c_str());
        throw Error("cannot write " + path.string() + ": " + reason);
    }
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
