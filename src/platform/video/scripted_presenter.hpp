// A presenter for tests of screen drivers: keys from a list, a mouse that
// plays back a list of states, and a copy of the picture at every wait for a
// key, so a test can drive a page-end dialogue and look at what was shown.
#pragma once
#include <chrono>
#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/video/presenter.hpp"

namespace tb::video {

class ScriptedMouse final : public Mouse {
public:
    bool present = true;             // what reset() answers
    std::deque<MouseState> script;   // one a state() call; positions are kept within the ranges
    std::vector<std::pair<int, int>> positions_set;  // every set_position, as asked

    void set_screen(int width, int height) {
        width_ = width;
        height_ = height;
    }
    bool reset() override {
        pointer_.reset(width_, height_);
        return present;
    }
    // Throws std::logic_error when the script has run out: a driver waiting
    // for a button would otherwise wait for ever.
    MouseState state() override {
        if (script.empty())
            throw std::logic_error("mouse script ran out");
        const MouseState s = script.front();
        script.pop_front();
        pointer_.move_to(s.x, s.y);
        return {s.buttons, pointer_.x(), pointer_.y()};
    }
    void set_position(int x, int y) override {
        positions_set.emplace_back(x, y);
        pointer_.move_to(x, y);
    }
    void set_horizontal_range(int min, int max) override { pointer_.set_horizontal_range(min, max); }
    void set_vertical_range(int min, int max) override { pointer_.set_vertical_range(min, max); }
    int x() const { return pointer_.x(); }
    int y() const { return pointer_.y(); }

private:
    PointerModel pointer_;
    int width_ = 640;
    int height_ = 480;
};

class ScriptedPresenter final : public Presenter {
public:
    std::deque<Key> keys;                        // when none is left, waits give Enter and polls nothing
    std::vector<RgbImage> pictures;              // the picture at each wait_key
    std::vector<std::chrono::milliseconds> pauses;
    int discards = 0;

    ScreenChoice kind() const override { return ScreenChoice::png; }
    void present(const Framebuffer& fb) override {
        shown_ = &fb;
        mouse_.set_screen(fb.width(), fb.height());
    }
    Key wait_key() override {
        if (shown_)
            pictures.push_back(shown_->to_rgb());
        if (keys.empty())
            return kEnterKey;
        const Key k = keys.front();
        keys.pop_front();
        return k;
    }
    std::optional<Key> poll_key() override {
        if (keys.empty())
            return std::nullopt;
        const Key k = keys.front();
        keys.pop_front();
        return k;
    }
    void discard_typeahead() override { ++discards; }  // the script is not type-ahead
    void pause(std::chrono::milliseconds time) override { pauses.push_back(time); }
    Mouse& mouse() override { return mouse_; }
    ScriptedMouse& scripted_mouse() { return mouse_; }

private:
    const Framebuffer* shown_ = nullptr;
    ScriptedMouse mouse_;
};

}  // namespace tb::video
