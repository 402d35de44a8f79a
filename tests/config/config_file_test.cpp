/*
 * Exercises the plotter table tb-plot.cfg from lookup to storage: a search of the current
 * directory and then PATH, reading the whole table or one entry, and rewriting it through a
 * ConfigFile. A test writes a table as text, opens it with open_for_update, which fills both a
 * PlotterTable and an optional ConfigFile, edits the table in memory and hands it back to store.
 * It then compares the bytes on disk and often the directory listing, so a left-over temporary
 * file shows up as an extra name. Failing stores are provoked by a file size limit, an unwritable
 * directory, a bad name or a competing store, and must leave the existing file unchanged.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/config_file.hpp"
#include "support/files.hpp"
#include "support/home_test.hpp"

using namespace tb;
namespace fs = std::filesystem;

namespace {

using test::read_file;
using test::write_file;

// Each test runs in its own directory with PATH naming only its "bin".
class ConfigFileTest : public test::HomeTest {
protected:
    // Files other than the ones a test expects: left-over temporary files.
    std::vector<std::string> names_in(const fs::path& dir) {
        // Directory iteration has no defined order, so the names are sorted to compare equal to a
        // literal list.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace

TEST_F(ConfigFileTest, NotFoundAnywhere) {
    PlotterTable t;
    EXPECT_EQ(load_plotter_table(t).status, LoadStatus::NotFound);
    PlotterEntry e;
    EXPECT_EQ(load_plotter_entry(1, e).status, EntryStatus::NotFound);
    std::optional<ConfigFile> file;
    EXPECT_EQ(open_for_update(t, file).status, LoadStatus::NotFound);
    EXPECT_FALSE(file);
    ::unsetenv("PATH");
    // An unset PATH is a different case from one whose directories hold no table, and must give
    // the same answer.
    EXPECT_EQ(load_plotter_entry(1, e).status, EntryStatus::NotFound);
}

TEST_F(ConfigFileTest, CurrentDirectoryComesFirst) {
    write_file("tb-plot.cfg", "1\n2 0 0 here.cfg\n");
    write_file("bin/tb-plot.cfg", "1\n2 0 0 there.cfg\n");
    PlotterTable t;
    LoadResult r = load_plotter_table(t);
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    // The reading side reports the path as it was found, relative here; open_for_update gives an
    // absolute one for a table in the same place.
    EXPECT_EQ(r.path, "tb-plot.cfg");
    EXPECT_EQ(t.entries[0].config_name, "here.cfg");
}

TEST_F(ConfigFileTest, FoundOnPathAndRewrittenThere) {
    write_file("bin/tb-plot.cfg", "2\n0 -1 0\n3 0 103 calcomp.cfg\n");
    PlotterEntry e;
    // Entries count from 1 and the first line of the file is the row count, so entry 2 is the row
    // "3 0 103 calcomp.cfg".
    EntryLoad one = load_plotter_entry(2, e);
    EXPECT_EQ(one.status, EntryStatus::Found);
    EXPECT_EQ(one.path, (home_ / "bin/tb-plot.cfg").string());
    EXPECT_EQ(e, (PlotterEntry{3, 0, 103, "calcomp.cfg"}));
    EXPECT_EQ(load_plotter_entry(5, e).status, EntryStatus::OutOfRange);
    // The entry still held the calcomp.cfg row from the load before; an out-of-range number must
    // overwrite it with the default values and an empty name.
    EXPECT_EQ(e, (PlotterEntry{0, -1, 0, ""}));

    PlotterTable t;
    std::optional<ConfigFile> file;
    ASSERT_EQ(open_for_update(t, file).status, LoadStatus::Loaded);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path(), (home_ / "bin/tb-plot.cfg").string());
    // The count goes from 2 to 3 and the new row lands at index 2. Its name "    None" means no
    // configuration file, so the stored row ends after its three numbers.
    t.entries[t.count++] = PlotterEntry{4, 1, 103, "    None"};
    StoreResult s = file->store(t);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(read_file("bin/tb-plot.cfg"), "3\n0 -1 0\n3 0 103 calcomp.cfg\n4 1 103\n");
    EXPECT_FALSE(fs::exists("tb-plot.cfg"));
    EXPECT_EQ(names_in("bin"), std::vector<std::string>{"tb-plot.cfg"});
}

TEST_F(ConfigFileTest, StoreReplacesTheWholeFileAndKeepsItsMode) {
    write_file("tb-plot.cfg", "3\n0 -1 0\n2 0 0 a.cfg\n2 1 0 b.cfg\n# notes kept by hand\n");
    ::chmod("tb-plot.cfg", 0640);
    PlotterTable t;
    std::optional<ConfigFile> file;
    ASSERT_EQ(open_for_update(t, file).status, LoadStatus::Loaded);
    EXPECT_EQ(file->path(), (home_ / "tb-plot.cfg").string());
    // Cutting the count to 1 must drop the rows behind it, and the hand-written line after them
    // goes too, since the file is written from the table alone.
    t.count = 1;
    ASSERT_TRUE(file->store(t).ok);
    EXPECT_EQ(read_file("tb-plot.cfg"), "1\n0 -1 0\n");
    struct stat st {};
    ASSERT_EQ(::stat("tb-plot.cfg", &st), 0);
    // The mask keeps the permission bits and leaves out the file type, which st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(names_in("."), (std::vector<std::string>{"bin", "tb-plot.cfg"}));
}

TEST_F(ConfigFileTest, StoreThroughASymlinkReplacesItsTarget) {
    write_file("bin/real.cfg", "1\n0 -1 0\n");
    fs::create_symlink("real.cfg", "bin/tb-plot.cfg");
    PlotterTable t;
    std::optional<ConfigFile> file;
    ASSERT_EQ(open_for_update(t, file).status, LoadStatus::Loaded);
    t.entries[0] = PlotterEntry{2, 3, 0, "pens.cfg"};
    ASSERT_TRUE(file->store(t).ok);
    // The link must survive with the new text behind it; renaming a new file over the link's own
    // name would turn it into a regular file and leave real.cfg old.
    EXPECT_TRUE(fs::is_symlink("bin/tb-plot.cfg"));
    EXPECT_EQ(read_file("bin/real.cfg"), "1\n2 3 0 pens.cfg\n");
}

TEST_F(ConfigFileTest, FailedWriteLeavesTheOldFile) {
    const std::string old = "2\n0 -1 0\n2 0 0 keep.cfg\n";
    write_file("tb-plot.cfg", old);
    ConfigFile file("tb-plot.cfg", old);
    PlotterTable t;
    t.count = 16;
    // Each row comes to 67 bytes ("2 0 0 ", 60 letters and a newline), so 16 of them far exceed
    // the limit set below.
    for (auto& e : t.entries) e = PlotterEntry{2, 0, 0, std::string(60, 'n')};

    // Files may not grow beyond 16 bytes: the write of the new table fails.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
    // write fail with EFBIG, the "File too large" expected below.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering just the soft limit lets an unprivileged process raise it again. It is restored
    // right after the store, before checks that may themselves need to write.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    StoreResult s = file.store(t);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.error, "Failed to store TB-PLOT.CFG in " + file.path() + ": File too large\n");
    EXPECT_EQ(read_file("tb-plot.cfg"), old);
    EXPECT_EQ(names_in("."), (std::vector<std::string>{"bin", "tb-plot.cfg"}));
}

// Makes DIR (directly below the scratch directory SCRATCH) unwritable for
// this process: a read-only bind mount in a mount namespace of its own as
// root (root writes through permissions), else as an unprivileged user, else
// (not root) by its permissions. False when none of these can be had. Only
// for a child process: it changes the process.
static bool make_unwritable(const fs::path& scratch, const fs::path& dir) {
    if (::geteuid() != 0) {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        return true;
    }
    // The mounts are first made private so that the bind mount does not spread out of this
    // namespace. The directory is then bound onto itself to become a mount point, and made
    // read-only in a second call because the first bind ignores that flag.
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
        ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0)
        return true;
    // The user "nobody": the way there must be open to it (the scratch
    // directory is private, the directories above it are not), the
    // directory not.
    ::chmod(scratch.c_str(), 0755);
    ::chmod(dir.c_str(), 0555);
    // The group must change first, since the process may no longer do so once it has given up
    // root. The access call confirms that writing is really refused.
    return ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::access(dir.c_str(), W_OK) != 0;
}

TEST_F(ConfigFileTest, UnwritableDirectoryLeavesTheOldFile) {
    const std::string old = "1\n0 -1 0\n";
    write_file("bin/tb-plot.cfg", old);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // A child does the store because losing write access cannot be undone in the process. It
    // answers through the pipe and its exit code: 77 when no method worked, 1 when the report
    // could not be written.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(report[0]);
        if (!make_unwritable(home_, home_ / "bin")) ::_exit(77);
        const StoreResult s = ConfigFile((home_ / "bin/tb-plot.cfg").string(), old).store(default_plotter_table());
        // A store that wrongly succeeds puts "stored" in front, so the prefix check in the parent
        // fails.
        const std::string said = (s.ok ? "stored\n" : "") + s.error;
        if (::write(report[1], said.data(), said.size()) < 0) ::_exit(1);
        ::_exit(0);
    }
    ::close(report[1]);
    std::string said;
    char buf[512];
    // The parent has closed its own write end, so the loop ends when the child exits and closes
    // the last one.
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::chmod("bin", 0755);
    ::chmod(home_.c_str(), 0700);
    // The modes are restored before this point because the child's chmod acts on the shared
    // directories and the checks below may leave the test early.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no way to make a directory unwritable here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Just the start is compared, as the reason differs between a read-only mount and missing
    // permissions.
    EXPECT_EQ(said.rfind("Failed to store TB-PLOT.CFG in ", 0), 0u) << said;
    EXPECT_EQ(read_file("bin/tb-plot.cfg"), old);
    EXPECT_EQ(names_in("bin"), std::vector<std::string>{"tb-plot.cfg"});
}

TEST_F(ConfigFileTest, UnstorableNameIsRefusedBeforeWriting) {
    const std::string old = "1\n0 -1 0\n";
    write_file("tb-plot.cfg", old);
    PlotterTable t = default_plotter_table();
    // Fields in a row are separated by spaces, so this name would not read back as one field. The
    // message counts from 1, making index 0 "Plotter 1".
    t.entries[0].config_name = "two words.cfg";
    StoreResult s = ConfigFile("tb-plot.cfg", old).store(t);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.error, "Plotter 1: the device configuration file name must be one word of at most 63 characters.\n");
    EXPECT_EQ(read_file("tb-plot.cfg"), old);
}

// Two editors of one table: the second store finds the file changed and is
// refused, naming the file; the first one's addition is not lost.
TEST_F(ConfigFileTest, AStoreAfterAnotherProgramsStoreIsRefused) {
    write_file("tb-plot.cfg", "1\n0 -1 0\n");
    PlotterTable first_table, second_table;
    std::optional<ConfigFile> first, second;
    ASSERT_EQ(open_for_update(first_table, first).status, LoadStatus::Loaded);
    ASSERT_EQ(open_for_update(second_table, second).status, LoadStatus::Loaded);
    first_table.entries[first_table.count++] = PlotterEntry{2, 0, 0, "first.cfg"};
    // Both editors append at index 1 of the same one-row table, so an unchecked second store would
    // write second.cfg where first.cfg stands.
    second_table.entries[second_table.count++] = PlotterEntry{2, 0, 0, "second.cfg"};
    ASSERT_TRUE(first->store(first_table).ok);
    const StoreResult late = second->store(second_table);
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.error, "TB-PLOT.CFG in " + second->path() + " was changed by another program since it was read.\n");
    EXPECT_EQ(read_file("tb-plot.cfg"), "2\n0 -1 0\n2 0 0 first.cfg\n");
    // The first editor stores again over its own store.
    first_table.count = 1;
    // This passes only if a successful store also renews what the ConfigFile takes to be the
    // file's current state; otherwise its own change would look like another program's.
    EXPECT_TRUE(first->store(first_table).ok);
    EXPECT_EQ(read_file("tb-plot.cfg"), "1\n0 -1 0\n");
    EXPECT_EQ(names_in("."), (std::vector<std::string>{"bin", "tb-plot.cfg"}));
}

// A table that is a directory or FIFO is refused at once, naming it, not
// skipped for one further along PATH nor waited on.
TEST_F(ConfigFileTest, ATableThatIsNoRegularFileIsRefused) {
    // A valid table further along PATH makes a wrong fall-through visible: it would give Loaded
    // instead of Invalid.
    write_file("bin/tb-plot.cfg", "1\n0 -1 0\n");
    for (const bool fifo : {false, true}) {
        if (fifo) {
            ASSERT_EQ(::mkfifo("tb-plot.cfg", 0644), 0);
        } else {
            fs::create_directory("tb-plot.cfg");
        }
        const std::string why = fifo ? "not a regular file (a FIFO)" : "Is a directory";
        const std::string error = "TB-PLOT.CFG cannot be read from tb-plot.cfg: " + why + ".\n";
        PlotterTable t;
        std::optional<ConfigFile> file;
        const LoadResult update = open_for_update(t, file);
        EXPECT_EQ(update.status, LoadStatus::Invalid);
        EXPECT_EQ(update.error, error);
        EXPECT_FALSE(file);
        EXPECT_EQ(load_plotter_table(t).error, error);
        PlotterEntry e;
        EXPECT_EQ(load_plotter_entry(1, e).status, EntryStatus::Invalid);
        // The name must be free again before the second round puts a FIFO there.
        fs::remove("tb-plot.cfg");
    }
}

TEST_F(ConfigFileTest, CreateDefaultWritesOneScreenPlotter) {
    PlotterTable t;
    // A stale count shows that create_default resets the caller's table as well as writing the
    // file.
    t.count = 3;
    std::optional<ConfigFile> file;
    StoreResult s = create_default(t, file);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(read_file("tb-plot.cfg"), "1\n0 -1 0\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path(), (home_ / "tb-plot.cfg").string());
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.entries[0], (PlotterEntry{0, -1, 0, "    None"}));

    // Every reader now finds it.
    PlotterEntry e;
    EXPECT_EQ(load_plotter_entry(1, e).status, EntryStatus::Found);

    // A second creation never overwrites what is there.
    write_file("tb-plot.cfg", "2\n0 -1 0\n1 -1 0\n");
    std::optional<ConfigFile> again;
    EXPECT_FALSE(create_default(t, again).ok);
    // A refused creation hands out no ConfigFile, so the caller has nothing to store through.
    EXPECT_FALSE(again);
    EXPECT_EQ(read_file("tb-plot.cfg"), "2\n0 -1 0\n1 -1 0\n");
}
