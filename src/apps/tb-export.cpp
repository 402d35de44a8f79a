// tb-export: draws a plot file as a PDF, SVG or PNG document from the
// command line, through the same engine as tb-plot with the document driver.
// See `tb-export --help`.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "common/exit_request.hpp"
#include "common/path_search.hpp"
#include "common/program_info.hpp"
#include "common/version.hpp"
#include "export/export_job.hpp"
#include "export/export_options.hpp"
#include "platform/console.hpp"

namespace {

// The data files (fonts, symbols, library) are looked for along PATH; the
// directory of this program comes first, so that the dist directory's own
// files are found wherever tb-export is started from.
void put_own_directory_on_path() {
    const std::string self = tb::running_program();
    if (self.empty()) return;
    const std::string dir = self.substr(0, self.find_last_of('/'));
    const char* path = std::getenv("PATH");
    const std::string joined = path && *path ? dir + ":" + path : dir;
    ::setenv("PATH", joined.c_str(), 1);
}

// What the engine shows on its text screen, passed on to standard error
// afterwards as plain lines: no screen is cleared and no key is waited for,
// so the key prompts and blank lines are left out. The screen is a pipe
// that is never waited on (a file could be cut short by a limit on file
// sizes, which is one of the failures to report).
void pass_on(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + start, end - start);
        if (line.find_first_not_of(" \r\n") != std::string_view::npos && line.rfind("Press any key", 0) != 0)
            std::fprintf(stderr, "tb-export: %.*s", static_cast<int>(line.size()), line.data());
        start = end;
    }
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stderr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const tb::exporter::ParsedCommandLine cl = tb::exporter::parse_command_line(args);
    switch (cl.kind) {
        case tb::exporter::ParsedCommandLine::Help:
            std::fputs(std::string(tb::exporter::usage_text()).c_str(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        case tb::exporter::ParsedCommandLine::Version:
            std::printf("%s\n", tb::version_line("tb-export").c_str());
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        case tb::exporter::ParsedCommandLine::Error:
            std::fprintf(stderr, "tb-export: %s\nTry 'tb-export --help' for more information.\n", cl.error.c_str());
            return 2;
        case tb::exporter::ParsedCommandLine::Run: break;
    }
    put_own_directory_on_path();
    // Every page file of an SVG or PNG document stays open until the whole
    // plot is drawn and they are put in place together.
    struct rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    const int keys = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int screen[2] = {-1, -1};
    if (keys < 0 || ::pipe2(screen, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("tb-export");
        return 2;
    }
    ::fcntl(screen[1], F_SETPIPE_SZ, 1 << 20);  // room for any run's messages
    int status = 0;
    try {
        tb::Console console(keys, screen[1]);
        const auto problem = [](const std::string& line) { std::fprintf(stderr, "tb-export: %s\n", line.c_str()); };
        status = tb::exporter::run_export(cl.options, console, problem).status;
    } catch (const tb::ExitRequest& r) {
        status = r.status == 0 ? 2 : r.status;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "tb-export: %s\n", ex.what());
        status = 2;
    }
    pass_on(screen[0]);
    return status;
}
