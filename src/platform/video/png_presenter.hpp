// The presenter without a window: each wait for a key writes the picture
// presented as screen-NNN.png (NNN from 001) into a directory and reports the
// file's name; keys come from a KeySource. There is no mouse.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/video/presenter.hpp"

namespace tb::video {

// IMAGE stretched down the page to the display's shape ASPECT_W : ASPECT_H
// by repeating whole rows: row j of the result is row j * H / H' of IMAGE.
// An image already as tall as that, or taller, is given back as it is.
RgbImage to_display_shape(const RgbImage& image, int aspect_w, int aspect_h);

// The rows of that stretch: for each row of the result, the row of a picture
// of WIDTH x HEIGHT it repeats. Every row once when no stretch is needed.
std::vector<int> display_shape_rows(int width, int height, int aspect_w, int aspect_h);

class PngPresenter final : public Presenter {
public:
    // dir empty: the current directory (created when missing). keys may be
    // null: every wait then gives Enter. report receives "Screen saved: PATH\n".
    // SHAPE display: the picture is written at the display's shape.
    PngPresenter(std::filesystem::path dir, KeySource* keys, std::function<void(const std::string&)> report,
                 PictureShape shape = PictureShape::grid);

    ScreenChoice kind() const override { return ScreenChoice::png; }
    void present(const Framebuffer& fb) override { shown_ = &fb; }
    Key wait_key() override;
    std::optional<Key> poll_key() override;
    void discard_typeahead() override;
    void pause(std::chrono::milliseconds) override {}
    Mouse& mouse() override { return mouse_; }

    // The name the next picture will get.
    std::filesystem::path next_path() const;
    int pictures_written() const { return written_; }

private:
    std::filesystem::path dir_;
    KeySource* keys_;
    std::function<void(const std::string&)> report_;
    PictureShape shape_;
    const Framebuffer* shown_ = nullptr;
    int written_ = 0;
    NoMouse mouse_;
};

}  // namespace tb::video
