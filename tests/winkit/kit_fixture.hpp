// A window kit on a console whose keys come from a script and whose output
// is not a terminal: nothing is drawn, the cells are composed as usual.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/console.hpp"
#include "winkit/window_kit.hpp"

namespace tb::test {

class KitFixture {
public:
    explicit KitFixture(const std::string& keys = "") {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
        in_r_ = in[0], in_w_ = in[1], out_r_ = out[0], out_w_ = out[1];
        type(keys);
        console_ = std::make_unique<Console>(in_r_, out_w_);
        kit_ = std::make_unique<WindowKit>(*console_);
        kit_->winit();
    }
    ~KitFixture() {
        kit_.reset();
        console_.reset();
        for (int fd : {in_r_, in_w_, out_r_, out_w_})
            if (fd >= 0) ::close(fd);
    }
    void type(const std::string& keys) {
        if (!keys.empty() && ::write(in_w_, keys.data(), keys.size()) != ssize_t(keys.size())) std::abort();
    }
    void end_of_keys() {
        ::close(in_w_);
        in_w_ = -1;
    }
    WindowKit& kit() { return *kit_; }
    // What the console wrote as text so far (not drawn: the output is no terminal).
    std::string output() {
        std::string text;
        char buf[512];
        for (;;) {
            pollfd p{out_r_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            const ssize_t n = ::read(out_r_, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        return text;
    }
    const TextScreen& screen() { return console_->screen(); }

    // H rows of W cells from (COL, ROW) as UTF-8 text.
    std::vector<std::string> rows(int col, int row, int w, int h) {
        std::vector<std::string> out;
        for (int r = row; r < row + h; ++r) out.push_back(screen().text(col, r, w));
        return out;
    }
    Window* open(int left, int right, int top, int bottom, int attr = 0x1F, int border = 2, int lines = 0) {
        Window* w = nullptr;
        int code = kit_->wopen(&w, left, right, top, bottom, lines, attr, 0, -1, border, 0);
        if (code != 0) ADD_FAILURE() << "wopen gave " << code;
        return w;
    }

private:
    int in_r_ = -1, in_w_ = -1, out_r_ = -1, out_w_ = -1;
    std::unique_ptr<Console> console_;
    std::unique_ptr<WindowKit> kit_;
};

}  // namespace tb::test
