/*
 * Shows a framebuffer in an SDL window and feeds the window's keys and mouse back to the program.
 * present() keeps a pointer to the framebuffer and opens a window for its mode; later calls that
 * wait or poll compare the framebuffer with the last picture and redraw it when it changed. SDL
 * events are handled only inside these calls, where handle() fills the key queue and moves the
 * mouse model, so a program that makes none of them gets neither input nor redraws. Once the
 * window is closed it stays closed, and waiting for a key yields Escape. open_window_presenter()
 * must start SDL's video before a presenter exists, and the presenter's destructor stops it.
 */
#include "platform/video/window_presenter.hpp"

#include <algorithm>
#include <deque>

#include "platform/video/display_probe.hpp"
#include "platform/video/sdl_library.hpp"
#include "platform/video/window_keys.hpp"

namespace tb::video {

// Tries the full width first and falls back to the full height: 1000 x 600 at 4:3 would need 750
// rows, so it becomes 800 x 600 at x 100, y 0. Width and height are at least 1 because
// pointer_from_window() divides by them.
PictureRect fit_picture(int window_w, int window_h, int aspect_w, int aspect_h) {
    int w = window_w;
    int h = static_cast<int>(static_cast<int64_t>(w) * aspect_h / aspect_w);
    if (h > window_h) {
        h = window_h;
        w = static_cast<int>(static_cast<int64_t>(h) * aspect_w / aspect_h);
    }
    return {(window_w - w) / 2, (window_h - h) / 2, std::max(w, 1), std::max(h, 1)};
}

// Tests the next scale before taking it, so scale 1 is used even on a desktop too small for it. A
// 640 x 350 mode at 4:3 on a 1920 x 1080 desktop passes at 1280 x 960 (9600 <= 9720) and stops at
// width 1920 (19200 > 17280), giving 1280 x 960.
PictureRect initial_window_size(const ModeInfo& mode, int desktop_w, int desktop_h) {
    int scale = 1;
    while (true) {
        const int64_t w = static_cast<int64_t>(mode.width) * (scale + 1);
        const int64_t h = w * mode.aspect_h / mode.aspect_w;
        if (w * 10 > static_cast<int64_t>(desktop_w) * 9 || h * 10 > static_cast<int64_t>(desktop_h) * 9)
            break;
        ++scale;
    }
    const int w = mode.width * scale;
    return {0, 0, w, w * mode.aspect_h / mode.aspect_w};
}

namespace {

constexpr Uint32 kRefreshMs = 40;  // while drawing goes on: at most 25 pictures a second

class WindowPresenter;

// Mouse driver view of the window: the presenter pushes motion and buttons in, and the program
// reads them through state(). It has no event source of its own and pumps the owner's events.
class WindowMouse final : public Mouse {
public:
    explicit WindowMouse(WindowPresenter& owner) : owner_(owner) {}
    bool reset() override;
    MouseState state() override;
    void set_position(int x, int y) override;
    void set_horizontal_range(int min, int max) override { pointer_.set_horizontal_range(min, max); }
    void set_vertical_range(int min, int max) override { pointer_.set_vertical_range(min, max); }

    void pointer_at(int x, int y) { pointer_.move_to(x, y); }
    void button(uint8_t sdl_button, bool down) {
        uint16_t bit = 0;
        if (sdl_button == SDL_BUTTON_LEFT)
            bit = mouse_button::kLeft;
        else if (sdl_button == SDL_BUTTON_RIGHT)
            bit = mouse_button::kRight;
        else if (sdl_button == SDL_BUTTON_MIDDLE)
            bit = mouse_button::kMiddle;
        // A button other than these three leaves bit at 0, so both branches then change nothing.
        if (down) {
            held_ |= bit;
            pressed_ |= bit;
        } else {
            held_ &= static_cast<uint16_t>(~bit);
        }
    }
    void release_all() { held_ = 0; }

private:
    WindowPresenter& owner_;
    PointerModel pointer_;
    uint16_t held_ = 0;
    // Keeps a click that goes down and up between two state() calls: held_ is 0 again by then, but
    // this bit still reports the button once.
    uint16_t pressed_ = 0;  // went down since the last state()
};

class WindowPresenter final : public Presenter {
public:
    WindowPresenter(const SdlLibrary& sdl, std::string title) : sdl_(sdl), title_(std::move(title)), mouse_(*this) {}
    // The window goes before the video subsystem it depends on. QuitSubSystem balances the
    // InitSubSystem in open_window_presenter().
    ~WindowPresenter() override {
        destroy_window();
        sdl_.QuitSubSystem(SDL_INIT_VIDEO);
    }

