// A file that replaces another only once it is complete. On file systems
// that can, it is created unnamed (O_TMPFILE) in the target's directory and
// linked to its name by commit(), so a process killed meanwhile leaves
// nothing behind; elsewhere it is written under a private temporary name and
// renamed over the target. Over an existing target the finished file is
// linked to a private name and renamed: a kill between the two leaves that
// name. Private names fit a directory entry whatever the target's length.
// A replacement locks its file while it is open, so the next replacement
// in the directory removes private files whose writer died. Until commit()
// the target stays as it was; a replacement that is dropped without
// commit() is removed.
//
// A target that exists and is not a regular file (a character device, a
// FIFO) cannot be replaced without destroying it: it is opened and written
// straight, and commit() only hands the descriptor over.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <ctime>
#include <sys/types.h>
#include <unistd.h>

namespace tb {

// Removes from DIR the private files of replacements whose writers died
// (unlocked and changed at least two seconds before NOW); returns how many.
// Every create() sweeps its target's directory.
int sweep_stale_replacements(const std::string& dir, time_t now);

// The mode a file created now gets: 0666 less the umask.
mode_t new_file_mode();
// The mode a replacement of PATH keeps: that of the file there, else new_file_mode().
mode_t kept_file_mode(const std::string& path);

class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile() { abandon(); }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the replacement of TARGET, open for reading and writing, with
    // MODE. A TARGET that is a symbolic link to a regular file is followed:
    // that file is the one replaced; a link to a device or FIFO leads to it
    // as well; a dangling link is itself replaced. False with errno set when
    // it cannot be created (EISDIR for a directory).
    bool create(const std::string& target, mode_t mode = new_file_mode());

    int fd() const { return fd_; }
    const std::string& target() const { return target_; }
    // True when the target is a device or FIFO written in place.
    bool direct() const { return kind_ == Kind::Direct; }

    // Makes the replacement, when committed, replace TARGET (a name in the
    // same file system) instead. Nothing for a device or FIFO written in place.
    void retarget(const std::string& target);

    // Tells the replacement that COUNT more bytes were written to fd(). Every
    // few megabytes the disk is started on them, so that commit()'s sync
    // has only the tail left to wait for.
    void written(std::size_t count);

    // Syncs the data and puts it in the target's place. Returns the
    // descriptor, still open and now on the target, which passes to the
    // caller to close; -1 with errno set on failure, the replacement then
    // removed and the target as it was.
    int commit();
    // As commit(), but only where nothing stands at the target: -1 with
    // errno EEXIST, the replacement removed, when something does.
    int commit_new();
    // Closes and removes the replacement (nothing when none is open). A
    // device or FIFO written in place is only closed.
    void abandon();

    // The call commit() syncs the data with (fsync unless a test puts a
    // failing one in its place).
    using SyncCall = int (*)(int fd);
    void use_sync(SyncCall sync) { sync_ = sync; }

private:
    enum class Kind { None, Unnamed, Named, Direct };
    bool open_direct(const std::string& target, bool fifo);
    int link_into_place(bool replace);
    int place(bool replace);
    int finish(bool replace);

    int fd_ = -1;
    Kind kind_ = Kind::None;
    std::string target_;
    std::string temp_;  // Named only
    std::size_t unsynced_ = 0;  // bytes written since writeback was last started
    SyncCall sync_ = ::fsync;
};

// A ReplacementFile written through a C stream (opened "w+b").
class ReplacementStream {
public:
    ReplacementStream() = default;
    ~ReplacementStream() { abandon(); }
    ReplacementStream(const ReplacementStream&) = delete;
    ReplacementStream& operator=(const ReplacementStream&) = delete;

    bool create(const std::string& target, mode_t mode = new_file_mode());
    std::FILE* get() const { return stream_; }
    const ReplacementFile& file() const { return file_; }
    ReplacementFile& file() { return file_; }
    // Flushes and closes the stream, then puts the file in place. False
    // with errno set when any of it fails; the target is then as it was.
    bool commit();
    void abandon();

private:
    ReplacementFile file_;
    std::FILE* stream_ = nullptr;
};

// Replaces the file PATH with BYTES in one step (a new file gets
// new_file_mode()). False with errno set; PATH is then left as it was.
bool replace_file(const std::string& path, std::string_view bytes);

}  // namespace tb
