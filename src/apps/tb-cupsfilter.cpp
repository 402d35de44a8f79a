// tb-cupsfilter: a CUPS filter that draws a plot file (DAD, APS or host
// .tbx) as a PDF, so that a print server prints plot files on any printer it
// drives. The same engine and document driver as tb-export.
//
// CUPS runs it as: tb-cupsfilter JOB USER TITLE COPIES OPTIONS [FILE]
// (standard input without FILE); the PDF goes to standard output once it is
// complete, messages to standard error as ERROR: and INFO: lines. See
// `tb-cupsfilter --help`.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/exit_request.hpp"
#include "common/program_info.hpp"
#include "common/write_all.hpp"
#include "export/batch_console.hpp"
#include "export/export_job.hpp"
#include "export/export_options.hpp"
#include "platform/console.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: tb-cupsfilter JOB USER TITLE COPIES OPTIONS [FILE]\n"
    "A CUPS filter: draws a plot file (.dad, .aps or a host .tbx file; standard\n"
    "input without FILE) as a PDF on standard output, COPIES times (once when\n"
    "the server's filters take the PDF on and make the copies themselves).\n"
    "\n"
    "Job options (lp -o NAME=VALUE):\n"
    "  tb-scale=S     draw at scale S (0.01 to 100), or fit (the default)\n"
    "  tb-place=N     placement 1 to 9 (1 top left, 5 centre, 9 bottom right)\n"
    "  tb-rotate      turn the plot by 90 degrees\n"
    "  tb-window=WxH  cut the plot into windows of W by H mm (30 or more)\n"
    "  tb-paper=P     A4, A3, A2, A1, A0, LETTER, LEGAL or WxH in mm\n"
    "  tb-pages=LIST  the pages to draw, as 1,3 (at most 10)\n"
    "The plot file's spool header is used where no option says otherwise.\n"
    "Settings: CONTENT_TYPE (set by CUPS: application/x-tb-dad, application/x-tb-aps\n"
    "or application/x-tb-host; without it the kind is told from the file's bytes),\n"
    "FINAL_CONTENT_TYPE (set by CUPS: what the printer gets; unless it is\n"
    "application/pdf, the copies are left to the server's filters),\n"
    "PATH (the data files are looked for beside the program, along PATH, then in\n"
    "../share/tb-plot beside the program).\n"
    "Exit status: 0 done, 1 bad arguments or a failed plot, 2 an unknown option\n"
    "given alone.\n";

void error_line(const std::string& text) { std::fprintf(stderr, "ERROR: tb-cupsfilter: %s\n", text.c_str()); }

// The job options with a value, and tb-export's options for them.
constexpr std::pair<std::string_view, std::string_view> kValued[] = {
    {"tb-scale", "--scale"}, {"tb-place", "--place"}, {"tb-window", "--window"},
    {"tb-paper", "--paper"}, {"tb-pages", "--pages"},
};

// The job options that are ours, as tb-export's command line options, so
// that both programs check them the same way.
std::vector<std::string> export_arguments(const char* option_text, std::string& error) {
    std::vector<std::string> args{"tb-cupsfilter"};
    cups_option_t* options = nullptr;
    const int n = cupsParseOptions(option_text, 0, &options);
    for (int i = 0; i < n && error.empty(); ++i) {
        const std::string_view name = options[i].name;
        const std::string value = options[i].value ? options[i].value : "";
        if (name == "tb-rotate") {
            if (value.empty() || value == "true" || value == "yes" || value == "on")
                args.push_back("--rotate");
            else if (value != "false" && value != "no" && value != "off")
                error = "option tb-rotate: '" + value + "' is not true or false";
            continue;
        }
        if (name == "tb-scale" && (value == "fit" || value == "0")) {
            args.push_back("--fit");
            continue;
        }
        bool known = false;
        for (const auto& [ours, theirs] : kValued) {
            if (name != ours) continue;
            args.push_back(std::string(theirs) + "=" + value);
            known = true;
        }
        // CUPS passes every job option: only unknown ones of ours are refused.
        if (!known && name.substr(0, 3) == "tb-") error = "unknown option " + std::string(name);
    }
    cupsFreeOptions(n, options);
    return args;
}

// tb-export's words for an option, in the names the job uses.
std::string in_job_terms(std::string text) {
    for (const auto& [ours, theirs] : kValued) {
        const std::size_t at = text.find(theirs);
        if (at != std::string::npos) text.replace(at, theirs.size(), ours);
    }
    return text;
}

