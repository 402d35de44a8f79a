// A driver's work file in the current directory. It is created under a
// private name and its name removed at once: no file of the user's is ever
// opened or replaced, parallel plots in one directory never meet, and
// nothing is left behind on any way out of the program, a crash or a kill
// included. NAME is what messages call it and the start of the private name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace tb {

class WorkFile {
public:
    explicit WorkFile(std::string name) : name_(std::move(name)) {}
    ~WorkFile() { close(); }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // A new empty file open for reading and writing (the old one, if any, is
    // closed first). False when it cannot be created.
    bool create();
    void close();
    bool is_open() const { return f_ != nullptr; }
    std::FILE* file() const { return f_; }
    const std::string& name() const { return name_; }

    // N bytes at byte POS; false unless all of them were read. What is
    // buffered for writing must have been flushed.
    bool read_at(unsigned char* p, std::size_t n, int64_t pos);

private:
    std::string name_;
    std::FILE* f_ = nullptr;
};

}  // namespace tb
