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
#include "common/program_info.hpp"
#include "common/version.hpp"
#include "export/batch_console.hpp"
#include "export/export_job.hpp"
#include "export/export_options.hpp"
#include "platform/console.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const tb::exporter::ParsedCommandLine cl = tb::exporter::parse_command_line(args);
    switch (cl.kind) {
        case tb::exporter::ParsedCommandLine::Help:
            std::fputs(std::string(tb::exporter::usage_text()).c_str(), stdout);
            return tb::flushed_status(stdout);
        case tb::exporter::ParsedCommandLine::Version:
            std::printf("%s\n", tb::version_line("tb-export").c_str());
            return tb::flushed_status(stdout);
        case tb::exporter::ParsedCommandLine::Error:
            std::fprintf(stderr, "tb-export: %s\nTry 'tb-export --help' for more information.\n", cl.error.c_str());
            return 2;
        case tb::exporter::ParsedCommandLine::Run: break;
    }
    tb::exporter::put_own_directory_on_path();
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
    for (const std::string& line : tb::exporter::screen_lines(screen[0]))
        std::fprintf(stderr, "tb-export: %s\n", line.c_str());
    return status;
}
