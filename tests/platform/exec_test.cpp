/*
 * Checks that exec_program replaces the running process, by calling it in a forked child and
 * judging the output and exit status left behind. The tests fill a scratch directory with small
 * shell scripts, hand in_child a body that calls exec_program, and read the ChildRun it returns. A
 * script's own output or exit code shows that the new program ran, while status 99 shows that the
 * call came back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console.hpp"
#include "platform/exec.hpp"

using namespace tb;
namespace fs = std::filesystem;

namespace {

// A scratch directory with a bin/ folder for PATH.
struct Scratch {
    fs::path dir;
    Scratch() {
        std::string t = (fs::temp_directory_path() / "tb-exec-XXXXXX").string();
        dir = ::mkdtemp(t.data());
        fs::create_directory(dir / "bin");
    }
    ~Scratch() { fs::remove_all(dir); }
    void script(const fs::path& where, const std::string& body, bool executable = true) const {
        // The temporary stream closes at the end of this statement. The file must no longer be
        // open for writing when it is executed, or execv can fail with ETXTBSY.
        std::ofstream(where) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(where, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
};

struct ChildRun {
    int status = -1;
    std::string out;
};

// Runs BODY in a child in DIR with PATH=PATH_VALUE, its standard output
// collected. The child ends with 99 if BODY returns.
template <class F>
ChildRun in_child(const fs::path& dir, const std::string& path_value, F body) {
    int fd[2];
    EXPECT_EQ(::pipe(fd), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd[1], STDOUT_FILENO);
        ::close(fd[0]);
        ::close(fd[1]);
        if (::chdir(dir.c_str()) != 0) ::_exit(98);
        ::setenv("PATH", path_value.c_str(), 1);
        body();
        // _exit does not flush stdio, so text printed by a returning body would be lost without
        // this.
        std::fflush(stdout);
        ::_exit(99);
    }
    ::close(fd[1]);
    // With the parent's write end closed, read gives 0 once the child's end is gone. Reading comes
    // before waitpid because a child that fills the pipe would block and never exit.
    ChildRun r;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
    ::close(fd[0]);
    ::waitpid(pid, &r.status, 0);
    return r;
}

}  // namespace

TEST(Exec, ReplacesTheProgramWithArgumentsAndEnvironment) {
    Scratch s;
    s.script(s.dir / "bin" / "hello-tb", "echo \"$0|$1|$2|$TB_EXEC_PROBE\"; exit 7");
    ::setenv("TB_EXEC_PROBE", "kept", 1);
    ChildRun r = in_child(s.dir, (s.dir / "bin").string(), [] {
        exec_program(nullptr, "hello-tb", {"hello-tb", "start", "two words"});
    });
    ::unsetenv("TB_EXEC_PROBE");
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 7);
    // The kernel hands a #! script to its interpreter by path, so $0 is the full path found
    // through PATH and not the argv[0] given.
    EXPECT_EQ(r.out, (s.dir / "bin" / "hello-tb").string() + "|start|two words|kept\n");
}

TEST(Exec, CurrentDirectoryBeforePath) {
    Scratch s;
    s.script(s.dir / "bin" / "pick-tb", "echo path");
    s.script(s.dir / "pick-tb", "echo here");
    s.script(s.dir / "bin" / "other-tb", "echo path");
    s.script(s.dir / "other-tb", "echo here", /*executable=*/false);
    const std::string path = "/nonexistent:" + (s.dir / "bin").string() + ":";
    // pick-tb is executable in both places and the current directory wins; other-tb lacks the
    // execute bit there, so the search goes on to bin.
    struct { const char* name; const char* out; } cases[] = {{"pick-tb", "here\n"}, {"other-tb", "path\n"}};
    for (auto c : cases) {
        ChildRun r = in_child(s.dir, path, [&] { exec_program(nullptr, c.name, {c.name}); });
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

TEST(Exec, FailureIsReportedToTheCaller) {
    Scratch s;
    // Written through script first to get the execute bit, which the truncating rewrite below
    // keeps.
    s.script(s.dir / "bin" / "broken-tb", "", true);
    // A file with the execute bit but no valid interpreter line fails in execv.
    std::ofstream(s.dir / "bin" / "broken-tb", std::ios::trunc) << "#!/nonexistent/interpreter\n";
    ChildRun r = in_child(s.dir, (s.dir / "bin").string(), [] {
        std::string why;
        bool missing = exec_program(nullptr, "no-such-program-tb", {"no-such-program-tb"}, &why);
        std::printf("%d %s\n", missing, why.empty() ? "silent" : "reported");
        // Cleared so that the second result cannot pass on the first message.
        why.clear();
        bool broken = exec_program(nullptr, "broken-tb", {"broken-tb"}, &why);
        std::printf("%d %s\n", broken, why.empty() ? "silent" : "reported");
    });
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 99);
    EXPECT_EQ(r.out, "0 reported\n0 reported\n");
}

TEST(Exec, TerminalIsGivenBackBeforeTheNextProgram) {
    Scratch s;
    s.script(s.dir / "bin" / "next-tb", "exit 0");
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ChildRun r = in_child(s.dir, (s.dir / "bin").string(), [&] {
        auto* c = new Console(slave, slave);  // the exec leaves no destructor to run
        exec_program(c, "next-tb", {"next-tb"});
    });
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
    // The parent's open slave keeps the terminal alive after the child ends. next-tb changes no
    // modes, so these are the ones in force at the exec.
    termios t{};
    ::tcgetattr(slave, &t);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
    ::close(master);
    ::close(slave);
}
