/*
 * Rewrites the process's PATH for the file searches that follow, and reads captured screen text
 * back by rewinding the descriptor and filtering it line by line.
 */
#include "export/batch_console.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "common/path_search.hpp"

namespace tb::exporter {

void put_own_directory_on_path() {
    const std::string self = running_program();
    if (self.empty()) return;
    const std::string dir = self.substr(0, self.find_last_of('/'));
    const char* path = std::getenv("PATH");
    // An unset or empty PATH gives the directory alone: a trailing colon would add an empty entry,
    // which stands for the current directory.
    const std::string joined = path && *path ? dir + ":" + path : dir;
    ::setenv("PATH", joined.c_str(), 1);
}

std::vector<std::string> screen_lines(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A line that starts with the prompt goes whatever follows it; one of spaces alone counts
        // as blank.
        if (line.find_first_not_of(' ') != std::string_view::npos && line.rfind("Press any key", 0) != 0)
            lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace tb::exporter
