// Files replaced in one step: what stands at the name until commit, and
// which file a symbolic link makes the target.
#include <gtest/gtest.h>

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

    // A link to a device is itself replaced: the device is never renamed over.
    fs::create_symlink("/dev/null", "rl/null.dat");
    ASSERT_TRUE(tb::replace_file("rl/null.dat", "data"));
    EXPECT_FALSE(fs::is_symlink("rl/null.dat"));
    EXPECT_EQ(bytes_of("rl/null.dat"), "data");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A directory cannot be replaced by a file.
    fs::create_directories("rl/dir.dat");
    EXPECT_FALSE(tb::replace_file("rl/dir.dat", "x"));
    EXPECT_EQ(errno, EISDIR);
}

}  // namespace
