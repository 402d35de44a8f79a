// tb-rude run in-process: its own scratch directory (tests may run in
// parallel) with PATH naming only "bin" inside it, keys from a script (Enter
// after its end), console output into a file, and the screen kept at every
// wait for input so that windows closed again later can be inspected.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/exit_request.hpp"
#include "platform/console.hpp"
#include "platform/text_screen.hpp"
#include "rude/rude_app.hpp"
#include "support/files.hpp"
#include "support/home_test.hpp"

namespace tb::test {

namespace fs = std::filesystem;

// The text of screen row ROW from COL, COUNT cells.
inline std::string row_text(const TextScreen& s, int row, int col = 0, int count = TextScreen::kCols) {
    return s.text(col, row, count);
}

class RudeTest : public HomeTest {
protected:
    // Runs tb-rude on KEYS (terminal bytes; "\n" is Enter) and gives its exit status.
    int run(const std::string& keys) {
        int in[2];
        if (::pipe(in) != 0) std::abort();
        if (::write(in[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
        ::close(in[1]);
        const int out = ::open((home_ / "console.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int status = -1;
        {
            Console console(in[0], out);
            rude::RudeState state(console);
            state.on_input_wait = [this](const TextScreen& s) {
                waits_.push_back(s);
                if (on_wait_) on_wait_(waits_.size());
            };
            try {
                status = rude::run_rude(state);
            } catch (const ExitRequest& r) {
                status = r.status;
            }
            final_ = console.screen();
        }
        ::close(in[0]);
        ::close(out);
        output_ = read_file(home_ / "console.out");
        return status;
    }

    // The screens at waits whose top row shows TITLE.
    std::vector<TextScreen> with_title(std::string_view title) const {
        std::vector<TextScreen> out;
        for (const TextScreen& s : waits_)
            if (row_text(s, 0).find(title) != std::string::npos) out.push_back(s);
        return out;
    }

    std::string cfg() const { return read_file(home_ / "tb-plot.cfg"); }
    void set_cfg(const std::string& text) const { write_file(home_ / "tb-plot.cfg", text); }

    std::vector<TextScreen> waits_;
    std::function<void(std::size_t)> on_wait_;  // called with the number of the wait
    TextScreen final_;
    std::string output_;
};

}  // namespace tb::test
