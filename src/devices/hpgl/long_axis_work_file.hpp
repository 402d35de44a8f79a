// One work file of long-axis plotting: records of two little-endian 32-bit
// integers, written, then read back from the start, then deleted.
//
// The file is always created afresh under its fixed name in the current
// directory. Whatever already has that name (a work file left by an earlier
// run, a link) is unlinked first and never written through, so no other file
// can be truncated or filled by way of the name. The file is deleted when it
// is removed or the object is destroyed, and only while the name still
// refers to the file this object created.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <utility>

namespace tb {

class LongAxisWorkFile {
public:
    explicit LongAxisWorkFile(std::string name) : name_(std::move(name)) {}
    ~LongAxisWorkFile() { remove(); }
    LongAxisWorkFile(const LongAxisWorkFile&) = delete;
    LongAxisWorkFile& operator=(const LongAxisWorkFile&) = delete;

    // Creates the file empty, open for writing and reading; false when it
    // cannot be created. An open file of this object is removed first.
    bool create();
    // False when the record was not stored.
    bool write(int32_t x, int32_t y);
    // Stores what is buffered; false when it could not be stored.
    bool flush();
    // Stores what is buffered and goes back to the first record; false when
    // the buffered records could not be stored.
    bool rewind_for_reading();
    // False when no whole record could be read.
    bool read(int32_t& x, int32_t& y);
    // Closes and deletes the file; nothing when it is not open.
    void remove();

    bool is_open() const { return file_ != nullptr; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::FILE* file_ = nullptr;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace tb
