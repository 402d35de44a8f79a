/*
 * Carries one plot from its input to a finished document: the input is copied or converted into a
 * scratch directory where needed, then the engine opens the resulting DAD file and draws it
 * through DocumentDriver. Options reach the plot by two ways, as values put over the spool header
 * and as changes to the driver's configuration. The driver's callbacks refer to run_export's
 * locals, so the plot has to finish inside that call. Failures before the plot return status 2,
 * and an ExitRequest thrown while plotting is turned into a status.
 */
#include "export/export_job.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "aps/convert.hpp"
#include "common/exit_request.hpp"
#include "common/file_handle.hpp"
#include "common/le.hpp"
#include "common/same_file.hpp"
#include "common/version.hpp"
#include "dad/opcodes.hpp"
#include "devices/document/document_driver.hpp"
#include "engine/engine.hpp"
#include "engine/engine_render.hpp"
#include "engine/startup.hpp"
#include "export/export_sink.hpp"
#include "export/scratch_dir.hpp"
#include "platform/console.hpp"
#include "zavi/convert_file.hpp"

namespace tb::exporter {

namespace spool = dad::spool;
namespace fs = std::filesystem;

namespace {

using Problem = std::function<void(const std::string&)>;

bool has_extension(const std::string& name, std::string_view ext) {
    if (name.size() < ext.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - ext.size() + i])) != ext[i]) return false;
    return true;
}

// The plot file to draw: where it lies and how messages name it.
struct Input {
    // path is what gets opened, shown is what messages and the document's title use; they differ
    // for standard input, whose copy has a scratch path.
    std::string path, shown;
};

std::string failure(const std::string& name, int err) { return name + ": " + std::strerror(err); }

// A DAD file begins with its spool header record (opcode 1000, 23 values);
// an APS file with the four characters of its code (base, base + bits,
// base + 2^bits, base + 2^bits + 1); anything else is taken for a host file.
PlotKind kind_of_content(const std::string& path) {
    unsigned char head[8] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd < 0 ? -1 : ::read(fd, head, sizeof head);
    if (fd >= 0) ::close(fd);
    if (n >= 4 && get_le16(head) == dad::kSpoolHeader && get_le16(head + 2) == spool::kCount) return PlotKind::Dad;
    if (n >= 4) {
        // Traced with base 32 and 6 bits: the bytes 32, 38, 96, 97 give 38 - 32 = 6, 96 - 32 = 1
        // << 6 and 97 = 96 + 1. More than 7 bits cannot occur, as 2^8 added to the base no longer
        // fits a byte.
        const int bits = head[1] - head[0];
        if (bits >= 1 && bits <= 7 && head[2] - head[0] == (1 << bits) && head[3] == head[2] + 1)
            return PlotKind::Aps;
    }
    // A file that cannot be opened or is shorter than four bytes also ends here; convert_host then
    // opens it again and reports what is wrong.
    return PlotKind::Host;
}

// Standard input copied into the scratch directory, so that it can be read
// more than once.
std::optional<Input> copy_standard_input(const ScratchDir& dir, const Problem& problem) {
    const std::string path = dir.file(ScratchDir::kInput);
    FilePtr out(std::fopen(path.c_str(), "wb"));
    if (!out) {
        problem(failure(path, errno));
        return std::nullopt;
    }
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem(failure("standard input", errno));
            return std::nullopt;
        }
        if (n == 0) break;
        if (std::fwrite(buf, 1, static_cast<std::size_t>(n), out.get()) != static_cast<std::size_t>(n)) {
            problem(failure(path, errno));
            return std::nullopt;
        }
    }
    // Buffered data may be written only at the close, so a full disk can show up here first.
    // release() gives up the pointer, so that FilePtr does not close it a second time.
    if (std::fclose(out.release()) != 0) {
        problem(failure(path, errno));
        return std::nullopt;
    }
    return Input{path, "standard input"};
}

