// rasterpng: a page of the raster printer/plotter driver as a PNG picture.
//   rasterpng BYTES IN OUT.png
// IN holds the page's raster lines as the driver sends them with SWAP 0 and
// no START, PRE, POST or STOP bytes: BYTES bytes a line, 8 dots a byte, the
// first dot in the top bit. Each line becomes a row of the picture, a dot
// black on white. Exit status 0 on success, 2 on bad input or usage.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/exit_request.hpp"
#include "platform/video/png_file.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: rasterpng BYTES IN OUT.png\n", stderr);
        return 2;
    }
    long bytes = std::strtol(argv[1], nullptr, 10);
    if (bytes < 1 || bytes > 65535) {
        std::fprintf(stderr, "rasterpng: BYTES must be 1 to 65535, not %s\n", argv[1]);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rasterpng: %s: cannot open\n", argv[2]);
        return 2;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t line = static_cast<size_t>(bytes);
    if (data.empty() || data.size() % line != 0) {
        std::fprintf(stderr, "rasterpng: %s: %zu bytes are no whole number of %ld-byte lines\n", argv[2],
                     data.size(), bytes);
        return 2;
    }
    tb::video::RgbImage image;
    image.width = static_cast<int>(8 * line);
    image.height = static_cast<int>(data.size() / line);
    image.rgb.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3, 255);
    for (size_t i = 0; i < data.size(); ++i)
        for (int bit = 0; bit < 8; ++bit)
            if (data[i] & (0x80 >> bit)) {
                size_t p = ((i / line) * 8 * line + (i % line) * 8 + static_cast<size_t>(bit)) * 3;
                image.rgb[p] = image.rgb[p + 1] = image.rgb[p + 2] = 0;
            }
    try {
        tb::video::write_png(image, argv[3]);
    } catch (const tb::Error& e) {
        std::fprintf(stderr, "rasterpng: %s\n", e.what());
        return 2;
    }
    return 0;
}
