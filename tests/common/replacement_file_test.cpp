// Files replaced in one step: what stands at the name until commit, and
// which file a symbolic link makes the target.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/replacement_file.hpp"
#include "common/write_all.hpp"

namespace fs = std::filesystem;

namespace {

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReplacementFile, TargetStaysUntilCommitAndAbandonLeavesNothing) {
    fs::remove_all("rf");
    fs::create_directories("rf");
    std::ofstream("rf/t.dat") << "old";
    {
        tb::ReplacementFile f;
        ASSERT_TRUE(f.create("rf/t.dat"));
        ASSERT_TRUE(tb::write_all(f.fd(), "new"));
        EXPECT_EQ(bytes_of("rf/t.dat"), "old");
    }  // dropped without commit
    EXPECT_EQ(bytes_of("rf/t.dat"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator("rf"), fs::directory_iterator{}), 1);

    tb::ReplacementFile f;
    ASSERT_TRUE(f.create("rf/t.dat"));
    ASSERT_TRUE(tb::write_all(f.fd(), "new"));
    const int fd = f.commit();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);  // still open, on the target
    ::close(fd);
    EXPECT_EQ(bytes_of("rf/t.dat"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator("rf"), fs::directory_iterator{}), 1);
}

TEST(ReplacementFile, LinksToRegularFilesAreFollowedOthersReplaced) {
    fs::remove_all("rl");
    fs::create_directories("rl");
    std::ofstream("rl/real.dat") << "old";
    fs::create_symlink("real.dat", "rl/link.dat");
    ASSERT_TRUE(tb::replace_file("rl/link.dat", "new"));
    EXPECT_TRUE(fs::is_symlink("rl/link.dat"));
    EXPECT_EQ(bytes_of("rl/real.dat"), "new");

    // A dangling link is itself replaced.
    fs::create_symlink("gone.dat", "rl/dangling.dat");
    ASSERT_TRUE(tb::replace_file("rl/dangling.dat", "data"));
    EXPECT_FALSE(fs::is_symlink("rl/dangling.dat"));
    EXPECT_EQ(bytes_of("rl/dangling.dat"), "data");
    EXPECT_FALSE(fs::exists("rl/gone.dat"));

    // A directory cannot be replaced by a file.
    fs::create_directories("rl/dir.dat");
    EXPECT_FALSE(tb::replace_file("rl/dir.dat", "x"));
    EXPECT_EQ(errno, EISDIR);
}

// What is not a regular file is written in place, never replaced, and its
// write errors reach the caller.
TEST(ReplacementFile, DevicesAndFifosAreWrittenInPlace) {
    fs::remove_all("rd");
    fs::create_directories("rd");
    fs::create_symlink("/dev/null", "rd/null.dat");
    ASSERT_TRUE(tb::replace_file("rd/null.dat", "data"));
    EXPECT_TRUE(fs::is_symlink("rd/null.dat"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    errno = 0;
    EXPECT_FALSE(tb::replace_file("/dev/full", "data"));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    ASSERT_EQ(::mkfifo("rd/fifo", 0600), 0);
    const int reader = ::open("rd/fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(tb::replace_file("rd/fifo", "through"));
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo("rd/fifo"));
    EXPECT_EQ(std::distance(fs::directory_iterator("rd"), fs::directory_iterator{}), 2);
}

// The replacement has no name until commit, so nothing is left to clean up
// if the process dies; where no file stood, the name appears only at commit.
TEST(ReplacementFile, TheReplacementIsUnnamedUntilCommit) {
    fs::remove_all("ru");
    fs::create_directories("ru");
    const int probe = ::open("ru", O_TMPFILE | O_RDWR, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files";
    ::close(probe);
    for (const bool existed : {false, true}) {
        tb::ReplacementFile f;
        ASSERT_TRUE(f.create("ru/t.dat", 0640));
        ASSERT_TRUE(tb::write_all(f.fd(), existed ? "second" : "first"));
        EXPECT_EQ(std::distance(fs::directory_iterator("ru"), fs::directory_iterator{}), existed ? 1 : 0);
        const int fd = f.commit();
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_EQ(bytes_of("ru/t.dat"), existed ? "second" : "first");
        EXPECT_EQ(fs::status("ru/t.dat").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(std::distance(fs::directory_iterator("ru"), fs::directory_iterator{}), 1);
    }
}

}  // namespace
