/*
 * Copies one regular file into a directory by filling a replacement file that takes the final name
 * only at the end. Checks that need no writing come first: an existing target to keep, then the
 * source, then what stands at the target. Signals are held from the clearing of old leftovers
 * until the return, so the copy loop and the commit run as one piece. Each failed step returns
 * with its own error text.
 */
#include "setup/file_copy.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <string_view>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/file_handle.hpp"
#include "common/replacement_file.hpp"
#include "common/write_all.hpp"

namespace tb {

namespace {

// Ctrl+C and the like wait until the file in hand is renamed or removed, so
// that no temporary file is left behind; they take effect right after.
class SignalHold {
public:
    // SIG_BLOCK adds these four to whatever is already blocked; saved_ keeps the former mask, so a
    // signal the caller had blocked stays blocked afterwards.
    SignalHold() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
        ::sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalHold() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t saved_{};
};

std::string failure(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

// Earlier installers copied under ".NAME.XXXXXX" and a kill left that name
// behind; such files of a minute's age or more are removed when NAME is
// installed again.
void remove_earlier_leftovers(const std::string& directory, const std::string& name) {
    const std::string prefix = "." + name + ".";
    // Clearing up is best effort: a directory that cannot be opened is passed over here and does
    // not fail the install.
    DIR* d = ::opendir(directory.c_str());
    if (!d) return;
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        const std::string_view entry(e->d_name);
        // For tb-plot the prefix ".tb-plot." has 9 characters, so only names of exactly 15 go on,
        // such as ".tb-plot.a1B2c3".
        if (entry.size() != prefix.size() + 6 || entry.substr(0, prefix.size()) != prefix) continue;
        const std::string_view tail = entry.substr(prefix.size());
        if (!std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        const std::string path = directory + "/" + e->d_name;
        struct stat st{};
        // lstat judges the entry itself, so a symbolic link is never removed. At 59 seconds a file
        // stays, at 60 it goes; the margin spares a copy still being written.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= 60) ::unlink(path.c_str());
    }
    ::closedir(d);
}

}  // namespace

CopyOutcome install_file(const std::string& from, const std::string& directory, const std::string& name,
                         bool keep_existing, mode_t umask_bits) {
    // The result starts as failed, so the error returns below need only set the text.
    CopyOutcome outcome;
    const std::string final_path = directory + "/" + name;
    if (keep_existing) {
        struct stat st{};
        // lstat also finds a link whose target is gone, so that counts as existing and is kept.
        if (::lstat(final_path.c_str(), &st) == 0) {
            outcome.result = CopyResult::kept_existing;
            return outcome;
        }
    }

    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        outcome.error = failure("cannot read", from, errno);
        return outcome;
    }
    struct stat src{};
    if (::fstat(in.get(), &src) != 0) {
        outcome.error = failure("cannot read", from, errno);
        return outcome;
    }
    if (!S_ISREG(src.st_mode)) {
        outcome.error = from + " is not a regular file";
        return outcome;
    }

    // A link is followed to the file it names, as every writer does; a FIFO
    // or device there would be written into, which no install means.
    struct stat there{};
    if (::stat(final_path.c_str(), &there) == 0 && !S_ISREG(there.st_mode) && !S_ISDIR(there.st_mode)) {
        outcome.error = final_path + " is not a regular file";
        return outcome;
    }

    // Declared before out, hence destroyed after it: on every return the signals are let through
    // only once out is gone.
    SignalHold hold;
    remove_earlier_leftovers(directory, name);
    ReplacementFile out;
    // Only the nine permission bits pass: 0775 with a umask of 022 gives 0755, and set-user-ID is
    // dropped.
    if (!out.create(final_path, (src.st_mode & 0777) & ~umask_bits)) {
        outcome.error = failure("cannot create", final_path, errno);
        return outcome;
    }
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            outcome.error = failure("cannot read", from, errno);
            return outcome;
        }
        if (n == 0) break;
        if (!write_all(out.fd(), buffer.data(), static_cast<std::size_t>(n))) {
            outcome.error = failure("cannot write", final_path, errno);
            return outcome;
        }
        out.written(static_cast<std::size_t>(n));
    }
    // The check at the top can be outdated by now if another process made the file meanwhile. With
    // keep_existing, EEXIST from the commit is therefore reported as kept, not as a failure.
    Fd placed(keep_existing ? out.commit_new() : out.commit());
    if (placed.get() < 0) {
        if (keep_existing && errno == EEXIST) {
            outcome.result = CopyResult::kept_existing;
            return outcome;
        }
        outcome.error = failure("cannot create", final_path, errno);
        return outcome;
    }
    // Some file systems report a failed write only at close, so copied is set after this check.
    if (!placed.close_checked()) {
        outcome.error = failure("cannot write", final_path, errno);
        return outcome;
    }
    outcome.result = CopyResult::copied;
    return outcome;
}

}  // namespace tb
