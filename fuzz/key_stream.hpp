// Keys for a program under fuzzing: BYTES as terminal input on a pipe, read
// by a Console whose output goes nowhere. Slashes and backslashes are made
// '_' first, so that no name typed can reach outside the scratch directory.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/console.hpp"

namespace tb::fuzz {

// More keys than a pipe holds would block the writer.
inline constexpr std::size_t kMaxKeyBytes = 8192;

inline std::string confined(std::string_view bytes) {
    std::string s(bytes);
    for (char& c : s)
        if (c == '/' || c == '\\') c = '_';
    return s;
}

// Runs BODY with a Console reading KEYS (then end of input).
template <typename Body>
void with_keys(std::string_view keys, Body&& body) {
    if (keys.size() > kMaxKeyBytes) std::abort();
    int in[2];
    if (::pipe(in) != 0) std::abort();
    const std::string typed = confined(keys);
    if (::write(in[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) std::abort();
    ::close(in[1]);
    const int out = ::open("/dev/null", O_WRONLY);
    {
        Console console(in[0], out);
        body(console);
    }
    ::close(in[0]);
    ::close(out);
}

}  // namespace tb::fuzz
