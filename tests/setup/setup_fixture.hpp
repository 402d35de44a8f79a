// tb-setup run as a program: answers piped into its standard input, the
// environment given in full (so TB_DIST, TB_DRIVE_x and HOME are what the test
// says), and a scratch directory per test with a drive directory and a small
// distribution disk of known files.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.hpp"

namespace tb::test {

namespace fs = std::filesystem;

// A file with the given permissions, whatever they were before.
inline void spit(const fs::path& p, const std::string& text, fs::perms perms = fs::perms(0644)) {
    write_file(p, text);
    // Sets the mode exactly, so the umask of the test run has no influence on the files.
    fs::permissions(p, perms);
}

// The status is the exit code, or 128 plus the signal number if the program was killed. The output
// holds standard output and standard error in the order written.
struct SetupRun {
    int status = -1;
    std::string out;
};

// A test first adjusts env_ and the files under root_, then calls run(), which reads both anew
// each time; several runs in one test therefore see what earlier ones left.
class SetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "tbsetup.XXXXXX").string();
        // mkdtemp() writes the final name over the X's in place, so the string must be writable
        // and is used as root_ afterwards. The assertion keeps the test body from running without
        // a scratch directory.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        root_ = templ;
        drive_ = root_ / "c";
        home_ = root_ / "home";
        disk_ = root_ / "disk";
        fs::create_directories(drive_);
        fs::create_directories(home_);
        fs::create_directories(disk_);
        // Only drive C has a setting. Any other letter falls back to HOME unless a test adds its
        // own.
        env_ = {{"PATH", "/usr/bin:/bin"}, {"HOME", home_.string()}, {"TB_DRIVE_C", drive_.string()},
                {"TB_DIST", disk_.string()}};
    }
    void TearDown() override {
        std::error_code ec;
        // Tests may leave directories without write permission, whose entries could not be
        // deleted. The iterator yields a directory before entering it, so its rights are restored
        // in time. Errors go to ec, as cleaning up must not throw.
        for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(root_, ec);
    }

    // Every file of the distribution disk, each with its own contents; the
    // programs executable.
    void make_disk() {
        for (const char* program : {"tb-plot", "tb-rude", "tb-vaze", "hostlink", "bin2aps", "tb-export", "zavi2dad",
                                    "dadtool"}) {
            spit(disk_ / program, std::string("#!/bin/sh\n# ") + program + "\n", fs::perms(0755));
        }
        for (const char* data : {"tb-prpl.cfg", "tb-prpl.exa", "tb-hpgl.exa", "tb-doc.exa", "calcomp.exa", "longaxis.cfg",
                                 "tb-plot.dat", "demoplot.tbx", "tb-plot.fnt", "tb-plot.nor", "tb-plot.cfg",
                                 "tb-plot.lib", "tb-plot.882", "tb-prplx.cfg", "calcomp"}) {
            spit(disk_ / data, std::string("data of ") + data + "\n");
        }
    }

    // Runs the built tb-setup to its end and collects what it printed. The answers are a file used
    // as standard input, so reading past the last one gives end of file instead of waiting.
    SetupRun run(const std::string& answers) {
        const fs::path in_path = root_ / "answers";
        spit(in_path, answers);
        int out[2];
        if (::pipe(out) != 0) std::abort();
        // Filled completely before envp takes pointers into it: a later push_back could move the
        // strings and leave those pointers dangling.
        std::vector<std::string> env_text;
        for (const auto& [k, v] : env_) env_text.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string program = std::string(TB_DIST_DIR) + "/tb-setup";
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int in = ::open(in_path.c_str(), O_RDONLY);
            ::dup2(in, 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::close(out[0]);
            // Relative paths of the installer stay within the scratch directory. Status 126 means
            // this step failed and 127 that the program could not be started.
            if (::chdir(root_.c_str()) != 0) ::_exit(126);
            char* argv[] = {const_cast<char*>("tb-setup"), nullptr};
            ::execve(program.c_str(), argv, envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        SetupRun result;
        char buf[4096];
        // Reads until end of file, which comes only because the parent has closed its own write
        // end. Waiting for the child first could block both sides once the output filled the pipe.
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) result.out.append(buf, static_cast<std::size_t>(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child killed by signal 9, for example, is reported as 137, so a crash cannot pass for
        // an ordinary status 1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }

    // Names in DIR, sorted (temporary files would show here too).
    static std::vector<std::string> listing(const fs::path& dir) {
        std::vector<std::string> names;
        // Throws if the directory does not exist. The order of iteration is unspecified, hence the
        // sort that follows.
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Looks at the owner's execute bit of the file, following links, and not at what the current
    // user may do. A missing file counts as not executable.
    static bool executable(const fs::path& p) {
        struct stat st{};
        return ::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
    }

    fs::path root_, drive_, home_, disk_;
    // The complete environment of the next run; erasing a name here makes it unset for the
    // installer.
    std::map<std::string, std::string> env_;
};

}  // namespace tb::test
