// Files replaced in one step: what stands at the name until commit, and
// which file a symbolic link makes the target.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "common/replacement_file.hpp"
#include "common/write_all.hpp"
#include "support/device_nodes.hpp"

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
    TB_MAKE_DEVICE_OR_SKIP("rd/null", tb::test::kNullMinor);
    TB_MAKE_DEVICE_OR_SKIP("rd/full", tb::test::kFullMinor);
    fs::create_symlink("null", "rd/null.dat");
    ASSERT_TRUE(tb::replace_file("rd/null.dat", "data"));
    EXPECT_TRUE(fs::is_symlink("rd/null.dat"));
    EXPECT_TRUE(fs::is_character_file("rd/null"));

    errno = 0;
    EXPECT_FALSE(tb::replace_file("rd/full", "data"));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(fs::is_character_file("rd/full"));

    ASSERT_EQ(::mkfifo("rd/fifo", 0600), 0);
    const int reader = ::open("rd/fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(tb::replace_file("rd/fifo", "through"));
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo("rd/fifo"));
    EXPECT_EQ(std::distance(fs::directory_iterator("rd"), fs::directory_iterator{}), 4);
}

// A FIFO without a reader yet: the writer waits for one, then the bytes go
// through.
TEST(ReplacementFile, AFifoWithNoReaderYetIsWaitedFor) {
    fs::remove_all("rw");
    fs::create_directories("rw");
    ASSERT_EQ(::mkfifo("rw/fifo", 0600), 0);
    std::string got;
    std::thread reader([&got] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        got = bytes_of("rw/fifo");
    });
    const bool ok = tb::replace_file("rw/fifo", "late reader");
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, "late reader");
    EXPECT_TRUE(fs::is_fifo("rw/fifo"));
}

// A failed sync ends the replacement: the target as it was, nothing beside
// it, and the reason in errno.
TEST(ReplacementFile, AFailedSyncLeavesTheTargetAndKeepsErrno) {
    fs::remove_all("rs");
    fs::create_directories("rs");
    std::ofstream("rs/t.dat") << "old";
    for (const bool existed : {true, false}) {
        if (!existed) fs::remove("rs/t.dat");
        tb::ReplacementFile f;
        ASSERT_TRUE(f.create("rs/t.dat"));
        f.use_sync([](int) { return errno = EIO, -1; });
        ASSERT_TRUE(tb::write_all(f.fd(), "new"));
        errno = 0;
        EXPECT_EQ(f.commit(), -1);
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(fs::exists("rs/t.dat"), existed);
        if (existed) {
            EXPECT_EQ(bytes_of("rs/t.dat"), "old");
        }
        EXPECT_EQ(std::distance(fs::directory_iterator("rs"), fs::directory_iterator{}), existed ? 1 : 0);
    }
}

// A target whose name nearly fills a directory entry is still replaced:
// the private names are cut to fit.
TEST(ReplacementFile, NamesOfAnyLengthAreReplaced) {
    fs::remove_all("rn");
    fs::create_directories("rn");
    for (const std::size_t length : {200u, 244u, 255u}) {
        const std::string target = "rn/" + std::string(length, 'n');
        std::ofstream(target) << "old";
        ASSERT_TRUE(tb::replace_file(target, "new")) << length << ": " << std::strerror(errno);
        EXPECT_EQ(bytes_of(target), "new");
        EXPECT_EQ(std::distance(fs::directory_iterator("rn"), fs::directory_iterator{}), 1);
        fs::remove(target);
    }
}

// The sweep removes the private files of dead writers once they are old,
// and leaves alone young ones, those a live writer locks, and names that are
// not of the private form.
TEST(ReplacementFile, TheSweepRemovesOnlyFilesOfDeadWriters) {
    fs::remove_all("rx");
    fs::create_directories("rx");
    const std::vector<std::string> stale = {".t.dat.new-a1B2c3", ".t.dat.tmp-ZZZZZZ", ".other.aps.new-000000",
                                            "." + std::string(240, 'x') + ".new-abcdef"};
    const std::vector<std::string> kept = {".t.dat.new-a1B2c", ".t.dat.new-a1B2c3d", ".t.dat.old-a1B2c3",
                                           "t.dat.new-a1B2c3", ".t.dat.new-a1B2-3", ".held.new-qwerty"};
    for (const auto& name : stale) std::ofstream("rx/" + name) << "left";
    for (const auto& name : kept) std::ofstream("rx/" + name) << "keep";
    const int held = ::open("rx/.held.new-qwerty", O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);  // a writer still at work

    const time_t now = ::time(nullptr);
    EXPECT_EQ(tb::sweep_stale_replacements("rx", now), 0);  // all just made
    EXPECT_EQ(tb::sweep_stale_replacements("rx", now + 10), static_cast<int>(stale.size()));
    for (const auto& name : stale) EXPECT_FALSE(fs::exists("rx/" + name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists("rx/" + name)) << name;
    ::close(held);
    EXPECT_EQ(tb::sweep_stale_replacements("rx", now + 10), 1);
}

// commit_new puts the file in place only where nothing stands.
TEST(ReplacementFile, CommitNewNeverReplaces) {
    fs::remove_all("rk");
    fs::create_directories("rk");
    for (const bool existed : {false, true}) {
        tb::ReplacementFile f;
        ASSERT_TRUE(f.create("rk/t.dat"));
        ASSERT_TRUE(tb::write_all(f.fd(), existed ? "second" : "first"));
        const int fd = f.commit_new();
        EXPECT_EQ(fd >= 0, !existed);
        if (existed) {
            EXPECT_EQ(errno, EEXIST);
        }
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(bytes_of("rk/t.dat"), "first");
        EXPECT_EQ(std::distance(fs::directory_iterator("rk"), fs::directory_iterator{}), 1);
    }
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
