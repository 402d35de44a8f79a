// A file that replaces another only once it is complete: written under a
// private temporary name in the target's directory and renamed over the
// target by commit(). Until then the target stays as it was; a replacement
// that is dropped without commit() is removed.
#pragma once
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tb {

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

    // Creates the temporary file beside TARGET, open for reading and writing,
    // with MODE. A TARGET that is a symbolic link to a regular file is
    // followed: that file is the one replaced (a link to anything else is
    // itself replaced). False with errno set when it cannot be created.
    bool create(const std::string& target, mode_t mode = new_file_mode());

    int fd() const { return fd_; }
    const std::string& target() const { return target_; }

    // Syncs the data and renames it over the target. Returns the descriptor,
    // still open and now on the target, which passes to the caller to close;
    // -1 with errno set on failure, the temporary file then removed.
    int commit();
    // Closes and removes the temporary file (nothing when none is open).
    void abandon();

private:
    int fd_ = -1;
    std::string target_;
    std::string temp_;
};

// Replaces the file PATH with BYTES in one step (a new file gets
// new_file_mode()). False with errno set; PATH is then left as it was.
bool replace_file(const std::string& path, std::string_view bytes);

}  // namespace tb
