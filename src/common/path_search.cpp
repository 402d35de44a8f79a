/*
 * Builds ordered lists of file names and takes the first that passes a file check. Data files go
 * through path_search_open, whose list is the name itself, its PATH variants and last the data
 * directory worked out from /proc/self/exe. Programs go through program_search_find, which tries
 * the PATH list and then the running program's own directory. Nothing is cached, so each search
 * reads PATH again.
 */
#include "common/path_search.hpp"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tb {

namespace {

// stat follows symbolic links, so a link to a regular file passes. access alone would not do: it
// grants X_OK on a searchable directory.
bool usable_file(const std::string& candidate, int access_mode) {
    struct stat st {};
    return ::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), access_mode) == 0;
}

}  // namespace

std::vector<std::string> path_search_candidates(const std::string& name, const char* path_value) {
    std::vector<std::string> out{name};
    if (path_value == nullptr) return out;
    std::string list(path_value);
    if (!list.empty() && list.back() == ':') list.pop_back();
    std::size_t start = 0;
    // Without a further ':' end becomes list.size(), so the next start lies past it and the loop
    // stops. For "/usr/bin::/opt/" the ends are 8, 9 and 15, and the empty middle entry adds
    // nothing.
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty()) out.push_back(dir.back() == '/' ? dir + name : dir + "/" + name);
        start = end + 1;
    }
    return out;
}

std::string installed_data_directory(const std::string& self) {
    if (self.empty()) return {};
    namespace fs = std::filesystem;
    return (fs::path(self).parent_path() / ".." / "share" / "tb-plot").lexically_normal().string();
}

std::vector<std::string> data_search_candidates(const std::string& name, const char* path_value,
                                                const std::string& data_dir) {
    std::vector<std::string> out = path_search_candidates(name, path_value);
    if (!data_dir.empty() && name.find('/') == std::string::npos) out.push_back(data_dir + "/" + name);
    return out;
}

std::string running_program() {
    std::error_code ec;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    return ec ? std::string() : self;
}

std::FILE* path_search_open(const std::string& name, const char* mode, std::string* found_as) {
    const std::string data_dir = installed_data_directory(running_program());
    // A candidate that passes the check but fails to open does not end the search. The caller owns
    // the stream returned.
    for (const auto& candidate : data_search_candidates(name, std::getenv("PATH"), data_dir)) {
        // Only a regular file is the file meant: a directory opens for
        // reading on Linux, and a FIFO would hold the open until a writer came.
        if (!usable_file(candidate, R_OK)) continue;
        if (std::FILE* f = std::fopen(candidate.c_str(), mode)) {
            if (found_as) *found_as = candidate;
            return f;
        }
    }
    return nullptr;
}

std::optional<std::string> path_search_find(const std::string& name, int access_mode) {
    for (const auto& candidate : path_search_candidates(name, std::getenv("PATH")))
        if (usable_file(candidate, access_mode)) return candidate;
    return std::nullopt;
}

std::optional<std::string> program_search_find(const std::string& name) {
    if (auto found = path_search_find(name, X_OK)) return found;
    const std::string self = running_program();
    const std::size_t slash = self.find_last_of('/');
    // An unknown own path is empty, has no slash and so ends here too.
    if (slash == std::string::npos || name.find('/') != std::string::npos) return std::nullopt;
    const std::string beside = self.substr(0, slash + 1) + name;
    if (usable_file(beside, X_OK)) return beside;
    return std::nullopt;
}

}  // namespace tb
