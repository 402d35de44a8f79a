// dadtool: DAD plot files as text and back, and what a plot costs a pen
// plotter.
//   dadtool dump FILE.dad        one record a line on standard output
//   dadtool asm IN.txt OUT.dad   the text form back into a DAD file
//   dadtool stats FILE.dad [--device FILE]   per page: pen travel, pen
//                                changes, segments and the plot time
// Exit status 0 on success, 2 on bad input or usage.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/exit_request.hpp"
#include "common/plotter_codes.hpp"
#include "common/program_info.hpp"
#include "common/replacement_file.hpp"
#include "common/same_file.hpp"
#include "dad/byte_source.hpp"
#include "dad/reader.hpp"
#include "dad/opcodes.hpp"
#include "dad/text_form.hpp"
#include "devices/driver_factory.hpp"
#include "engine/engine.hpp"
#include "engine/engine_render.hpp"
#include "engine/plot_report.hpp"
#include "engine/startup.hpp"
#include "platform/console.hpp"

namespace {

using namespace tb::dad;

int usage() {
    std::fputs("Usage: dadtool dump FILE.dad | dadtool asm IN.txt OUT.dad | dadtool stats FILE.dad [--device FILE]\n"
               "Try 'dadtool --help' for more information.\n",
               stderr);
    return 2;
}

// Prints each record as soon as it is read, so the records before a damaged one still reach
// standard output, and the status is then 2.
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
            // Flushed first so that, when both streams go to the same place, the message follows
            // the records read before the error.
            std::fflush(stdout);
            std::fprintf(stderr, "dadtool: %s: %s\n", path, reader.error().message.c_str());
            return 2;
        }
        line = format_record(record);
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    // Output still buffered is written here, while a failure can still change the exit status.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "dadtool: writing output: %s\n", std::strerror(errno));
        return 2;
    }
    return 0;
}

// Reads the bytes unchanged: binary mode avoids line-end translation, and the stream buffer
// iterators do not skip white space. An empty file gives an empty string, not a failure.
bool read_file(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int assemble_file(const char* in_path, const char* out_path) {
    // Checked before anything is read, since replacing the output would otherwise destroy the text
    // it was made from.
    if (tb::is_same_file(in_path, out_path)) {
        std::fprintf(stderr, "dadtool: %s is the input file %s: it is not written over\n", out_path, in_path);
        return 2;
    }
    std::string source;
    if (!read_file(in_path, source)) {
        std::fprintf(stderr, "dadtool: %s: %s\n", in_path, std::strerror(errno));
        return 2;
    }
    // The whole result is built in memory first, so an error on the last line of the text still
    // leaves the output path untouched.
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

// The plot drawn on an HP-GL plotter with DEVICE as its device file (or
// tb-hpgl.cfg as tb-plot finds it) writing into a private directory that
// goes afterwards; the pen path's figures of each page on standard output.
int stats(const std::string& path, const std::string& device) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    // The data files and the device file are still found where tb-plot
    // would look for them from here.
    const char* old_path = std::getenv("PATH");
    const std::string search = here.string() + (old_path && *old_path ? ":" + std::string(old_path) : "");
    const std::string device_file = device.empty() ? "" : fs::absolute(device, ec).string();
    if (!device.empty() && !fs::is_regular_file(device_file, ec)) {
        std::fprintf(stderr, "dadtool: %s: no such device file\n", device.c_str());
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string work = std::string(tmp && *tmp ? tmp : "/tmp") + "/dadtool-stats.XXXXXX";
    if (!::mkdtemp(work.data())) {
        std::fprintf(stderr, "dadtool: cannot make a work directory in %s: %s\n", tmp && *tmp ? tmp : "/tmp",
                     std::strerror(errno));
        return 2;
    }
    int keys[2];
    if (::pipe(keys) != 0) {
        fs::remove_all(work, ec);
        return 2;
    }
    ::close(keys[1]);  // no key ever comes: every wait goes on at once
    int status = 0;
    {
        tb::Console console(keys[0], STDERR_FILENO);
        tb::engine::Engine e(console);
        if (!e.file.open(path)) {
            std::fprintf(stderr, "dadtool: %s: %s\n", path.c_str(), std::strerror(errno));
            status = 2;
        } else {
            ::setenv("PATH", search.c_str(), 1);
            fs::current_path(work, ec);
            e.plot_file_name = path;
            e.make_driver = [](int type, tb::DeviceContext ctx) { return tb::make_driver(type, ctx); };
            e.render = tb::engine::make_engine_render(e);
            try {
                e.job = tb::engine::default_job_settings(tb::PlotterEntry{});
                tb::engine::apply_spool_header(e, [](std::array<int32_t, 23>& v) {
                    v[spool::kPlotterNumber] = 0;
                    v[spool::kDeviceType] = static_cast<int32_t>(tb::DeviceType::Hpgl);
                    v[spool::kPort] = static_cast<int32_t>(tb::Port::File);
                });
                e.job.config_file = device_file;
                tb::engine::plot_with_job(e);
            } catch (const tb::ExitRequest& r) {
                status = r.status == 0 ? 2 : r.status;
            }
            e.driver.reset();
            fs::current_path(here, ec);
            if (old_path) ::setenv("PATH", old_path, 1);
            const auto& pages = e.outputs.pen_plotter_pages;
            for (std::size_t p = 0; status == 0 && p < pages.size(); ++p)
                std::printf("%s\n", tb::engine::pen_page_text(static_cast<int>(p + 1), pages[p]).c_str());
        }
    }
    ::close(keys[0]);
    fs::remove_all(work, ec);
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "dadtool: writing output: %s\n", std::strerror(errno));
        return 2;
    }
    return status;
}

}  // namespace

constexpr tb::ProgramInfo kInfo{"dadtool", R"(Usage: dadtool dump FILE.dad
       dadtool asm IN.txt OUT.dad
       dadtool stats FILE.dad [--device FILE]

dump prints the records of a DAD file as text, one record a line:
opcode, count, the items, and the bytes of texts as a quoted string.
asm reads that text (blank lines and lines starting with # skipped) and
writes the DAD file; asm after dump gives the file back byte for byte.
stats plots the file as tb-plot would on an HP-GL plotter with FILE as
its device configuration (default tb-hpgl.cfg, looked for as tb-plot
does), writing nothing, and prints per page the pen-down and pen-up
lengths, pen changes and segments, and with SPEED, ACCELERATION and
PEN-CHANGE in the device file an estimated plot time.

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
    const bool counts =
        args.size() >= 3 && args[1] == "stats" && (args.size() == 3 || (args.size() == 5 && args[3] == "--device"));
    if (!dumps && !assembles && !counts) return usage();
    if (!tb::named_file_exists(kInfo, args[2], {args[2]})) return 2;
    if (counts) return stats(args[2], args.size() == 5 ? args[4] : "");
    return dumps ? dump(args[2].c_str()) : assemble_file(args[2].c_str(), args[3].c_str());
}
