/*
 * Makes a directory named after the process and keeps its paths in a static record that a signal
 * handler can use without allocating. make() creates the directory, then fills the record and
 * installs the handlers with the signals blocked, so the handler cannot see a half-written path.
 * The destructor empties the record before it deletes, and sweep_dead_exports() finds leftovers by
 * the PID in their names.
 */
#include "export/scratch_dir.hpp"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace tb::exporter {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr std::size_t kMaxPath = 4096;

// Reached from the signal handler: the paths to remove, set before the
// handlers are installed and cleared (signals blocked) before the
// directory goes at the normal end.
struct SignalCleanup {
    char dir[kMaxPath]{};
    char input[kMaxPath]{};
    char plot[kMaxPath]{};
    struct sigaction old[sizeof kSignals / sizeof kSignals[0]]{};
    bool installed = false;
};
SignalCleanup cleanup;

// Restricted to calls that are allowed in a signal handler. rmdir() takes an empty directory, so a
// file under another name would keep it in place.
void on_signal(int sig) {
    const int saved = errno;
    if (cleanup.dir[0]) {
        ::unlink(cleanup.input);
        ::unlink(cleanup.plot);
        ::rmdir(cleanup.dir);
    }
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (kSignals[i] == sig) ::sigaction(sig, &cleanup.old[i], nullptr);
    errno = saved;
    // The signal is blocked while its handler runs; without unblocking it, raise() would leave it
    // pending instead of reaching the restored action.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

void block_signals(sigset_t& old) {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, &old);
}

void copy_path(char (&to)[kMaxPath], const std::string& from) {
    std::snprintf(to, sizeof to, "%s", from.c_str());
}

std::string temp_dir() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// "tb-export.PID.XXXXXX": PID, else 0.
pid_t pid_of(std::string_view name) {
    constexpr std::string_view kPrefix = "tb-export.";
    if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
    name.remove_prefix(kPrefix.size());
    const std::size_t dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos || name.size() - dot - 1 != 6) return 0;
    pid_t pid = 0;
    for (const char c : name.substr(0, dot)) {
        // Testing before multiplying caps the result at 1000000009, which fits a 32-bit pid_t.
        if (c < '0' || c > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

}  // namespace

int ScratchDir::sweep_dead_exports() {
    const std::string dir = temp_dir();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const pid_t pid = pid_of(e->d_name);
        // Signal 0 tests for existence without sending anything. EPERM means the process lives
        // under another user, so ESRCH alone counts as dead.
        if (pid <= 0 || (::kill(pid, 0) == 0 || errno != ESRCH)) continue;
        const std::string path = dir + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        std::error_code ec;
        // remove_all() returns the largest unsigned value on an error, so the count alone would
        // look like success.
        if (std::filesystem::remove_all(path, ec) > 0 && !ec) ++removed;
    }
    ::closedir(d);
    return removed;
}

bool ScratchDir::make(const std::function<void(const std::string&)>& problem) {
    if (made()) return true;
    const std::string tmp = temp_dir();
    std::string pattern = tmp + "/tb-export." + std::to_string(::getpid()) + ".XXXXXX";
    // The 16 spare bytes cover "/plot.dad" and its terminator, 10 in all, so copy_path() never
    // truncates.
    if (pattern.size() + 16 >= kMaxPath) {
        problem("cannot make a scratch directory in " + tmp + ": " + std::strerror(ENAMETOOLONG));
        return false;
    }
    if (!::mkdtemp(pattern.data())) {
        problem("cannot make a scratch directory in " + tmp + ": " + std::strerror(errno));
        return false;
    }
    path_ = pattern;
    sigset_t old;
    block_signals(old);
    copy_path(cleanup.dir, path_);
    copy_path(cleanup.input, file(kInput));
    copy_path(cleanup.plot, file(kPlot));
    // Done once per process: a second pass would save on_signal as its own predecessor, and a
    // signal would then never reach the original action.
    if (!cleanup.installed) {
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        for (const int s : kSignals) sigaddset(&sa.sa_mask, s);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            ::sigaction(kSignals[i], nullptr, &cleanup.old[i]);
            // A signal the caller ignores stays ignored (nohup, a shell's
            // background job).
            if (cleanup.old[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &sa, nullptr);
        }
        cleanup.installed = true;
    }
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    return true;
}

ScratchDir::~ScratchDir() {
    if (!made()) return;
    sigset_t old;
    block_signals(old);
    // An empty first byte disarms the handler before the files go.
    cleanup.dir[0] = '\0';
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace tb::exporter
