// Fixtures of the screen driver tests: a presenter that plays keys and mouse
// states from a script and keeps a copy of the picture at every wait for a
// key and every timed message, and the engine's side of a driver.
#pragma once
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/device.hpp"
#include "devices/device_test_support.hpp"
#include "devices/screen/screen_driver.hpp"
#include "platform/key.hpp"
#include "platform/video/presenter.hpp"
#include "platform/video/scripted_presenter.hpp"

namespace tb::screen::test {

inline Key fkey(int n) { return Key{static_cast<uint8_t>(scan::kF1 + n - 1), 0}; }
inline const Key kUpKey{scan::kUp, 0}, kDownKey{scan::kDown, 0}, kLeftKey{scan::kLeft, 0}, kRightKey{scan::kRight, 0};

class TestPresenter final : public video::Presenter {
public:
    struct Shot {
        bool pause;  // taken at a timed message, else at a wait for a key
        video::RgbImage picture;
    };
    std::deque<Key> keys;  // when none is left, waits give Enter and polls nothing
    std::vector<Shot> shots;
    std::vector<std::chrono::milliseconds> pauses;
    const video::Framebuffer* shown = nullptr;

    video::ScreenChoice kind() const override { return video::ScreenChoice::png; }
    void present(const video::Framebuffer& fb) override {
        shown = &fb;
        mouse_.set_screen(fb.width(), fb.height());
    }
    Key wait_key() override {
        if (shown) shots.push_back({false, shown->to_rgb()});
        if (keys.empty()) return kEnterKey;
        const Key k = keys.front();
        keys.pop_front();
        return k;
    }
    std::optional<Key> poll_key() override { return std::nullopt; }
    void discard_typeahead() override {}
    void pause(std::chrono::milliseconds time) override {
        pauses.push_back(time);
        if (shown) shots.push_back({true, shown->to_rgb()});
    }
    video::Mouse& mouse() override { return mouse_; }
    video::ScriptedMouse& scripted_mouse() { return mouse_; }

    int waits() const {
        int n = 0;
        for (const Shot& s : shots) n += s.pause ? 0 : 1;
        return n;
    }

private:
    video::ScriptedMouse mouse_;
};

// A screen driver of an adapter kind with its engine-side state; the
// presenter stays reachable for the test.
struct ScreenRig {
    explicit ScreenRig(int kind, bool mouse = false, const std::string& console_keys = "")
        : harness(-1, console_keys) {
        auto p = std::make_unique<TestPresenter>();
        presenter = p.get();
        presenter->scripted_mouse().present = mouse;
        ScreenSetup setup;
        setup.adapter_kind = kind;
        setup.open_presenter = [owned = std::shared_ptr<TestPresenter>(std::move(p))](video::KeySource&) mutable {
            // Handed over once: the driver owns the presenter from here on.
            return std::unique_ptr<video::Presenter>(new ForwardingPresenter(owned));
        };
        driver = std::make_unique<ScreenDriver>(harness.ctx(), std::move(setup));
    }

    // Keeps the test's presenter alive after the driver lets go of it.
    class ForwardingPresenter final : public video::Presenter {
    public:
        explicit ForwardingPresenter(std::shared_ptr<TestPresenter> p) : p_(std::move(p)) {}
        video::ScreenChoice kind() const override { return p_->kind(); }
        void present(const video::Framebuffer& fb) override { p_->present(fb); }
        Key wait_key() override { return p_->wait_key(); }
        std::optional<Key> poll_key() override { return p_->poll_key(); }
        void discard_typeahead() override { p_->discard_typeahead(); }
        void pause(std::chrono::milliseconds t) override { p_->pause(t); }
        video::Mouse& mouse() override { return p_->mouse(); }

    private:
        std::shared_ptr<TestPresenter> p_;
    };

    ScreenDriver& open() {
        driver->open_device();
        driver->set_scaling();
        return *driver;
    }
    void keys(std::initializer_list<Key> ks) { presenter->keys.assign(ks.begin(), ks.end()); }
    PageRequest& request() { return harness.request; }

    tb::test::DriverHarness harness;
    TestPresenter* presenter = nullptr;
    std::unique_ptr<ScreenDriver> driver;
};

}  // namespace tb::screen::test
