// A scratch directory per fuzz process, entered once and removed at exit:
// whatever an input makes a program write stays inside it. PATH names
// nothing, so a search along it finds only what is here, and the printer
// and serial ports are a null device made here (a regular file here where
// device nodes cannot be made), never the machine's.
#pragma once
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace tb::fuzz {

inline std::string& scratch_path() {
    static std::string path;
    return path;
}

inline void remove_scratch_directory() {
    std::error_code ec;
    std::filesystem::remove_all(scratch_path(), ec);
}

inline void write_text(const std::string& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

// Enters the scratch directory; true the first time (set up the files then).
inline bool enter_scratch_directory(std::string_view name) {
    if (!scratch_path().empty()) return false;
    scratch_path() = (std::filesystem::temp_directory_path() /
                      ("tb-" + std::string(name) + "-fuzz-" + std::to_string(::getpid())))
                         .string();
    std::filesystem::create_directories(scratch_path());
    std::filesystem::current_path(scratch_path());
    std::atexit(remove_scratch_directory);
    ::setenv("PATH", "/nonexistent", 1);
    const std::string port_path = scratch_path() + "/port";
    if (::mknod(port_path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) write_text(port_path, "");
    for (const char* port : {"TB_LPT1", "TB_LPT2", "TB_LPT3", "TB_COM1", "TB_COM2"}) ::setenv(port, port_path.c_str(), 1);
    return true;
}

// Empties DIR (made afresh), so that no input sees what an earlier one left.
inline void fresh_directory(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
}

}  // namespace tb::fuzz
