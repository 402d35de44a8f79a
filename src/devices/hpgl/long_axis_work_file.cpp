/*
 * Keeps one temporary file of fixed 8-byte records, used in the order create, write,
 * rewind_for_reading, read, remove. create notes the device and inode of the file it opened, and
 * remove compares them with what the name refers to before deleting. With file_ null, the record
 * calls return false.
 */
#include "devices/hpgl/long_axis_work_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/le.hpp"

namespace tb {

bool LongAxisWorkFile::create() {
    remove();
    // A stale file or a link of this name goes; O_EXCL then makes sure the
    // file opened is the one just created.
    if (::unlink(name_.c_str()) != 0 && errno != ENOENT) return false;
    const int fd = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        ::unlink(name_.c_str());
        return false;
    }
    file_ = ::fdopen(fd, "w+b");
    if (!file_) {
        ::close(fd);
        ::unlink(name_.c_str());
        return false;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return true;
}

bool LongAxisWorkFile::write(int32_t x, int32_t y) {
    unsigned char record[8];
    put_le32(record, x);
    put_le32(record + 4, y);
    return file_ && std::fwrite(record, 1, sizeof record, file_) == sizeof record;
}

// A stream's error flag stays set, so ferror also reports a write that failed before this fflush.
bool LongAxisWorkFile::flush() { return file_ && std::fflush(file_) == 0 && !std::ferror(file_); }

bool LongAxisWorkFile::rewind_for_reading() { return flush() && std::fseek(file_, 0, SEEK_SET) == 0; }

bool LongAxisWorkFile::read(int32_t& x, int32_t& y) {
    unsigned char record[8];
    if (!file_ || std::fread(record, 1, sizeof record, file_) != sizeof record) return false;
    x = get_le32(record);
    y = get_le32(record + 4);
    return true;
}

void LongAxisWorkFile::remove() {
    if (!file_) return;
    struct stat st{};
    // The comparison comes before fclose: while the file is open its inode number cannot pass to a
    // new file of the same name.
    if (::lstat(name_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) ::unlink(name_.c_str());
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace tb
