// zavi2dad IN.tbx OUT.dad: converts a host plot file into a DAD plot file
// without tb-vaze. An option block at the head of the file is skipped (its
// month names are used). Readings that the host format leaves open are
// reported as warnings naming the line. Any failure: a message, exit
// status 2, and OUT is left as it was.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "zavi/converter.hpp"
#include "zavi/host_text.hpp"
#include "zavi/option_block.hpp"

namespace {

constexpr int kFailure = 2;

bool read_file(const char* path, std::string& bytes, std::string& why) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    const bool ok = !std::ferror(f);
    if (!ok) why = "read error";
    std::fclose(f);
    return ok;
}

// Writes BYTES to PATH through a temporary file beside it, renamed into
// place only when complete.
bool write_file(const std::string& path, const std::string& bytes, std::string& why) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "nothing written";
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file private; give it the mode a new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0 || ::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage : zavi2dad <file.tbx> <file.dad>\n");
        return kFailure;
    }
    const char* in = argv[1];
    const std::string out = argv[2];
    std::string host, why;
    if (!read_file(in, host, why)) {
        std::fprintf(stderr, "zavi2dad: cannot read %s: %s\n", in, why.c_str());
        return kFailure;
    }

    tb::zavi::ConvertSettings settings;
    const tb::zavi::OptionBlock block = tb::zavi::blank_option_block(host);
    if (block.month_names) settings.month_names = *block.month_names;
    {
        tb::zavi::HostText text(host);
        const std::optional<tb::zavi::SheetSize> sheet = tb::zavi::sheet_lookahead(text);
        if (!sheet) {
            std::fprintf(stderr, "zavi2dad: %s has no GLO line: it is not a host plot file\n", in);
            return kFailure;
        }
        settings.sheet = *sheet;
    }

    tb::zavi::Conversion conversion;
    try {
        conversion = tb::zavi::convert_host_text(std::move(host), settings);
    } catch (const tb::zavi::ConvertFailure& failure) {
        std::fprintf(stderr, "zavi2dad: %s cannot be converted:\n", in);
        for (const std::string& m : failure.messages) std::fputs(m.c_str(), stderr);
        return kFailure;
    }
    for (const tb::zavi::Diagnostic& d : conversion.diagnostics)
        std::fprintf(stderr, "zavi2dad: %s:%ld: warning: %s\n", in, d.line, d.message.c_str());
    if (!write_file(out, conversion.dad, why)) {
        std::fprintf(stderr, "zavi2dad: cannot write %s: %s\n", out.c_str(), why.c_str());
        return kFailure;
    }
    return 0;
}
