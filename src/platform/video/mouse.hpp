// The mouse driver services a screen driver uses, in the pixel coordinates
// of the framebuffer shown: reset (is there a mouse?), buttons and position,
// set position, horizontal and vertical range.
#pragma once
#include <cstdint>

namespace tb::video {

namespace mouse_button {
constexpr uint16_t kLeft = 1;
constexpr uint16_t kRight = 2;
constexpr uint16_t kMiddle = 4;
}  // namespace mouse_button

struct MouseState {
    uint16_t buttons = 0;  // mouse_button bits held down
    int x = 0;
    int y = 0;
    friend bool operator==(const MouseState&, const MouseState&) = default;
};

class Mouse {
public:
    virtual ~Mouse() = default;
    // True when a mouse is there. Makes the ranges the whole screen and puts
    // the pointer in its middle.
    virtual bool reset() = 0;
    // Buttons and position. A press that ended since the last call is still
    // reported once, so a quick click between two calls is not lost.
    virtual MouseState state() = 0;
    virtual void set_position(int x, int y) = 0;  // kept within the ranges
    virtual void set_horizontal_range(int min, int max) = 0;
    virtual void set_vertical_range(int min, int max) = 0;
};

// The pointer position and ranges as a mouse driver keeps them: the
// position always lies within the ranges; a range given upside down is
// turned round.
class PointerModel {
public:
    void reset(int width, int height) {
        x_min_ = 0;
        x_max_ = width > 0 ? width - 1 : 0;
        y_min_ = 0;
        y_max_ = height > 0 ? height - 1 : 0;
        move_to(width / 2, height / 2);
    }
    void set_horizontal_range(int min, int max) {
        x_min_ = min < max ? min : max;
        x_max_ = min < max ? max : min;
        move_to(x_, y_);
    }
    void set_vertical_range(int min, int max) {
        y_min_ = min < max ? min : max;
        y_max_ = min < max ? max : min;
        move_to(x_, y_);
    }
    void move_to(int x, int y) {
        x_ = x < x_min_ ? x_min_ : x > x_max_ ? x_max_ : x;
        y_ = y < y_min_ ? y_min_ : y > y_max_ ? y_max_ : y;
    }
    int x() const { return x_; }
    int y() const { return y_; }

private:
    int x_min_ = 0, x_max_ = 0, y_min_ = 0, y_max_ = 0;
    int x_ = 0, y_ = 0;
};

// No mouse: reset says so; the rest does nothing.
class NoMouse final : public Mouse {
public:
    bool reset() override { return false; }
    MouseState state() override { return {}; }
    void set_position(int, int) override {}
    void set_horizontal_range(int, int) override {}
    void set_vertical_range(int, int) override {}
};

}  // namespace tb::video
