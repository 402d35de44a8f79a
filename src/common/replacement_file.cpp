#include "common/replacement_file.hpp"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/write_all.hpp"

namespace tb {

namespace {

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is durable once the directory itself is synced.
void sync_directory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

mode_t kept_file_mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : new_file_mode();
}

bool ReplacementFile::create(const std::string& named, mode_t mode) {
    abandon();
    std::string target = named;
    struct stat st {}, linked {};
    if (::lstat(named.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(named.c_str(), &linked) == 0 &&
        S_ISREG(linked.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(named.c_str(), resolved)) target = resolved;
    }
    // A directory cannot be replaced by a file; say so now, not at the rename.
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    const std::size_t slash = target.find_last_of('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "." + base +
                       ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // mkstemp makes the file private; give it the mode asked for.
    if (::fchmod(fd, mode) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = err;
        return false;
    }
    fd_ = fd;
    target_ = target;
    temp_ = std::move(temp);
    return true;
}

int ReplacementFile::commit() {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    // fsync is refused by some special file systems; that is no failure.
    if ((::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) ||
        std::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        abandon();
        errno = err;
        return -1;
    }
    sync_directory(directory_of(target_));
    const int fd = fd_;
    fd_ = -1;
    temp_.clear();
    return fd;
}

void ReplacementFile::abandon() {
    if (fd_ < 0) return;
    const int err = errno;
    ::close(fd_);
    ::unlink(temp_.c_str());
    fd_ = -1;
    temp_.clear();
    errno = err;
}

bool replace_file(const std::string& path, std::string_view bytes) {
    ReplacementFile file;
    if (!file.create(path) || !write_all(file.fd(), bytes)) return false;
    const int fd = file.commit();
    if (fd < 0) return false;
    return ::close(fd) == 0;
}

}  // namespace tb
