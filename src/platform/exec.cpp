/*
 * Looks the program up first, so a missing one fails with the terminal untouched; whatever follows
 * execv runs only when it failed.
 */
#include "platform/exec.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "common/path_search.hpp"
#include "platform/console.hpp"

namespace tb {

bool exec_program(Console* console, const std::string& name, const std::vector<std::string>& args,
                  std::string* why) {
    auto found = program_search_find(name);
    if (!found) {
        if (why) *why = name + ": program not found";
        return false;
    }
    // execv takes a name without '/' relative to the current directory; say so.
    std::string path = found->find('/') == std::string::npos ? "./" + *found : *found;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    if (console) console->release_terminal();
    // A successful execv discards the stdio buffers together with the old process image.
    std::fflush(nullptr);
    ::execv(path.c_str(), argv.data());
    // Saved before reclaim_terminal(), whose own system calls may overwrite errno.
    const int err = errno;
    if (console) console->reclaim_terminal();
    if (why) *why = path + ": " + std::strerror(err);
    return false;
}

}  // namespace tb