// The rest of FROM written to TO; false (errno set) when either fails.
bool copy_rest(int from, int to) {
    char buf[65536];
    ssize_t n;
    while ((n = ::read(from, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || !tb::write_all(to, buf, static_cast<std::size_t>(n))) return false;
    }
    return true;
}

// Standard input copied into an unnamed file: the engine reads the plot
// file by name and seeks in it.
std::optional<std::string> input_from_stdin() {
    const int fd = ::memfd_create("tb-cupsfilter-input", 0);
    if (fd < 0) {
        error_line(std::string("cannot keep the plot file: ") + std::strerror(errno));
        return std::nullopt;
    }
    if (!copy_rest(STDIN_FILENO, fd)) {
        error_line(std::string("cannot read the plot file from standard input: ") + std::strerror(errno));
        return std::nullopt;
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

// The kind of plot file as CUPS typed it; none (the export tells it from
// the file's first bytes) when run by hand.
std::optional<tb::exporter::PlotKind> typed_kind() {
    using tb::exporter::PlotKind;
    const char* type = std::getenv("CONTENT_TYPE");
    const std::string_view t = type ? type : "";
    if (t == "application/x-tb-dad") return PlotKind::Dad;
    if (t == "application/x-tb-aps") return PlotKind::Aps;
    if (t == "application/x-tb-host") return PlotKind::Host;
    return std::nullopt;
}

// The PDF is written to an unnamed file in TMPDIR (CUPS's own scratch
// directory) and passed on only once it is complete: a plot that fails half
// way sends the printer nothing rather than some of its pages.
class HeldOutput {
public:
    bool begin() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tb-cupsfilter.XXXXXX";
        held_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (held_ < 0) return fail("cannot make a scratch file " + pattern);
        ::unlink(pattern.c_str());
        out_ = ::dup(STDOUT_FILENO);
        if (out_ < 0 || ::dup2(held_, STDOUT_FILENO) < 0) return fail("cannot hold the output");
        return true;
    }
    // Standard output is given back; the held PDF is sent when SEND.
    bool end(bool send) {
        if (out_ < 0) return false;
        ::dup2(out_, STDOUT_FILENO);
        ::close(out_);
        out_ = -1;
        if (!send) return true;
        ::lseek(held_, 0, SEEK_SET);
        return copy_rest(held_, STDOUT_FILENO) || fail("cannot send the PDF");
    }
    ~HeldOutput() {
        if (held_ >= 0) ::close(held_);
    }

private:
    bool fail(const std::string& what) {
        error_line(what + ": " + std::strerror(errno));
        return false;
    }
    int held_ = -1;
    int out_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    // Run by hand with one option, as every program.
    if (argc == 2 && argv[1][0] == '-') {
        const std::string_view option = argv[1];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return tb::flushed_status(stdout);
        }
        if (option == "--version") {
            std::printf("%s\n", tb::version_line("tb-cupsfilter").c_str());
            return tb::flushed_status(stdout);
        }
        std::fprintf(stderr, "tb-cupsfilter: unknown option %s\nTry 'tb-cupsfilter --help' for more information.\n",
                     argv[1]);
        return 2;
    }
    if (argc < 6 || argc > 7) {
        error_line("usage: tb-cupsfilter JOB USER TITLE COPIES OPTIONS [FILE] (see tb-cupsfilter --help)");
        return 1;
    }
    const std::string title = argv[3];
    char* end = nullptr;
    const long copies = std::strtol(argv[4], &end, 10);
    if (end == argv[4] || *end != '\0' || copies < 1) {
        error_line(std::string("'") + argv[4] + "' is not a number of copies");
        return 1;
    }

    std::string why;
    std::vector<std::string> args = export_arguments(argv[5], why);
    if (!why.empty()) {
        error_line(why);
        return 1;
    }
    const std::optional<std::string> input = argc == 7 ? std::optional<std::string>(argv[6]) : input_from_stdin();
    if (!input) return 1;
    args.push_back(*input);
    tb::exporter::ParsedCommandLine cl = tb::exporter::parse_command_line(args);
    if (cl.kind != tb::exporter::ParsedCommandLine::Run) {
        error_line(in_job_terms(cl.error));
        return 1;
    }
    tb::exporter::ExportOptions& o = cl.options;
    o.kind = typed_kind();
    o.output = "-";
    o.format = tb::DocumentFormat::Pdf;
    // When the server's own filters take the PDF on (to PostScript, raster
    // ...), they make the copies from the same count: drawing them here too
    // would multiply them. Only a PDF that is what the printer gets carries
    // its copies.
    const char* final_type = std::getenv("FINAL_CONTENT_TYPE");
    const bool last = !final_type || !*final_type || std::strcmp(final_type, "application/pdf") == 0;
    o.copies = last ? static_cast<int>(std::min<long>(copies, 999)) : 1;
    if (last && copies > 999) std::fprintf(stderr, "INFO: tb-cupsfilter: %ld copies asked, 999 drawn\n", copies);
    tb::exporter::put_own_directory_on_path();

    const int keys = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int screen = ::memfd_create("tb-cupsfilter-messages", MFD_CLOEXEC);
    if (keys < 0 || screen < 0) {
        error_line(std::string("cannot start: ") + std::strerror(errno));
        return 1;
    }
    HeldOutput output;
    if (!output.begin()) return 1;
    int status = 0;
    try {
        tb::Console console(keys, screen);
        // Messages name the plot file by the job's title, not by the path the
        // server or standard input gave it.
        const auto problem = [&](std::string line) {
            for (std::size_t at = line.find(*input); at != std::string::npos; at = line.find(*input, at + title.size()))
                line.replace(at, input->size(), title);
            error_line(line);
        };
        status = tb::exporter::run_export(o, console, problem).status;
    } catch (const tb::ExitRequest& r) {
        status = r.status == 0 ? 2 : r.status;
    } catch (const std::exception& ex) {
        error_line(ex.what());
        status = 2;
    }
    if (!output.end(status == 0) && status == 0) status = 2;
    const char* level = status == 0 ? "INFO" : "ERROR";
    for (const std::string& line : tb::exporter::screen_lines(screen))
        std::fprintf(stderr, "%s: tb-cupsfilter: %s\n", level, line.c_str());
    if (status == 0) std::fprintf(stderr, "INFO: tb-cupsfilter: %s drawn as PDF\n", title.c_str());
    return status == 0 ? 0 : 1;
}
