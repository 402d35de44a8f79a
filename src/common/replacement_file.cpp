#include "common/replacement_file.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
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

// The private names beside a target: ".NAME.new-" and six random letters
// and digits for a finished replacement on its way to the target (linked,
// not yet renamed), ".NAME.tmp-" and six for one written under a name on a
// file system without unnamed files. NAME is cut where the whole would not
// fit in a directory entry.
constexpr std::string_view kFinishedMark = "new-";
constexpr std::string_view kNamedMark = "tmp-";
constexpr std::size_t kNoiseLength = 6;
// is_private_name reads either mark with the one length.
static_assert(kFinishedMark.size() == kNamedMark.size());

bool is_noise(std::string_view s) {
    if (s.size() != kNoiseLength) return false;
    for (const char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// True for a name of the forms above.
bool is_private_name(std::string_view name) {
    const std::size_t tail = 1 + kFinishedMark.size() + kNoiseLength;  // ".new-XXXXXX"
    if (name.size() < 1 + tail || name[0] != '.') return false;
    const std::string_view end = name.substr(name.size() - tail);
    const std::string_view mark = end.substr(1, kFinishedMark.size());
    return end[0] == '.' && (mark == kFinishedMark || mark == kNamedMark) && is_noise(end.substr(1 + mark.size()));
}

// ".NAME.MARKXXXXXX" beside PATH with six random letters and digits.
std::string private_name(const std::string& path, std::string_view mark) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char noise[kNoiseLength] = {};
    if (::getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise))
        for (unsigned char& c : noise) c = static_cast<unsigned char>(std::rand());
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string_view base = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    const std::size_t room = NAME_MAX - (2 + mark.size() + kNoiseLength);
    if (base.size() > room) base = base.substr(0, room);
    name += '.';
    name += base;
    name += '.';
    name += mark;
    for (unsigned char c : noise) name += kLetters[c % (sizeof kLetters - 1)];
    return name;
}

// A replacement holds an exclusive lock on its file from creation until the
// descriptor is closed, so a private name whose file nobody locks belongs to
// a process that died. Such a file is removed once it is also a little old:
// a named replacement is locked right after it is created.
constexpr int kStaleSeconds = 2;

bool owner_gone(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool gone = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return gone;
}

// The file a link at PATH leads to, when it leads to one; else PATH.
std::string followed(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

}  // namespace

int sweep_stale_replacements(const std::string& dir, time_t now) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        if (!is_private_name(e->d_name)) continue;
        struct stat st {};
        const std::string path = (dir == "/" ? "" : dir) + "/" + e->d_name;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || now - st.st_ctime < kStaleSeconds) continue;
        if (owner_gone(path) && ::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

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
    if (exists) target = followed(named);

    const std::string dir = directory_of(target);
    sweep_stale_replacements(dir, ::time(nullptr));
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
        kind_ = Kind::Unnamed;
    } else {
        // Only a file system without unnamed files gets a named one.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        std::string temp = private_name(target, kNamedMark);
        temp.replace(temp.size() - kNoiseLength, kNoiseLength, "XXXXXX");
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return false;
        kind_ = Kind::Named;
        temp_ = std::move(temp);
    }
    fd_ = fd;
    target_ = std::move(target);
    // The lock tells a sweep that its owner lives; where the file system
    // has no locks, the sweep cannot take one either and removes nothing.
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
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
// else (REPLACE) at a private name that is then renamed over the target.
int ReplacementFile::link_into_place(bool replace) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    auto link_as = [&](const std::string& name) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        // Without /proc the descriptor itself can be linked (needs privilege).
        return errno == ENOENT && ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
    };
    struct stat st {};
    if (!replace || (::lstat(target_.c_str(), &st) != 0 && errno == ENOENT)) {
        if (link_as(target_)) return 0;
        if (errno != EEXIST || !replace) return -1;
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

void ReplacementFile::retarget(const std::string& target) {
    if (fd_ < 0 || kind_ == Kind::Direct) return;
    struct stat st {};
    target_ = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? followed(target) : target;
}

void ReplacementFile::written(std::size_t count) {
    constexpr std::size_t kWritebackSpan = 4u << 20;
    unsynced_ += count;
    if (unsynced_ < kWritebackSpan || fd_ < 0 || kind_ == Kind::Direct) return;
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    unsynced_ = 0;
}

// A named replacement that must not replace is linked to the target (a
// link never replaces) and its own name removed; a file system without hard
// links gets a look and a rename.
int ReplacementFile::place(bool replace) {
    if (kind_ == Kind::Unnamed) return link_into_place(replace);
    if (kind_ != Kind::Named) return 0;
    if (replace) return std::rename(temp_.c_str(), target_.c_str());
    if (::link(temp_.c_str(), target_.c_str()) == 0) return ::unlink(temp_.c_str()), 0;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return -1;
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0) return errno = EEXIST, -1;
    return std::rename(temp_.c_str(), target_.c_str());
}

int ReplacementFile::commit() { return finish(true); }

int ReplacementFile::commit_new() { return finish(false); }

int ReplacementFile::finish(bool replace) {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    // fsync is refused by some special file systems; that is no failure.
    bool placed = sync_(fd_) == 0 || errno == EINVAL || errno == EROFS;
    if (placed && kind_ == Kind::Direct && !replace) placed = (errno = EEXIST, false);
    if (placed) placed = place(replace) == 0;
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
        // A stream whose earlier write failed may flush without an error now.
        errno = written ? errno : (err ? err : EIO);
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
