#include "common/replacement_file.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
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

// The private names of a finished replacement on its way to the target:
// ".NAME.new-" and six random letters and digits.
constexpr std::string_view kFinishedMark = "new-";

// A finished replacement left by a process killed between its link and its
// rename (a window of a few hundred microseconds) is removed by the next
// replacement of the same target, once it is old enough not to be another
// writer's, still on its way.
constexpr int kStaleSeconds = 2;

void remove_stale_finished(const std::string& target) {
    const std::size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string prefix =
        "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + "." + std::string(kFinishedMark);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
        struct stat st {};
        const std::string path = dir + "/" + e->d_name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_ctime >= kStaleSeconds)
            ::unlink(path.c_str());
    }
    ::closedir(d);
}

// ".NAME.MARKXXXXXX" beside PATH with six random letters and digits.
std::string private_name(const std::string& path, std::string_view mark = {}) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char noise[6] = {};
    if (::getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise))
        for (unsigned char& c : noise) c = static_cast<unsigned char>(std::rand());
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name += '.';
    name += slash == std::string::npos ? path : path.substr(slash + 1);
    name += '.';
    name += mark;
    for (unsigned char c : noise) name += kLetters[c % (sizeof kLetters - 1)];
    return name;
}

// fsync is refused by some special file systems and by FIFOs; that is no failure.
bool synced(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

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

bool ReplacementFile::open_direct(const std::string& target, bool fifo) {
    // A FIFO opened for reading as well would never wait for its reader.
    int fd = fifo ? -1 : ::open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    fd_ = fd;
    kind_ = Kind::Direct;
    target_ = target;
    return true;
}

bool ReplacementFile::create(const std::string& named, mode_t mode) {
    abandon();
    std::string target = named;
    struct stat st {};
    const bool exists = ::stat(named.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        // A directory cannot be replaced by a file; say so now, not at the rename.
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) return open_direct(named, S_ISFIFO(st.st_mode));
    struct stat link {};
    if (exists && ::lstat(named.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(named.c_str(), resolved)) target = resolved;
    }

    const std::string dir = directory_of(target);
    remove_stale_finished(target);
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
        kind_ = Kind::Unnamed;
    } else {
        // Only a file system without unnamed files gets a named one.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        std::string temp = private_name(target);
        temp.replace(temp.size() - 6, 6, "XXXXXX");
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return false;
        kind_ = Kind::Named;
        temp_ = std::move(temp);
    }
    fd_ = fd;
    target_ = std::move(target);
    // Both ways of creating apply the umask or make the file private; give
    // it the mode asked for.
    if (::fchmod(fd_, mode) != 0) {
        const int err = errno;
        abandon();
        errno = err;
        return false;
    }
    return true;
}

// Gives the unnamed file its name: straight at the target where none stands,
// else at a private name that is then renamed over the target.
int ReplacementFile::link_into_place() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    auto link_as = [&](const std::string& name) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        // Without /proc the descriptor itself can be linked (needs privilege).
        return errno == ENOENT && ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
    };
    struct stat st {};
    if (::lstat(target_.c_str(), &st) != 0 && errno == ENOENT) {
        if (link_as(target_)) return 0;
        if (errno != EEXIST) return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = private_name(target_, kFinishedMark);
        if (!link_as(temp)) {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (std::rename(temp.c_str(), target_.c_str()) == 0) return 0;
        const int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        return -1;
    }
    errno = EEXIST;
    return -1;
}

void ReplacementFile::written(std::size_t count) {
    constexpr std::size_t kWritebackSpan = 4u << 20;
    unsynced_ += count;
    if (unsynced_ < kWritebackSpan || fd_ < 0 || kind_ == Kind::Direct) return;
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    unsynced_ = 0;
}

int ReplacementFile::commit() {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    bool placed = synced(fd_);
    if (placed && kind_ == Kind::Unnamed) placed = link_into_place() == 0;
    if (placed && kind_ == Kind::Named) placed = std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!placed) {
        const int err = errno;
        abandon();
        errno = err;
        return -1;
    }
    if (kind_ != Kind::Direct) sync_directory(directory_of(target_));
    const int fd = fd_;
    fd_ = -1;
    kind_ = Kind::None;
    temp_.clear();
    return fd;
}

void ReplacementFile::abandon() {
    if (fd_ < 0) return;
    const int err = errno;
    ::close(fd_);
    if (kind_ == Kind::Named) ::unlink(temp_.c_str());
    fd_ = -1;
    kind_ = Kind::None;
    temp_.clear();
    errno = err;
}

bool ReplacementStream::create(const std::string& target, mode_t mode) {
    abandon();
    if (!file_.create(target, mode)) return false;
    const int copy = ::dup(file_.fd());
    // A FIFO is open for writing only.
    const bool readable = copy >= 0 && (::fcntl(copy, F_GETFL) & O_ACCMODE) == O_RDWR;
    if (copy >= 0) stream_ = ::fdopen(copy, readable ? "w+b" : "wb");
    if (!stream_) {
        const int err = errno;
        if (copy >= 0) ::close(copy);
        file_.abandon();
        errno = err;
        return false;
    }
    return true;
}

bool ReplacementStream::commit() {
    if (!stream_) {
        errno = EBADF;
        return false;
    }
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const int err = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        file_.abandon();
        errno = written ? errno : err;
        return false;
    }
    const int fd = file_.commit();
    return fd >= 0 && ::close(fd) == 0;
}

void ReplacementStream::abandon() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    file_.abandon();
}

bool replace_file(const std::string& path, std::string_view bytes) {
    ReplacementFile file;
    if (!file.create(path) || !write_all(file.fd(), bytes)) return false;
    const int fd = file.commit();
    if (fd < 0) return false;
    return ::close(fd) == 0;
}

}  // namespace tb
