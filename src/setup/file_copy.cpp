/*
 * Installs one file so that its final name shows either what was there before or the complete new
 * contents. install_file copies the source into a temporary file beside the target, sets its
 * permissions, syncs and closes it, and then gives it the final name. When an existing file is to
 * be kept, commit_keeping does that last step; otherwise a rename replaces what is there. Once the
 * temporary file exists, a failure goes through the lambda abandon, which removes it.
 */
#include "setup/file_copy.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/write_all.hpp"

namespace tb {

namespace {

// Ctrl+C and the like wait until the file in hand is renamed or removed, so
// that no temporary file is left behind; they take effect right after.
class SignalHold {
public:
    SignalHold() {
        // The mask in force before is kept in saved_, so the destructor restores exactly that: a
        // signal the caller had already blocked stays blocked.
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

// Owns one descriptor, with -1 meaning none. Copying is ruled out because two owners would close
// the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result (a late write error shows here).
    bool close_checked() {
        // Ownership is given up whatever close returns, so that the destructor does not close the
        // number a second time.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string failure(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

// Moves TEMP to FINAL unless FINAL exists: a hard link never replaces.
CopyResult commit_keeping(const std::string& temp, const std::string& final_path, int* err) {
    if (::link(temp.c_str(), final_path.c_str()) == 0) {
        ::unlink(temp.c_str());
        return CopyResult::copied;
    }
    if (errno == EEXIST) {
        ::unlink(temp.c_str());
        return CopyResult::kept_existing;
    }
    if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EXDEV) {
        // A file system without hard links: look, then rename.
        struct stat st{};
        if (::lstat(final_path.c_str(), &st) == 0) {
            ::unlink(temp.c_str());
            return CopyResult::kept_existing;
        }
        if (::rename(temp.c_str(), final_path.c_str()) == 0) return CopyResult::copied;
    }
    *err = errno;
    // TEMP still exists here, and install_file removes it. The error is that of link, or that of
    // rename when the fallback was tried.
    return CopyResult::failed;
}

}  // namespace

CopyOutcome install_file(const std::string& from, const std::string& directory, const std::string& name,
                         bool keep_existing, mode_t umask_bits) {
    CopyOutcome outcome;
    const std::string final_path = directory + "/" + name;
    if (keep_existing) {
        struct stat st{};
        // Looking first saves the copy, and a missing source does not matter when the target
        // stays. lstat also counts a symbolic link that leads nowhere as existing. commit_keeping
        // checks again for a file that appears during the copy.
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
    // Asking the open descriptor, not the name, gives the type and mode of the very file that is
    // read.
    if (::fstat(in.get(), &src) != 0) {
        outcome.error = failure("cannot read", from, errno);
        return outcome;
    }
    if (!S_ISREG(src.st_mode)) {
        outcome.error = from + " is not a regular file";
        return outcome;
    }

    SignalHold hold;
    // Being in the target directory keeps the final link or rename within one file system. For
    // tb-plot the pattern ends in .tb-plot.XXXXXX; mkostemp overwrites the X's, so it needs a
    // writable, null-terminated array, from which TEMP then takes the real name.
    std::string temp = directory + "/." + name + ".XXXXXX";
    std::vector<char> templ(temp.begin(), temp.end());
    templ.push_back('\0');
    Fd out(::mkostemp(templ.data(), O_CLOEXEC));
    if (out.get() < 0) {
        outcome.error = failure("cannot create a file in", directory, errno);
        return outcome;
    }
    temp.assign(templ.data());

    // errno arrives as an argument, so the unlink cannot change the reported reason. The result is
    // still failed, its initial value.
    auto abandon = [&](const std::string& what, const std::string& path, int err) {
        ::unlink(temp.c_str());
        outcome.error = failure(what, path, err);
        return outcome;
    };

    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot read", from, errno);
        }
        if (n == 0) break;
        if (!write_all(out.get(), buffer.data(), static_cast<std::size_t>(n))) {
            return abandon("cannot write", final_path, errno);
        }
    }
    // mkostemp makes the file accessible to its owner alone, so the mode must be set. 0777 leaves
    // out the set-user-ID and similar bits; a source of 0775 with a umask of 022 gives 0755.
    if (::fchmod(out.get(), (src.st_mode & 0777) & ~umask_bits) != 0) {
        return abandon("cannot set the permissions of", final_path, errno);
    }
    // The data is forced out before the file gets its real name. EINVAL and EROFS mean that
    // syncing is not supported here, which does not spoil the copy.
    if (::fsync(out.get()) != 0 && errno != EINVAL && errno != EROFS) {
        return abandon("cannot write", final_path, errno);
    }
    if (!out.close_checked()) return abandon("cannot write", final_path, errno);

    if (keep_existing) {
        int err = 0;
        outcome.result = commit_keeping(temp, final_path, &err);
        if (outcome.result == CopyResult::failed) return abandon("cannot create", final_path, err);
        return outcome;
    }
    if (::rename(temp.c_str(), final_path.c_str()) != 0) {
        return abandon("cannot create", final_path, errno);
    }
    outcome.result = CopyResult::copied;
    return outcome;
}

}  // namespace tb
