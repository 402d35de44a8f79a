/*
 * Reads key bytes from a descriptor into a decoder, and sends text to a cell screen, to the output
 * descriptor, or to both. Both key readers take finished keys from the decoder before polling for
 * more bytes. Separate flags track raw mode, the screen and a suspended presenter, so the terminal
 * can be released before an exec and reclaimed if that fails.
 */
#include "platform/console.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

#include "common/write_all.hpp"
#include "platform/terminal.hpp"

namespace tb {

Console::Console() : Console(STDIN_FILENO, STDOUT_FILENO) {}

Console::Console(int in_fd, int out_fd)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      in_tty_(::isatty(in_fd) == 1),
      out_tty_(::isatty(out_fd) == 1),
      presenter_(out_fd) {
    // If the modes cannot be read, raw_wanted_ stays false and enter_raw_mode() does nothing from
    // then on, so an unfilled saved_ is never applied.
    if (in_tty_ && ::tcgetattr(in_fd_, &saved_) == 0) {
        raw_ = saved_;
        // Without ICRNL, Enter arrives as CR; without IXON, Ctrl+S and Ctrl+Q arrive as bytes.
        // ISIG and c_oflag are left alone, which keeps the signal keys and newline output working.
        raw_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK | PARMRK | BRKINT);
        raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
        raw_.c_cc[VMIN] = 1;
        raw_.c_cc[VTIME] = 0;
        raw_wanted_ = true;
        enter_raw_mode();
    }
}

Console::~Console() {
    // Must come first: it draws the final cells, which needs the presenter still active, and
    // release_terminal() would suspend it.
    end_screen();
    release_terminal();
}

void Console::enter_raw_mode() {
    if (!raw_wanted_ || raw_active_) return;
    if (::tcsetattr(in_fd_, TCSADRAIN, &raw_) != 0) return;
    terminal::register_modes(in_fd_, saved_, raw_);
    raw_active_ = true;
}

void Console::release_terminal() {
    // screen_active_ stays true here, so the cells are still composed while the presenter is
    // suspended.
    if (presenter_.active()) {
        presenter_.end();
        presenter_suspended_ = true;
    }
    if (!raw_active_) return;
    ::tcsetattr(in_fd_, TCSADRAIN, &saved_);
    terminal::unregister_modes();
    raw_active_ = false;
}

void Console::reclaim_terminal() {
    enter_raw_mode();
    // A screen ended since the release is not opened again.
    if (presenter_suspended_ && screen_active_) {
        presenter_.begin();
        presenter_.present(screen_);
    }
    presenter_suspended_ = false;
}

void Console::begin_screen() {
    screen_active_ = true;
    if (out_tty_) presenter_.begin();
    present();
}

void Console::end_screen() {
    if (!screen_active_) return;
    present();
    presenter_.end();
    presenter_suspended_ = false;
    screen_active_ = false;
}

void Console::present() {
    if (screen_active_ && presenter_.active()) presenter_.present(screen_);
}

Console::Read Console::read_some(int timeout_ms) {
    pollfd p{in_fd_, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    // An interrupted poll counts as no input, which lets read_key() redraw after a signal.
    if (r < 0) return errno == EINTR ? Read::Nothing : Read::End;
    if (r == 0) return Read::Nothing;
    // A hangup is not tested here: read() still delivers the bytes left in a pipe and then returns
    // 0, which ends the input.
    if (p.revents & POLLNVAL) return Read::End;
    // A terminal gives what was typed; a pipe only the byte asked for (see header).
    char buf[64];
    ssize_t n = ::read(in_fd_, buf, in_tty_ ? sizeof buf : 1);
    if (n > 0) {
        decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
        last_byte_ = std::chrono::steady_clock::now();
        return Read::Data;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Read::Nothing;
    return Read::End;
}

int Console::escape_wait_left_ms() const {
    using namespace std::chrono;
    // Counted from the latest byte: 20 ms after it 30 ms are left, and from 50 ms on the result is
    // 0.
    auto waited = duration_cast<milliseconds>(steady_clock::now() - last_byte_).count();
    return waited >= kEscapeWaitMs ? 0 : static_cast<int>(kEscapeWaitMs - waited);
}

Key Console::read_key() {
    // While the picture is shown, look at the terminal now and then: a
    // resize or a return from a stop needs it drawn anew.
    constexpr int kIdleCheckMs = 250;
    for (;;) {
        // Checked before end_of_input_, so keys flushed at the end come out ahead of the endless
        // Enters.
        if (auto k = decoder_.next()) return *k;
        if (end_of_input_) return kEnterKey;
        const bool holding = decoder_.holding();
        const int idle = presenter_.active() ? kIdleCheckMs : -1;
        switch (read_some(holding ? escape_wait_left_ms() : idle)) {
            case Read::Data: break;
            case Read::Nothing:
                // The time is measured again because poll may have returned early on a signal.
                if (holding && escape_wait_left_ms() == 0) decoder_.flush();
                present();
                break;
            case Read::End:
                decoder_.flush();
                end_of_input_ = true;
                break;
        }
    }
}

std::optional<Key> Console::key_check() {
    for (;;) {
        if (auto k = decoder_.next()) return k;
        if (end_of_input_) return std::nullopt;
        switch (read_some(0)) {
            case Read::Data: continue;
            case Read::End:
                decoder_.flush();
                end_of_input_ = true;
                continue;
            case Read::Nothing: break;
        }
        // After the flush nothing is held, so the next pass returns the key or ends.
        if (!decoder_.holding() || escape_wait_left_ms() > 0) return std::nullopt;
        decoder_.flush();
    }
}

void Console::discard_typeahead() {
    if (!in_tty_) return;
    ::tcflush(in_fd_, TCIFLUSH);
    // Typed keys can sit in the kernel's queue or in the decoder, so both are emptied.
    decoder_.reset();
}

uint8_t Console::wait_key() {
    discard_typeahead();
    return read_key().scan;
}

void Console::clear_text_screen() {
    screen_.clear();
    if (screen_active_) {
        present();
    } else if (out_tty_) {
        write("\x1b[0m\x1b[H\x1b[2J");
    }
}

void Console::write(std::string_view text) {
    if (screen_active_) {
        screen_.teletype(text);
        present();
        if (presenter_.active()) return;
    }
    // Keeps the order with anything written through stdio.
    if (out_fd_ == STDOUT_FILENO) std::fflush(stdout);
    write_all(out_fd_, text);  // nowhere left to report a console that cannot be written
}

void Console::print(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list copy;
    va_copy(copy, ap);
    // The first pass only measures, on a copy, because formatting uses up a va_list. For 5
    // characters the buffer gets 6 bytes, the last for the terminator, which resize() then drops.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        std::string s(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(s.data(), s.size(), format, ap);
        s.resize(static_cast<std::size_t>(n));
        write(s);
    }
    va_end(ap);
}

}  // namespace tb
