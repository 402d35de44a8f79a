// Whole files read and written as bytes.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tb::test {

// The bytes of the file at PATH; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace tb::test
