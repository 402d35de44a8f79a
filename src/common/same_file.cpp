/*
 * Decides whether two paths, or a descriptor and a path, reach the same file by comparing device
 * and inode, following symbolic links; a failed lookup counts as different.
 */
#include "common/same_file.hpp"

#include <sys/stat.h>

namespace tb {

namespace {

bool same_identity(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool is_same_file(int fd, const std::string& path) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && same_identity(a, b);
}

bool is_same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && same_identity(sa, sb);
}

}  // namespace tb
