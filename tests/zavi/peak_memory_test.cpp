// zavi2dad converts a host file of any size in constant memory: its peak
// resident size on a large file stays within a few megabytes of its peak on
// a small one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/files.hpp"
#include "support/scratch_dir.hpp"

namespace {

// The demo drawing's records (between its option block and EN), COUNT times.
void write_host_file(const std::string& path, int count) {
    std::istringstream demo(tb::test::read_file(std::string(TB_SOURCE_DIR) + "/data/demo.tbx"));
    std::string line, body;
    bool in_block = true;
    while (std::getline(demo, line)) {
        if (in_block) {
            in_block = line != "END";
            continue;
        }
        if (line == "EN") break;
        body += line + "\n";
    }
    ASSERT_FALSE(body.empty());
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < count; ++i) out << body;
    out << "EN\n";
}

// Runs zavi2dad IN OUT and gives its peak resident size in kilobytes.
long peak_kb_of_conversion(const std::string& in, const std::string& out) {
    const std::string program = std::string(TB_DIST_DIR) + "/zavi2dad";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        // Freed memory is given back at once under the address sanitizer too.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + ":quarantine_size_mb=0:detect_leaks=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        ::execl(program.c_str(), "zavi2dad", in.c_str(), out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << in;
    return usage.ru_maxrss;
}

TEST(ZaviPeakMemory, ALargeHostFileTakesNoMoreMemoryThanASmallOne) {
    tb::test::ScratchDir dir;
    const std::string small = (dir.path() / "small.tbx").string(), large = (dir.path() / "large.tbx").string();
    write_host_file(small, 1);
    write_host_file(large, 3000);  // about 19 MB, converted to about 67 MB
    const long small_kb = peak_kb_of_conversion(small, (dir.path() / "small.dad").string());
    const long large_kb = peak_kb_of_conversion(large, (dir.path() / "large.dad").string());
    ASSERT_GT(small_kb, 0);
    EXPECT_LT(large_kb, small_kb + 8 * 1024) << "small " << small_kb << " KB, large " << large_kb << " KB";
}

}  // namespace
