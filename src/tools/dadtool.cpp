// dadtool: DAD plot files as text and back.
//   dadtool dump FILE.dad        one record a line on standard output
//   dadtool asm IN.txt OUT.dad   the text form back into a DAD file
// Exit status 0 on success, 2 on bad input or usage.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "dad/byte_source.hpp"
#include "dad/reader.hpp"
#include "dad/text_form.hpp"

namespace {

using namespace tb::dad;

int usage() {
    std::fputs("usage: dadtool dump FILE.dad | dadtool asm IN.txt OUT.dad\n", stderr);
    return 2;
}

int dump(const char* path) {
    FileSource in;
    if (!in.open(path)) {
        std::fprintf(stderr, "dadtool: %s\n", in.io_error().c_str());
        return 2;
    }
    RecordReader reader(in);
    Record record;
    std::string line;
    for (;;) {
        ReadStatus s = reader.read_raw(record);
        if (s == ReadStatus::end) break;
        if (s == ReadStatus::error) {
            std::fflush(stdout);
            std::fprintf(stderr, "dadtool: %s: %s\n", path, reader.error().message.c_str());
            return 2;
        }
        line = format_record(record);
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "dadtool: writing output: %s\n", std::strerror(errno));
        return 2;
    }
    return 0;
}

bool read_file(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes the whole file under a temporary name in the same directory and
// renames it into place, so that a failure never leaves a partial file.
bool write_file_atomically(const std::string& path, const std::string& bytes, std::string& why) {
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == bytes.size();
    if (!ok) why = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

int assemble_file(const char* in_path, const char* out_path) {
    std::string source;
    if (!read_file(in_path, source)) {
        std::fprintf(stderr, "dadtool: %s: %s\n", in_path, std::strerror(errno));
        return 2;
    }
    std::string bytes;
    AssembleError err;
    if (!assemble(source, bytes, err)) {
        std::fprintf(stderr, "dadtool: %s:%d: %s\n", in_path, err.line, err.message.c_str());
        return 2;
    }
    std::string why;
    if (!write_file_atomically(out_path, bytes, why)) {
        std::fprintf(stderr, "dadtool: %s: %s\n", out_path, why.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return dump(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "asm") == 0) return assemble_file(argv[2], argv[3]);
    return usage();
}
