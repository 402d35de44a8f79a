// dadtool: DAD plot files as text and back.
//   dadtool dump FILE.dad        one record a line on standard output
//   dadtool asm IN.txt OUT.dad   the text form back into a DAD file
// Exit status 0 on success, 2 on bad input or usage.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/program_info.hpp"
#include "common/replacement_file.hpp"
#include "common/same_file.hpp"
#include "dad/byte_source.hpp"
#include "dad/reader.hpp"
#include "dad/text_form.hpp"

namespace {

using namespace tb::dad;

int usage() {
    std::fputs("Usage: dadtool dump FILE.dad | dadtool asm IN.txt OUT.dad\n"
               "Try 'dadtool --help' for more information.\n",
               stderr);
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

int assemble_file(const char* in_path, const char* out_path) {
    if (tb::is_same_file(in_path, out_path)) {
        std::fprintf(stderr, "dadtool: %s is the input file %s: it is not written over\n", out_path, in_path);
        return 2;
    }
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
    // Written under a temporary name and renamed into place, so that a
    // failure never leaves a partial file.
    if (!tb::replace_file(out_path, bytes)) {
        std::fprintf(stderr, "dadtool: %s: %s\n", out_path, std::strerror(errno));
        return 2;
    }
    return 0;
}

}  // namespace

constexpr tb::ProgramInfo kInfo{"dadtool", R"(Usage: dadtool dump FILE.dad
       dadtool asm IN.txt OUT.dad

dump prints the records of a DAD file as text, one record a line:
opcode, count, the items, and the bytes of texts as a quoted string.
asm reads that text (blank lines and lines starting with # skipped) and
writes the DAD file; asm after dump gives the file back byte for byte.

Settings: none.

Exit status: 0 done; 2 usage, an unreadable or invalid input, or an
output that cannot be written (OUT is then left as it was).
)"};

int main(int argc, char** argv) {
    const tb::ProgramArgs cl = tb::read_command_line(argc, argv, kInfo);
    if (cl.exit_status) return *cl.exit_status;
    const std::vector<std::string>& args = cl.args;
    const bool dumps = args.size() == 3 && args[1] == "dump";
    const bool assembles = args.size() == 4 && args[1] == "asm";
    if (!dumps && !assembles) return usage();
    if (!tb::named_file_exists(kInfo, args[2], {args[2]})) return 2;
    return dumps ? dump(args[2].c_str()) : assemble_file(args[2].c_str(), args[3].c_str());
}
