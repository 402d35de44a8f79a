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
#include "common/same_file.hpp"
#include "common/write_all.hpp"
#include "dad/opcodes.hpp"
#include "devices/document/document_driver.hpp"
#include "engine/engine.hpp"
#include "engine/engine_render.hpp"
#include "engine/startup.hpp"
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

// A directory of its own for the converted plot file, removed at the end.
class ScratchDir {
public:
    ~ScratchDir() {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    bool make(const Problem& problem) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tb-export.XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            problem("cannot make a scratch directory in " + pattern.substr(0, pattern.size() - 17) + ": " +
                    std::strerror(errno));
            return false;
        }
        path_ = pattern;
        return true;
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::optional<std::string> convert_host(const std::string& in, const ScratchDir& dir, const Problem& problem) {
    const int fd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem("cannot read " + in + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem(in + " is not a regular file");
        return std::nullopt;
    }
    std::string io_error;
    const std::optional<zavi::ConvertSettings> settings = zavi::standalone_settings(fd, io_error);
    if (!settings) {
        ::close(fd);
        problem(io_error.empty() ? in + " has no GLO line: it is not a host plot file"
                                 : "cannot read " + in + ": " + io_error);
        return std::nullopt;
    }
    const std::string dad = dir.file("plot.dad");
    zavi::ConversionResult r = zavi::convert_host_file(fd, in, dad, *settings);
    ::close(fd);
    if (r.dad_fd < 0) {
        std::string why;
        for (const std::string& m : r.messages) why += m;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        problem(in + " cannot be converted: " + why);
        return std::nullopt;
    }
    ::close(r.dad_fd);
    return dad;
}

std::optional<std::string> convert_aps(const std::string& in, const ScratchDir& dir, const Problem& problem) {
    FilePtr aps(std::fopen(in.c_str(), "r"));
    if (!aps) {
        problem("cannot read " + in + ": " + std::strerror(errno));
        return std::nullopt;
    }
    const std::string dad = dir.file("plot.dad");
    FilePtr out(std::fopen(dad.c_str(), "w+b"));
    std::string why;
    if (!out || !aps::convert_for_plot(aps.get(), out.get(), why) || std::fclose(out.release()) != 0) {
        if (why.empty()) why = "the converted file cannot be written\n";
        if (!why.empty() && why.back() == '\n') why.pop_back();
        problem(in + " cannot be converted: " + why);
        return std::nullopt;
    }
    return dad;
}

// Standard output as the document's sink: every page one after another.
class StdoutSink final : public DocumentSink {
public:
    int open(const std::string&) override { return 0; }
    int write(const unsigned char* bytes, std::size_t count) override {
        return write_all(STDOUT_FILENO, bytes, count) ? 0 : -1;
    }
    int close() override { return 0; }
};

// The options over the plot file's spool header; the device is always the
// document driver writing files.
void adjust_header(const ExportOptions& o, std::array<int32_t, 23>& v) {
    v[spool::kPlotterNumber] = 0;
    v[spool::kDeviceType] = 6;
    v[spool::kPort] = 5;
    v[spool::kPaper] = 0;
    if (o.copies) v[spool::kCopies] = *o.copies;
    if (o.scale) v[spool::kScale] = spool::scale_value(*o.scale);
    if (o.rotate) v[spool::kRotation] = 1;
    if (o.placement) v[spool::kPlacement] = *o.placement;
    if (o.window) {
        v[spool::kWindowWidth] = spool::window_size_value(o.window->first);
        v[spool::kWindowHeight] = spool::window_size_value(o.window->second);
        v[spool::kWindowColumn] = 0;
        v[spool::kWindowRow] = 0;
    }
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
    if (!resolve_format(o, format, why)) {
        problem(why);
        return {2, {}};
    }
    const bool to_stdout = o.output == "-";

    const PlotKind kind = o.kind                               ? *o.kind
                          : has_extension(o.input, ".tbx") ? PlotKind::Host
                          : has_extension(o.input, ".aps") ? PlotKind::Aps
                                                           : PlotKind::Dad;
    ScratchDir scratch;
    std::string dad = o.input;
    if (kind != PlotKind::Dad) {
        if (!scratch.make(problem)) return {2, {}};
        const auto converted = kind == PlotKind::Host ? convert_host(o.input, scratch, problem)
                                                      : convert_aps(o.input, scratch, problem);
        if (!converted) return {2, {}};
        dad = *converted;
    }

    engine::Engine e(console);
    if (!e.file.open(dad)) {
        problem("cannot read " + o.input + ": " + std::strerror(errno));
        return {2, {}};
    }
    e.plot_file_name = dad;

    // Pages of a multi-file document: the first is OUT until a second one
    // comes, which renames it OUT01 and becomes OUT02.
    std::string pending;  // the file being written
    std::string out;      // the document's name, once its format is known
    DocumentOptions doc;
    doc.config_file = o.config.value_or("");
    doc.adjust_config = [&](DocumentConfig& c) {
        if (format) c.format = *format;
        if (o.paper) c.paper = *o.paper;
        if (o.landscape) c.landscape = *o.landscape;
        if (o.dpi) c.resolution = *o.dpi;
    };
    if (to_stdout) doc.make_sink = [] { return std::make_unique<StdoutSink>(); };
    doc.file_name = [&](DocumentFormat f, int page) {
        if (to_stdout) return std::string("-");
        if (out.empty()) {
            out = o.output.empty() ? default_output(o.input, f) : o.output;
            if (is_same_file(out, o.input)) {
                problem("the document " + out + " would replace the plot file");
                throw ExitRequest{2};
            }
        }
        if (f == DocumentFormat::Pdf || page == 1) return pending = out;
        if (page == 2 && !result.files.empty()) {
            const std::string first = numbered_name(out, 1);
            std::error_code ec;
            fs::rename(out, first, ec);
            if (ec) {
                problem("cannot rename " + out + " to " + first + ": " + ec.message());
                throw ExitRequest{2};
            }
            result.files.front() = first;
        }
        return pending = numbered_name(out, page);
    };
    int files_done = 0;
    doc.on_file_done = [&](const std::string& name) {
        ++files_done;
        if (!to_stdout) result.files.push_back(name);
        pending.clear();
    };

    e.make_driver = [&](int type, DeviceContext ctx) -> std::unique_ptr<DeviceDriver> {
        if (type != 6) return nullptr;
        return std::make_unique<DocumentDriver>(ctx, doc);
    };
    e.render = engine::make_engine_render(e);
    try {
        e.job = engine::default_job_settings(PlotterEntry{});
        engine::apply_spool_header(e, [&](std::array<int32_t, 23>& v) { adjust_header(o, v); });
        engine::plot_with_job(e);
        if (to_stdout && files_done > 1)
            problem("note: " + std::to_string(files_done) +
                    " pages went to standard output one after another, each a document of its own");
    } catch (const ExitRequest& r) {
        e.driver.reset();  // drops a document left open
        // A failed export leaves no document: the page being written and
        // those before it go. Only plain files are removed (never a device
        // such as /dev/stdout).
        if (!pending.empty()) result.files.push_back(pending);
        for (const std::string& f : result.files) {
            struct stat st {};
            if (!is_same_file(f, o.input) && ::lstat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(f.c_str());
        }
        result.files.clear();
        result.status = r.status == 0 ? 2 : r.status;
    }
    return result;
}

}  // namespace tb::exporter