    ScreenChoice kind() const override { return ScreenChoice::window; }
    const SdlLibrary& sdl() const { return sdl_; }

    void present(const Framebuffer& fb) override {
        // Only the address is kept, so the framebuffer must outlive its use here. In return,
        // drawing done after this call appears at the next refresh without another present().
        shown_ = &fb;
        if (closed_)
            return;
        if (!window_ || fb.mode() != window_mode_)
            make_window(fb.info());
        pump();
        refresh(true);
    }

    Key wait_key() override {
        refresh(false);
        while (true) {
            // The queue is emptied before closed_ is looked at, so keys typed before the close
            // still arrive in order, followed by the Escape that close_window() queued. After that
            // each call returns Escape at once instead of waiting for events that cannot come.
            if (!keys_.empty()) {
                const Key k = keys_.front();
                keys_.pop_front();
                return k;
            }
            if (closed_)
                return kEscKey;
            SDL_Event e;
            // The 100 ms limit brings the loop round to refresh() even when no event arrives.
            if (sdl_.WaitEventTimeout(&e, 100))
                handle(e);
            refresh(false);
        }
    }

    std::optional<Key> poll_key() override {
        pump();
        // Limited by kRefreshMs, since a program may poll far more often than a picture is worth
        // comparing and drawing.
        refresh_now_and_then();
        if (keys_.empty())
            return std::nullopt;
        const Key k = keys_.front();
        keys_.pop_front();
        return k;
    }

    void discard_typeahead() override {
        pump();
        keys_.clear();
    }

    void pause(std::chrono::milliseconds time) override {
        refresh(false);
        // A negative time counts as zero. Closing the window ends the pause early.
        const Uint64 end = sdl_.GetTicks64() + static_cast<Uint64>(std::max<int64_t>(time.count(), 0));
        while (!closed_) {
            const Uint64 now = sdl_.GetTicks64();
            if (now >= end)
                break;
            SDL_Event e;
            if (sdl_.WaitEventTimeout(&e, static_cast<int>(std::min<Uint64>(end - now, 100))))
                handle(e);
            refresh(false);
        }
    }

    Mouse& mouse() override { return mouse_; }

    // For the mouse: events in, picture out, and the place of a pixel.
    bool pump() {
        bool any = false;
        SDL_Event e;
        while (sdl_.PollEvent(&e)) {
            handle(e);
            any = true;
        }
        return any;
    }
    void refresh_now_and_then() {
        // Unsigned subtraction keeps the interval right when the 32-bit tick counter wraps round
        // to 0.
        if (sdl_.GetTicks() - last_refresh_ >= kRefreshMs)
            refresh(false);
    }
    // Before the first present() the mouse works in a 640 x 480 area.
    int picture_width() const { return shown_ ? shown_->width() : 640; }
    int picture_height() const { return shown_ ? shown_->height() : 480; }
    void warp_to_pixel(int x, int y) {
        if (!window_ || closed_)
            return;
        const PictureRect r = picture_rect();
        const double sx = window_scale_x(), sy = window_scale_y();
        // The inverse of pointer_from_window(): aims at the pixel's centre in output pixels, then
        // divides by the scale to get the window units SDL expects.
        const double px = r.x + (x + 0.5) * r.w / picture_width();
        const double py = r.y + (y + 0.5) * r.h / picture_height();
        sdl_.WarpMouseInWindow(window_, static_cast<int>(px / sx), static_cast<int>(py / sy));
    }

private:
    void make_window(const ModeInfo& info) {
        destroy_window();
        SDL_Rect usable{0, 0, 1280, 1024};
        if (sdl_.GetDisplayUsableBounds(0, &usable) != 0)
            usable = {0, 0, 1280, 1024};
        const PictureRect size = initial_window_size(info, usable.w, usable.h);
        window_ = sdl_.CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                                   size.h, SDL_WINDOW_RESIZABLE);
        // The queued Escape lets a program that polls for keys notice the failure as well.
        if (!window_) {
            closed_ = true;  // nothing to show on: behave as a closed window
            keys_.push_back(kEscKey);
            return;
        }
        renderer_ = sdl_.CreateRenderer(window_, -1, 0);
        if (!renderer_)
            renderer_ = sdl_.CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        window_mode_ = shown_->mode();
        // The picture is widened by whole multiples to at least the window's
        // size and then smoothed down to it, so rows keep even heights even
        // where the display's shape asks for a fractional stretch.
        kx_ = std::max(1, (size.w + info.width - 1) / info.width);
        // 640 x 350 shown at 1280 x 960 gives kx_ 2 and ky_ 3, a 1280 x 1050 texture smoothed down
        // to 960 rows.
        ky_ = std::max(1, (size.h + info.height - 1) / info.height);
        if (renderer_) {
            texture_ = sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                         info.width * kx_, info.height * ky_);
            if (texture_)
                sdl_.SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        }
        // The new texture holds no picture yet; an empty last_ makes the next refresh() upload
        // one.
        last_ = RgbImage{};
        mouse_.release_all();
    }