std::optional<std::string> convert_host(const Input& in, const ScratchDir& dir, const Problem& problem) {
    const int fd = ::open(in.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem(failure(in.shown, errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem(in.shown + " is not a regular file");
        return std::nullopt;
    }
    std::string io_error;
    const std::optional<zavi::ConvertSettings> settings = zavi::standalone_settings(fd, io_error);
    if (!settings) {
        ::close(fd);
        problem(io_error.empty() ? in.shown + " is not a plot file (DAD, APS or a host file with a GLO line)"
                                 : "cannot read " + in.shown + ": " + io_error);
        return std::nullopt;
    }
    const std::string dad = dir.file(ScratchDir::kPlot);
    zavi::ConversionResult r = zavi::convert_host_file(fd, in.shown, dad, *settings);
    ::close(fd);
    if (r.dad_fd < 0) {
        std::string why;
        for (const std::string& m : r.messages) why += m;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        problem(in.shown + " cannot be converted: " + why);
        return std::nullopt;
    }
    ::close(r.dad_fd);
    return dad;
}

std::optional<std::string> convert_aps(const Input& in, const ScratchDir& dir, const Problem& problem) {
    FilePtr aps(std::fopen(in.path.c_str(), "r"));
    if (!aps) {
        problem(failure(in.shown, errno));
        return std::nullopt;
    }
    const std::string dad = dir.file(ScratchDir::kPlot);
    FilePtr out(std::fopen(dad.c_str(), "w+b"));
    std::string why;
    // The steps run left to right and stop at the first failure. release() is reached only after a
    // good conversion, so after a failed one FilePtr still closes the file. A failed open leaves
    // why empty and gets the general text below.
    if (!out || !aps::convert_for_plot(aps.get(), out.get(), why) || std::fclose(out.release()) != 0) {
        if (why.empty()) why = "the converted file cannot be written\n";
        if (!why.empty() && why.back() == '\n') why.pop_back();
        problem(in.shown + " cannot be converted: " + why);
        return std::nullopt;
    }
    return dad;
}

// The options over the plot file's spool header; the device is always the
// document driver writing files.
void adjust_header(const ExportOptions& o, std::array<int32_t, 23>& v) {
    v[spool::kPlotterNumber] = 0;
    // The device type has to stay the one that make_driver in run_export accepts; for another type
    // it returns no driver.
    v[spool::kDeviceType] = 6;
    v[spool::kPort] = 5;
    v[spool::kPaper] = 0;
    if (o.copies) v[spool::kCopies] = *o.copies;
    if (o.scale) v[spool::kScale] = spool::scale_value(*o.scale);
    // Without the option the header's own rotation stands; it is not turned off.
    if (o.rotate) v[spool::kRotation] = 1;
    if (o.placement) v[spool::kPlacement] = *o.placement;
    // A header that gives no placement is centred, as tb-vaze writes it.
    if (v[spool::kPlacement] == 0) v[spool::kPlacement] = 5;
    if (o.window) {
        v[spool::kWindowWidth] = spool::window_size_value(o.window->first);
        v[spool::kWindowHeight] = spool::window_size_value(o.window->second);
        // The header's column and row are cleared along with its size, so that none of its window
        // settings outlive the option.
        v[spool::kWindowColumn] = 0;
        v[spool::kWindowRow] = 0;
    }
    // Pages 1,3 give a count of 2 and the list 1, 3, 0, 0 and so on; the zeros wipe page numbers
    // left from the header. The caller has to keep the list within kPageListSize entries.
    if (!o.pages.empty()) {
        v[spool::kPageCount] = static_cast<int32_t>(o.pages.size());
        for (std::size_t i = 0; i < o.pages.size(); ++i) v[spool::kPageList + i] = o.pages[i];
        for (std::size_t i = o.pages.size(); i < spool::kPageListSize; ++i) v[spool::kPageList + i] = 0;
    }
}

}  // namespace

ExportResult run_export(const ExportOptions& o, Console& console, const Problem& problem) {
    ExportResult result;
    std::string why;
    std::optional<DocumentFormat> format;
    // format may still be empty after a success; the driver's configuration then decides, see
    // adjust_config below.
    if (!resolve_format(o, format, why)) {
        problem(why);
        return {2, {}};
    }
    // A plot read from standard input goes to standard output unless -o
    // names a file.
    const bool to_stdout = o.output == "-" || (o.output.empty() && o.input == "-");

    ScratchDir::sweep_dead_exports();
    ScratchDir scratch;
    Input in{o.input, o.input};
    if (o.input == "-") {
        if (!scratch.make(problem)) return {2, {}};
        const auto copied = copy_standard_input(scratch, problem);
        if (!copied) return {2, {}};
        in = *copied;
    } else if (::access(o.input.c_str(), R_OK) != 0) {
        problem(failure(o.input, errno));
        return {2, {}};
    }
    // An explicit kind wins, then the extension of the name as given, then the content. "-" has no
    // extension, so standard input goes by the content of its copy unless a kind is set.
    const PlotKind kind = o.kind                               ? *o.kind
                          : has_extension(o.input, ".dad") ? PlotKind::Dad
                          : has_extension(o.input, ".aps") ? PlotKind::Aps
                          : has_extension(o.input, ".tbx") ? PlotKind::Host
                                                           : kind_of_content(in.path);
    std::string dad = in.path;
    if (kind != PlotKind::Dad) {
        if (!scratch.make(problem)) return {2, {}};
        const auto converted =
            kind == PlotKind::Host ? convert_host(in, scratch, problem) : convert_aps(in, scratch, problem);
        if (!converted) return {2, {}};
        dad = *converted;
    }

    engine::Engine e(console);
    if (!e.file.open(dad)) {
        problem(failure(in.shown, errno));
        return {2, {}};
    }
    e.plot_file_name = dad;

    std::string out;        // the document's name, once its format is known
    bool per_page = false;  // SVG and PNG: a file per page
    DocumentOptions doc;
    doc.config_file = o.config.value_or("");
    // Has to run before make_sink and file_name, which read the out and per_page it settles.
    // per_page is taken after the format option is applied, so that a format from the
    // configuration file counts too.
    doc.adjust_config = [&](DocumentConfig& c) {
        if (format) c.format = *format;
        if (o.paper) {
            c.paper = o.paper->size;
            c.paper_by_size = o.paper->by_size;
        }
        if (o.landscape) c.landscape = *o.landscape;
        if (o.dpi) c.resolution = *o.dpi;
        if (o.margin) c.margin_mm = *o.margin;
        per_page = c.format != DocumentFormat::Pdf;
        if (to_stdout) return;
        out = o.output.empty() ? default_output(o.input, c.format) : o.output;
        if (is_same_file(out, o.input)) {
            problem("the document " + out + " would replace the plot file");
            throw ExitRequest{2};
        }
    };
    doc.make_sink = [&] { return std::make_unique<ExportSink>(to_stdout ? "-" : out, per_page, result.files); };
    doc.file_name = [&](DocumentFormat f, int page) {
        if (to_stdout) return std::string("-");
        return f == DocumentFormat::Pdf || page == 1 ? out : numbered_name(out, page);
    };
    doc.title = in.shown;
    doc.creator = std::string("tb-export ") + kProjectVersion;
    doc.resolution_name = "the resolution (--dpi)";

    e.make_driver = [&](int type, DeviceContext ctx) -> std::unique_ptr<DeviceDriver> {
        if (type != 6) return nullptr;
        return std::make_unique<DocumentDriver>(ctx, doc);
    };
    e.render = engine::make_engine_render(e);
    try {
        // The order matters: the defaults first, the adjusted header over them, then the exact
        // scale, which apply_spool_header would otherwise overwrite. A scale of 0.125 is 12.5
        // hundredths and has no whole value in the header.
        e.job = engine::default_job_settings(PlotterEntry{});
        engine::apply_spool_header(e, [&](std::array<int32_t, 23>& v) { adjust_header(o, v); });
        // The header holds the scale in hundredths: the option's own value
        // is finer.
        if (o.scale) e.job.scale = *o.scale;
        engine::plot_with_job(e);
    } catch (const ExitRequest& r) {
        // The driver's sink drops what it wrote: every earlier document
        // stays as it was.
        e.driver.reset();
        // The names are dropped after the driver is gone, so that nothing its sink records on the
        // way out stays in the list. A status of 0 would read as success with no document, so it
        // becomes 2.
        result.files.clear();
        result.status = r.status == 0 ? 2 : r.status;
    }
    return result;
}

}  // namespace tb::exporter
