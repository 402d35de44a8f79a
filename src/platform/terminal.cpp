/*
 * Keeps one process-wide record of how to undo the terminal's modes and screen, and applies it at
 * normal exit, on a fatal signal and on a stop. Registering fills half of the record and installs
 * the handlers; they are removed once both halves are cleared. After a stop the same record puts
 * the raw modes and screen back, and a flag tells the main code about it.
 */
#include "platform/terminal.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>

#include "common/write_all.hpp"

namespace tb::terminal {

namespace {

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr std::size_t kMaxBytes = 127;

// Fixed storage, so a signal handler needs no heap memory. The length is in size; no terminator is
// stored.
struct Bytes {
    char data[kMaxBytes + 1];
    std::size_t size;
};

// Reached from the signal handlers; written only while those signals are
// blocked, so a handler never sees it half changed.
struct Registry {
    bool modes_set = false;
    int modes_fd = -1;
    termios saved{};
    termios raw{};
    bool screen_set = false;
    int screen_fd = -1;
    Bytes leave{};
    Bytes reenter{};
    bool handlers_installed = false;
    struct sigaction old_fatal[sizeof kFatalSignals / sizeof kFatalSignals[0]]{};
    struct sigaction old_tstp{};
    bool atexit_done = false;
};

Registry registry;
// Set in the stop handler and polled by normal code, hence the volatile sig_atomic_t.
volatile std::sig_atomic_t resumed = 0;

// The leave bytes go first, and TCSADRAIN lets pending output drain before the modes change. errno
// is kept because a handler may interrupt code that is about to read it.
void give_back() {
    const int saved_errno = errno;
    if (registry.screen_set) write_all(registry.screen_fd, registry.leave.data, registry.leave.size);
    if (registry.modes_set) ::tcsetattr(registry.modes_fd, TCSADRAIN, &registry.saved);
    errno = saved_errno;
}

// Reverses give_back(): raw modes first, then the screen.
void take_again() {
    const int saved_errno = errno;
    if (registry.modes_set) ::tcsetattr(registry.modes_fd, TCSADRAIN, &registry.raw);
    if (registry.screen_set) write_all(registry.screen_fd, registry.reenter.data, registry.reenter.size);
    errno = saved_errno;
}

void on_fatal_signal(int sig) {
    give_back();
    // The disposition the program had before (normally the default action).
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == sig) ::sigaction(sig, &registry.old_fatal[i], nullptr);
    // A signal is blocked while its own handler runs, so the raise below would stay pending
    // without this.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

void on_stop_signal(int) {
    give_back();
    // Only the default action really stops the process, so this handler steps aside and is
    // installed again after the continue.
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);  // stops here until continued
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTSTP, &sa, nullptr);
    take_again();
    // Set last, when the modes and screen are already back.
    resumed = 1;
}

void at_exit() { give_back(); }

// Runs F with the handled signals blocked.
template <class F>
void guarded(F f) {
    // The former mask is restored rather than the signals unblocked, so those the caller had
    // blocked stay blocked.
    sigset_t set, old;
    sigemptyset(&set);
    for (int s : kFatalSignals) sigaddset(&set, s);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_BLOCK, &set, &old);
    f();
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

void install_handlers() {
    if (registry.handlers_installed) return;
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    // A signal the program was started ignoring (nohup) stays ignored.
    auto install = [&](int sig, struct sigaction& old) {
        ::sigaction(sig, nullptr, &old);
        // The old action is saved even when it is to ignore, so removal can treat each signal
        // alike.
        if (old.sa_handler != SIG_IGN) ::sigaction(sig, &sa, nullptr);
    };
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) install(kFatalSignals[i], registry.old_fatal[i]);
    sa.sa_handler = on_stop_signal;
    install(SIGTSTP, registry.old_tstp);
    registry.handlers_installed = true;
    // An atexit registration cannot be withdrawn, so this flag outlasts the handlers and prevents
    // a second one when they are installed again.
    if (!registry.atexit_done) {
        std::atexit(at_exit);
        registry.atexit_done = true;
    }
}

void remove_handlers_if_idle() {
    // Modes and screen share the handlers, so clearing one while the other is set leaves them in
    // place.
    if (!registry.handlers_installed || registry.modes_set || registry.screen_set) return;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        ::sigaction(kFatalSignals[i], &registry.old_fatal[i], nullptr);
    ::sigaction(SIGTSTP, &registry.old_tstp, nullptr);
    registry.handlers_installed = false;
}

void set_bytes(Bytes& b, std::string_view s) {
    // Longer input is cut: 200 bytes are stored as the first 127.
    b.size = s.size() < kMaxBytes ? s.size() : kMaxBytes;
    std::memcpy(b.data, s.data(), b.size);
}

}  // namespace

void register_modes(int fd, const termios& saved, const termios& raw) {
    guarded([&] {
        registry.modes_fd = fd;
        registry.saved = saved;
        registry.raw = raw;
        registry.modes_set = true;
        install_handlers();
    });
}

void unregister_modes() {
    guarded([] {
        registry.modes_set = false;
        remove_handlers_if_idle();
    });
}

void register_screen(int fd, std::string_view leave, std::string_view reenter) {
    guarded([&] {
        registry.screen_fd = fd;
        set_bytes(registry.leave, leave);
        set_bytes(registry.reenter, reenter);
        registry.screen_set = true;
        install_handlers();
    });
}

void unregister_screen() {
    guarded([] {
        registry.screen_set = false;
        remove_handlers_if_idle();
    });
}

// The record stays registered, so a later exit or signal applies it again.
void restore_now() { guarded([] { give_back(); }); }

// Reading clears the flag, so a resume is reported once; several before a call count as one.
bool take_resumed() {
    if (!resumed) return false;
    resumed = 0;
    return true;
}

}  // namespace tb::terminal