    // Releases in reverse order of creation, as a renderer takes its textures with it. Clearing
    // the pointers allows repeated calls and tells the other methods that there is no window.
    void destroy_window() {
        if (texture_)
            sdl_.DestroyTexture(texture_);
        if (renderer_)
            sdl_.DestroyRenderer(renderer_);
        if (window_)
            sdl_.DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            close_window();
            break;
        case SDL_WINDOWEVENT:
            // An exposed or resized window needs drawing although the picture is unchanged, which
            // refresh() would otherwise skip; redraw_ overrides that.
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                close_window();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                redraw_ = true;
            break;
        case SDL_KEYDOWN:
            if (auto k = pc_key_from_sdl(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod))
                keys_.push_back(*k);
            break;
        case SDL_MOUSEMOTION:
            pointer_from_window(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The pointer moves first, so a press is reported at the place where it happened.
            pointer_from_window(e.button.x, e.button.y);
            mouse_.button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        default:
            break;
        }
    }

    void close_window() {
        // SDL can send both a window close and a quit for the last window; only the first may
        // queue an Escape.
        if (closed_)
            return;
        closed_ = true;
        destroy_window();
        keys_.push_back(kEscKey);
        mouse_.release_all();
    }

    // Output pixels per window unit, for example 2.0 when a 640-wide window has 1280 output
    // pixels. Mouse events use window units, picture_rect() output pixels.
    double window_scale_x() const {
        int ww = 1, wh = 1, ow = 1, oh = 1;
        sdl_.GetWindowSize(window_, &ww, &wh);
        sdl_.GetRendererOutputSize(renderer_, &ow, &oh);
        return ww > 0 && ow > 0 ? static_cast<double>(ow) / ww : 1.0;
    }
    double window_scale_y() const {
        int ww = 1, wh = 1, ow = 1, oh = 1;
        sdl_.GetWindowSize(window_, &ww, &wh);
        sdl_.GetRendererOutputSize(renderer_, &ow, &oh);
        return wh > 0 && oh > 0 ? static_cast<double>(oh) / wh : 1.0;
    }

    PictureRect picture_rect() const {
        int ow = 1, oh = 1;
        if (renderer_)
            sdl_.GetRendererOutputSize(renderer_, &ow, &oh);
        const ModeInfo& info = mode_info(window_mode_);
        return fit_picture(ow, oh, info.aspect_w, info.aspect_h);
    }

    void pointer_from_window(int wx, int wy) {
        if (!window_ || !renderer_)
            return;
        const PictureRect r = picture_rect();
        // With a picture 800 wide at x 100 and scale 1, window x 500 becomes 400 and then pixel
        // 320 of 640. A pointer on the border, say at x 50, gives -40 and is clamped to 0.
        const double px = wx * window_scale_x() - r.x;
        const double py = wy * window_scale_y() - r.y;
        const int x = static_cast<int>(px * picture_width() / r.w);
        const int y = static_cast<int>(py * picture_height() / r.h);
        mouse_.pointer_at(std::clamp(x, 0, picture_width() - 1), std::clamp(y, 0, picture_height() - 1));
    }

    void refresh(bool force) {
        // Stamped even when nothing is drawn, because converting and comparing the picture is part
        // of the cost being limited.
        last_refresh_ = sdl_.GetTicks();
        if (!shown_ || !window_ || !renderer_ || !texture_)
            return;
        RgbImage image = shown_->to_rgb();
        if (image == last_ && !force && !redraw_)
            return;
        // A forced redraw of an unchanged picture reuses the texture and skips the upload.
        if (image != last_) {
            upload(image);
            last_ = std::move(image);
        }
        redraw_ = false;
        sdl_.SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Paints the borders that the picture's rectangle leaves free in black.
        sdl_.RenderClear(renderer_);
        const PictureRect r = picture_rect();
        const SDL_Rect dest{r.x, r.y, r.w, r.h};
        sdl_.RenderCopy(renderer_, texture_, nullptr, &dest);
        sdl_.RenderPresent(renderer_);
    }

