// Where the APS decoder takes its text from: an open stdio stream or a
// block of memory.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tb::aps {

class TextInput {
public:
    virtual ~TextInput() = default;
    // Reads up to n characters into buf; 0 at the end or on a read error.
    virtual size_t read(char* buf, size_t n) = 0;
    // Why the last read failed; empty at a plain end of the text.
    virtual std::string error() const { return {}; }
};

// Reads from the caller's stream, which stays open.
class FileInput final : public TextInput {
public:
    explicit FileInput(std::FILE* f) : f_(f) {}
    size_t read(char* buf, size_t n) override;
    std::string error() const override;

private:
    std::FILE* f_;
    int errno_ = 0;
};

// Reads memory the caller keeps alive while reading.
class MemoryInput final : public TextInput {
public:
    explicit MemoryInput(std::string_view text) : text_(text) {}
    size_t read(char* buf, size_t n) override;

private:
    std::string_view text_;
};

}  // namespace tb::aps
