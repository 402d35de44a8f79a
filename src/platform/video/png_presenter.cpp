/*
 * Each wait_key() saves the framebuffer last given to present() as a numbered PNG, reports its
 * path and then asks the KeySource for a key. The framebuffer is read at the wait, so anything
 * drawn after present() is in the file too. Polling and discarding keys write nothing. The row
 * mapping for the display's shape is a function of its own, which to_display_shape() applies to
 * RGB pictures.
 */
#include "platform/video/png_presenter.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "common/exit_request.hpp"
#include "platform/video/png_file.hpp"

namespace tb::video {

// The wanted height is width * aspect_h / aspect_w to the nearest, but never below height. For 320
// x 200 at 4 : 3 it is (960 + 2) / 4 = 240, and the rows run 0, 0, 1, 2, 3, 4, 5, 5 and so on. An
// aspect of 0 turns the stretch off.
std::vector<int> display_shape_rows(int width, int height, int aspect_w, int aspect_h) {
    int shaped = height;
    if (aspect_w > 0 && aspect_h > 0)
        shaped = std::max(height, static_cast<int>((static_cast<int64_t>(width) * aspect_h + aspect_w / 2) / aspect_w));
    std::vector<int> rows(static_cast<size_t>(shaped));
    for (int y = 0; y < shaped; ++y)
        rows[static_cast<size_t>(y)] = static_cast<int>(static_cast<int64_t>(y) * height / shaped);
    return rows;
}

RgbImage to_display_shape(const RgbImage& image, int aspect_w, int aspect_h) {
    const std::vector<int> rows = display_shape_rows(image.width, image.height, aspect_w, aspect_h);
    // The mapping never has fewer rows than the image, so an equal count means each row stands for
    // itself.
    if (static_cast<int>(rows.size()) == image.height)
        return image;
    RgbImage out;
    out.width = image.width;
    out.height = static_cast<int>(rows.size());
    const size_t row_bytes = static_cast<size_t>(image.width) * 3;
    out.rgb.resize(row_bytes * rows.size());
    for (size_t y = 0; y < rows.size(); ++y)
        std::copy_n(image.rgb.begin() + static_cast<std::ptrdiff_t>(row_bytes * static_cast<size_t>(rows[y])), row_bytes,
                    out.rgb.begin() + static_cast<std::ptrdiff_t>(row_bytes * y));
    return out;
}

PngPresenter::PngPresenter(std::filesystem::path dir, KeySource* keys,
                           std::function<void(const std::string&)> report, PictureShape shape)
    : dir_(std::move(dir)), keys_(keys), report_(std::move(report)), shape_(shape) {}

std::filesystem::path PngPresenter::next_path() const {
    char name[32];
    // Three digits are a minimum: picture 1000 becomes screen-1000.png.
    std::snprintf(name, sizeof name, "screen-%03d.png", written_ + 1);
    return dir_.empty() ? std::filesystem::path(name) : dir_ / name;
}

Key PngPresenter::wait_key() {
    // Before the first present() there is nothing to save and only the key is fetched.
    if (shown_) {
        const std::filesystem::path path = next_path();
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(dir_, ec);
            if (ec)
                throw Error("cannot make the directory " + dir_.string() + ": " + ec.message());
        }
        // The exact grid is encoded straight from the framebuffer with its
        // palette; the display's shape needs the rows repeated first.
        if (shape_ == PictureShape::display)
            write_png(to_display_shape(shown_->to_rgb(), shown_->info().aspect_w, shown_->info().aspect_h), path);
        else
            write_png(*shown_, path);
        // Counted only once the file is written, so a write that throws leaves its number for the
        // next try.
        ++written_;
        const std::string line = "Screen saved: " + path.string() + "\n";
        if (report_) {
            report_(line);
        } else {
            std::fputs(line.c_str(), stdout);
            std::fflush(stdout);
        }
    }
    return keys_ ? keys_->wait_key() : kEnterKey;
}

std::optional<Key> PngPresenter::poll_key() {
    return keys_ ? keys_->poll_key() : std::nullopt;
}

void PngPresenter::discard_typeahead() {
    if (keys_)
        keys_->discard_typeahead();
}

}  // namespace tb::video
