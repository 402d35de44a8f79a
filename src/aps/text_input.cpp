/*
 * Hands out text piece by piece from a stream or from memory, with 0 characters marking the end or
 * a failure.
 */
#include "aps/text_input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tb::aps {

size_t FileInput::read(char* buf, size_t n) {
    size_t got = std::fread(buf, 1, n, f_);
    // EIO stands in for a missing errno, so that error() is not empty and the decoder does not
    // take the failure for the end.
    if (got == 0 && std::ferror(f_)) errno_ = errno ? errno : EIO;
    return got;
}

std::string FileInput::error() const { return errno_ ? std::strerror(errno_) : std::string(); }

size_t MemoryInput::read(char* buf, size_t n) {
    n = std::min(n, text_.size());
    std::memcpy(buf, text_.data(), n);
    // Moves the view forward, so the next call continues here and finally returns 0.
    text_.remove_prefix(n);
    return n;
}

}  // namespace tb::aps
