// Files read as data: only regular files open, and nothing waits on a FIFO.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "common/regular_file.hpp"
#include "support/scratch_dir.hpp"

namespace {

TEST(RegularFile, OnlyRegularFilesOpenAndNothingWaits) {
    tb::test::ScratchDir dir;
    std::ofstream("plain") << "data";
    std::filesystem::create_symlink("plain", "link");
    std::filesystem::create_directory("dir");
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);  // no writer: an open that waited would hang here
    struct Case {
        const char* path;
        bool opens;
        int err;
        const char* why;
        const char* kind;
    } cases[] = {
        {"plain", true, 0, "", ""},
        {"link", true, 0, "", ""},
        {"dir", false, EISDIR, "Is a directory", ""},
        {"fifo", false, ESPIPE, "not a regular file (a FIFO)", "a FIFO"},
        {"missing", false, ENOENT, "No such file or directory", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        errno = 0;
        const int fd = tb::open_regular_file(c.path, &why);
        EXPECT_EQ(fd >= 0, c.opens);
        if (fd >= 0) {
            char got[8] = {};
            EXPECT_EQ(::read(fd, got, sizeof got), 4);  // blocking reads as usual
            ::close(fd);
        } else {
            EXPECT_EQ(errno, c.err);
            EXPECT_EQ(why, c.why);
        }
        EXPECT_EQ(tb::special_file_kind(c.path), c.kind);
    }
}

}  // namespace
