// zavi2dad IN.tbx OUT.dad: converts a host plot file into a DAD plot file
// without tb-vaze. An option block at the head of the file is skipped (its
// month names are used). Readings that the host format leaves open are
// reported as warnings naming the line. Any failure: a message, exit
// status 2, and OUT is left as it was.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/program_info.hpp"
#include "common/same_file.hpp"
#include "zavi/convert_file.hpp"
#include "zavi/converter.hpp"

namespace {

constexpr int kFailure = 2;

// The converter's messages as one line for a warning: its lines joined.
std::string joined(const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& m : messages) out += m;
    return out;
}

}  // namespace

constexpr tb::ProgramInfo kInfo{"zavi2dad", R"(Usage: zavi2dad IN.tbx OUT.dad

Converts a host plot file into a DAD plot file, as tb-vaze does before it
plots one, without plotting it. An option block at the head of IN is
skipped (its month names are used). Warnings name the line of IN.

Settings: none.

Exit status: 0 converted (warnings may have been printed on standard
error); 2 usage, IN unreadable or not a host plot file, or the
conversion failed (OUT is then left as it was).
)"};

int main(int argc, char** argv) {
    const tb::ProgramArgs cl = tb::read_command_line(argc, argv, kInfo);
    if (cl.exit_status) return *cl.exit_status;
    if (cl.args.size() != 3) {
        std::fputs("Usage: zavi2dad IN.tbx OUT.dad\nTry 'zavi2dad --help' for more information.\n", stderr);
        return kFailure;
    }
    const char* in = cl.args[1].c_str();
    const std::string out = cl.args[2];
    if (!tb::named_file_exists(kInfo, in, {in})) return kFailure;
    // Not blocking: a FIFO named as input is refused below rather than waited on.
    const int fd = ::open(in, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        std::fprintf(stderr, "zavi2dad: cannot read %s: %s\n", in, std::strerror(errno));
        return kFailure;
    }
    // The look-aheads go back in the file, so it must be one that can be positioned.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "zavi2dad: %s is not a regular file\n", in);
        ::close(fd);
        return kFailure;
    }
    // The output takes its name's place only when complete, but then the
    // host file would be gone.
    if (tb::is_same_file(fd, out)) {
        std::fprintf(stderr, "zavi2dad: %s is the input file %s: it is not written over\n", out.c_str(), in);
        ::close(fd);
        return kFailure;
    }

    std::string io_error;
    const std::optional<tb::zavi::ConvertSettings> settings = tb::zavi::standalone_settings(fd, io_error);
    if (!settings) {
        if (!io_error.empty())
            std::fprintf(stderr, "zavi2dad: cannot read %s: %s\n", in, io_error.c_str());
        else
            std::fprintf(stderr, "zavi2dad: %s has no GLO line: it is not a host plot file\n", in);
        ::close(fd);
        return kFailure;
    }

    tb::zavi::ConversionResult result = tb::zavi::convert_host_file(fd, in, out, *settings);
    ::close(fd);
    if (result.dad_fd < 0) {
        std::fprintf(stderr, "zavi2dad: %s cannot be converted:\n%s", in, joined(result.messages).c_str());
        return kFailure;
    }
    ::close(result.dad_fd);
    for (const std::string& line : tb::zavi::warning_lines(result.conversion, in))
        std::fprintf(stderr, "zavi2dad: %s", line.c_str());
    return 0;
}