    void upload(const RgbImage& image) {
        void* pixels = nullptr;
        int pitch = 0;
        if (sdl_.LockTexture(texture_, nullptr, &pixels, &pitch) != 0)
            return;
        auto* out = static_cast<uint8_t*>(pixels);
        const int wide = image.width * kx_;
        for (int y = 0; y < image.height; ++y) {
            // Rows are stepped by pitch, which may exceed the bytes of a picture row. Each source
            // row fills ky_ texture rows: the first is written pixel by pixel, the others are
            // copied from it. With kx_ 2, source pixel 5 lands in bytes 30 to 35.
            uint8_t* row = out + static_cast<size_t>(y) * ky_ * pitch;
            const uint8_t* in = image.rgb.data() + static_cast<size_t>(y) * image.width * 3;
            for (int x = 0; x < image.width; ++x) {
                for (int k = 0; k < kx_; ++k) {
                    uint8_t* p = row + (static_cast<size_t>(x) * kx_ + k) * 3;
                    p[0] = in[x * 3];
                    p[1] = in[x * 3 + 1];
                    p[2] = in[x * 3 + 2];
                }
            }
            for (int k = 1; k < ky_; ++k)
                std::copy(row, row + static_cast<size_t>(wide) * 3, row + static_cast<size_t>(k) * pitch);
        }
        sdl_.UnlockTexture(texture_);
    }

    const SdlLibrary& sdl_;
    std::string title_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Mode window_mode_ = Mode::vga_640x480;
    int kx_ = 1, ky_ = 1;
    const Framebuffer* shown_ = nullptr;
    // The picture last handed to upload(), against which refresh() looks for changes.
    RgbImage last_;
    bool redraw_ = false;
    bool closed_ = false;
    Uint32 last_refresh_ = 0;
    std::deque<Key> keys_;
    WindowMouse mouse_;
};

bool WindowMouse::reset() {
    pointer_.reset(owner_.picture_width(), owner_.picture_height());
    held_ = 0;
    pressed_ = 0;
    return true;
}

// Events are pumped before the snapshot is taken, and pressed_ is cleared after it, so each press
// is reported by at least one call.
MouseState WindowMouse::state() {
    if (!owner_.pump())
        owner_.sdl().Delay(1);  // a driver polls in a tight loop: leave the processor some rest
    owner_.refresh_now_and_then();
    const MouseState s{static_cast<uint16_t>(held_ | pressed_), pointer_.x(), pointer_.y()};
    pressed_ = 0;
    return s;
}

void WindowMouse::set_position(int x, int y) {
    pointer_.move_to(x, y);
    owner_.warp_to_pixel(pointer_.x(), pointer_.y());
    // The warp's own motion event lands on the same pixel; drop it unread so
    // that a position read at once sees the one just set.
    owner_.pump();
    // Sets the position again over any motion the pump handled, since rounding can shift it: with
    // 640 pixels shown 800 wide from x 0, pixel 1 warps to 1 and reads back as 0.
    pointer_.move_to(x, y);
}

}  // namespace

std::unique_ptr<Presenter> open_window_presenter(const std::string& title, std::chrono::milliseconds wait,
                                                 std::string* error) {
    // Tried apart first: a display that never answers would hang this process.
    if (!display_answers(wait, error))
        return nullptr;
    const SdlLibrary* sdl = sdl_library(error);
    if (!sdl)
        return nullptr;
    // Has to come before InitSubSystem, which is when SDL would install its handlers.
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C stays the terminal's
    if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = sdl->GetError();
        return nullptr;
    }
    const char* driver = sdl->GetCurrentVideoDriver();
    if (draws_nowhere(driver ? driver : "")) {
        if (error)
            *error = std::string("SDL's video driver \"") + driver + "\" shows nothing";
        // No presenter exists yet whose destructor would stop the video, so it is stopped here.
        sdl->QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The presenter keeps a reference to the library, not a copy, and from here on its destructor
    // stops the video.
    return std::make_unique<WindowPresenter>(*sdl, title);
}

}  // namespace tb::video
