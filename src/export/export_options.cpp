/*
 * Turns tb-export's arguments into checked options and works out document formats and names.
 * Parser walks the arguments once with a shared index; each option is checked and stored as it is
 * met, and the first error, help or version request ends the walk. An option given twice keeps its
 * last value. The format is settled separately by resolve_format, which may leave it open, and the
 * naming functions work on text alone without touching the disk.
 */
#include "export/export_options.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "devices/config_words.hpp"

namespace tb::exporter {

namespace {

// The limits named here are typed by hand and also checked in Parser::option, so a changed limit
// has to be changed in both places.
constexpr std::string_view kUsage =
    "Usage: tb-export [OPTION]... FILE\n"
    "Draws a plot file (DAD, APS or a host file) as a PDF, SVG or PNG document.\n"
    "FILE - reads standard input. A file's kind is told by its extension (.dad,\n"
    ".aps, .tbx), else by its content.\n"
    "\n"
    "  -o, --output OUT    the document; - for standard output (default: FILE's\n"
    "                      name with the format's extension, in this directory;\n"
    "                      standard output when FILE is -). SVG and PNG pages\n"
    "                      after the first make OUT01, OUT02 ...; standard\n"
    "                      output, a device or a FIFO takes one such page only\n"
    "  -f, --format FMT    pdf, svg or png (default: from OUT's extension, else pdf)\n"
    "      --paper P       A4, A3, A2, A1, A0, LETTER, LEGAL or WxH in mm (10 to\n"
    "                      5000 each; WxH stays as given unless turned)\n"
    "      --landscape     the paper's long side across (default for a named paper)\n"
    "      --portrait      the paper's long side down\n"
    "      --margin MM     keep MM millimetres blank on every side (0 to 100;\n"
    "                      default 0)\n"
    "      --fit           fit the plot to the paper (default)\n"
    "      --scale S       draw at scale S (0.01 to 100)\n"
    "      --place N       placement 1 to 9 (1 top left, 5 centre, 9 bottom right;\n"
    "                      default: the plot file's, else 5)\n"
    "      --rotate        turn the plot by 90 degrees\n"
    "      --pages LIST    the pages to draw, as 1,3 (at most 10)\n"
    "      --copies N      draw every page N times (1 to 999)\n"
    "      --window WxH    cut the plot into windows of W by H mm (30 or more)\n"
    "      --dpi N         PNG resolution in dots per inch (10 to 2400; default 150)\n"
    "      --config FILE   a tb-doc.cfg with paper, pens and the format\n"
    "  -h, --help          show this text and end\n"
    "      --version       show the version and end\n"
    "\n"
    "The plot file's spool header is used where no option says otherwise; a\n"
    "header that gives no placement is centred, as tb-vaze writes it.\n"
    "Settings: PATH (the data files tb-plot.fnt, tb-plot.dat and tb-plot.lib are\n"
    "looked for beside tb-export, in the current directory, along PATH, then in\n"
    "../share/tb-plot beside the program), TMPDIR (where a converted plot file is\n"
    "kept while it is drawn).\n"
    "Exit status: 0 done, 2 bad options or a failed plot.\n";

std::optional<double> number(std::string_view w) { return whole_real(w); }

std::optional<int> integer(std::string_view w) { return whole_integer<int32_t>(w); }

// "210x297" (also "210X297").
std::optional<std::pair<double, double>> two_sizes(std::string_view w) {
    // The text is cut at the first x of either case. Ranges are left to the callers, because
    // --paper and --window allow different sizes; a missing x or a bad number on either side gives
    // nothing.
    const std::size_t x = w.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto a = number(w.substr(0, x)), b = number(w.substr(x + 1));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

struct Parser {
    const std::vector<std::string>& args;
    // The next argument to read, starting past the program's name. run() moves it past an option
    // before handling it, so value() finds the option's value here.
    std::size_t i = 1;
    ParsedCommandLine out;

    // Returns false so that a failed check can record its message and leave option() in one
    // statement.
    bool error(std::string message) {
        out.kind = ParsedCommandLine::Error;
        out.error = std::move(message);
        return false;
    }

    // The option's value: after "=", else the next argument.
    std::optional<std::string> value(const std::string& name, std::optional<std::string> inline_value) {
        // An inline value counts even when empty, as in "--output=", so options that need text
        // check for that themselves. The next argument is taken whatever it looks like: "-o -"
        // works, while "--scale --fit" takes "--fit" as the scale and fails as a number.
        if (inline_value) return inline_value;
        if (i < args.size()) return args[i++];
        error("option " + name + " needs a value");
        return std::nullopt;
    }

    // Handles one option and returns false once an error is recorded. Long options split at the
    // first '=', so "--paper=A4" gives "--paper" and "A4"; short ones split after two characters,
    // so "-fsvg" gives "-f" and "svg", and "-o=x" would name a file "=x".
    bool option(const std::string& arg) {
        std::string name = arg;
        std::optional<std::string> inline_value;
        if (arg.rfind("--", 0) == 0) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                inline_value = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2) {  // -oOUT, -fsvg
            name = arg.substr(0, 2);
            inline_value = arg.substr(2);
        }
        ExportOptions& o = out.options;
        auto flag = [&](bool& target) {
            if (inline_value) return error("option " + name + " takes no value");
            target = true;
            return true;
        };
        // A throwaway target: these options need flag() only to refuse an inline value such as
        // "--fit=1".
        bool set = false;
        if (name == "-h" || name == "--help") {
            // The kind is set before flag() runs, so that for "--help=x" the error overwrites it
            // and wins.
            out.kind = ParsedCommandLine::Help;
            return flag(set);
        }
        if (name == "--version") {
            out.kind = ParsedCommandLine::Version;
            return flag(set);
        }
        if (name == "--landscape" || name == "--portrait") {
            if (!flag(set)) return false;
            o.landscape = name == "--landscape";
            return true;
        }
        if (name == "--fit") {
            if (!flag(set)) return false;
            // 0 stands for fitting and cannot come from --scale, whose least value is 0.01.
            // Storing it, rather than leaving the scale unset, also overrides a scale in the spool
            // header.
            o.scale = 0.0;
            return true;
        }
        if (name == "--rotate") return flag(o.rotate);

        // Known names are checked before a value is fetched, so that a mistyped last option is
        // reported as unknown and not as lacking a value. A new option with a value has to be
        // added both here and to the chain below; listed here alone it would be accepted and
        // ignored.
        const bool takes_value = name == "-o" || name == "--output" || name == "-f" || name == "--format" ||
                                 name == "--paper" || name == "--scale" || name == "--place" ||
                                 name == "--pages" || name == "--copies" || name == "--window" ||
                                 name == "--dpi" || name == "--config" || name == "--margin";
        if (!takes_value) return error("unknown option " + name);
        const auto v = value(name, inline_value);
        if (!v) return false;
        const std::string bad = "option " + name + ": ";
        if (name == "-o" || name == "--output") {
            if (v->empty()) return error(bad + "an empty file name");
            o.output = *v;
        } else if (name == "-f" || name == "--format") {
            o.format = format_from_word(*v);
            if (!o.format) return error(bad + "'" + *v + "' is not pdf, svg or png");
        } else if (name == "--paper") {
            if (auto p = named_paper(*v)) {
                o.paper = ExportOptions::Paper{*p, false};
            } else {
                const auto s = two_sizes(*v);
                if (!s || s->first < DocumentLimits::kMinPaperMm || s->first > DocumentLimits::kMaxPaperMm ||
                    s->second < DocumentLimits::kMinPaperMm || s->second > DocumentLimits::kMaxPaperMm)
                    return error(bad + "'" + *v + "' is not A4..A0, LETTER, LEGAL or WxH with sides of 10 to 5000 mm");
                o.paper = ExportOptions::Paper{PaperSize{s->first, s->second}, true};
            }
        } else if (name == "--scale") {
            const auto s = number(*v);
            if (!s || *s < 0.01 || *s > 100) return error(bad + "'" + *v + "' is not a scale from 0.01 to 100");
            o.scale = *s;
        } else if (name == "--place") {
            const auto n = integer(*v);
            if (!n || *n < 1 || *n > 9) return error(bad + "'" + *v + "' is not a placement from 1 to 9");
            o.placement = *n;
        } else if (name == "--pages") {
            // A second --pages replaces the first list instead of adding to it.
            o.pages.clear();
            std::string_view list = *v;
            while (true) {
                // For "1,3" the first round finds the comma at 1, stores 1 and leaves "3"; the
                // second finds none, so substr takes the whole rest, stores 3 and ends. Order and
                // repeated pages are kept as given.
                const std::size_t comma = list.find(',');
                const auto n = integer(list.substr(0, comma));
                if (!n || *n < 1) return error(bad + "'" + *v + "' is not a list of page numbers as 1,3");
                o.pages.push_back(*n);
                if (comma == std::string_view::npos) break;
                list.remove_prefix(comma + 1);
            }
            // adjust_header copies the pages into the spool header's page list and relies on this
            // limit.
            if (o.pages.size() > 10) return error(bad + "at most 10 pages");
        } else if (name == "--copies") {
            const auto n = integer(*v);
            if (!n || *n < 1 || *n > 999) return error(bad + "'" + *v + "' is not a number of copies from 1 to 999");
            o.copies = *n;
        } else if (name == "--window") {
            const auto s = two_sizes(*v);
            if (!s || s->first < 30 || s->second < 30 || s->first > 100000 || s->second > 100000)
                return error(bad + "'" + *v + "' is not WxH in mm, each 30 or more");
            o.window = s;
        } else if (name == "--dpi") {
            const auto n = integer(*v);
            if (!n || *n < DocumentLimits::kMinResolution || *n > DocumentLimits::kMaxResolution)
                return error(bad + "'" + *v + "' is not a resolution from 10 to 2400");
            o.dpi = *n;
        } else if (name == "--margin") {
            const auto mm = number(*v);
            if (!mm || *mm < DocumentLimits::kMinMarginMm || *mm > DocumentLimits::kMaxMarginMm)
                return error(bad + "'" + *v + "' is not a margin from 0 to 100 mm");
            o.margin = *mm;
        } else if (name == "--config") {
            if (v->empty()) return error(bad + "an empty file name");
            o.config = *v;
        }
        return true;
    }

    ParsedCommandLine run() {
        bool options_end = false;
        std::vector<std::string> files;
        while (i < args.size()) {
            const std::string& a = args[i++];
            if (!options_end && a == "--") {
                // After "--" each argument is a file name, which lets a plot file's name begin
                // with '-'.
                options_end = true;
            } else if (!options_end && a.size() > 1 && a[0] == '-') {  // "-" alone is standard input
                if (!option(a)) return out;
                // Help and version end the walk at once, so a plot file is not required and later
                // arguments are not checked.
                if (out.kind != ParsedCommandLine::Run) return out;
            } else {
                files.push_back(a);
            }
        }
        // The comma operator runs error() for its effect on out, then returns out itself.
        if (files.empty()) return error("no plot file given"), out;
        if (files.size() > 1) return error("one plot file only ('" + files[1] + "' is a second)"), out;
        out.options.input = files[0];
        return out;
    }
};

// Takes the text after the last dot of the last path component: "a.b/plot.x.svg" gives "svg",
// while "a.b/plot", "plot." and ".svg" give nothing. The result points into name, which has to
// outlive it.
std::string_view extension_of(std::string_view name) {
    const std::size_t slash = name.find_last_of('/');
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : base.substr(dot + 1);
}

}  // namespace

ParsedCommandLine parse_command_line(const std::vector<std::string>& args) { return Parser{args, 1, {}}.run(); }

std::string_view usage_text() { return kUsage; }

// The -f option wins over the extension, so "-f svg -o plot.pdf" writes SVG. True with an empty
// format means that nothing on the command line names one; only an extension that is present but
// unknown, as in "plot.txt", is an error.
bool resolve_format(const ExportOptions& o, std::optional<DocumentFormat>& format, std::string& error) {
    format = o.format;
    if (format || o.output.empty() || o.output == "-") return true;
    const std::string_view ext = extension_of(o.output);
    if (ext.empty()) return true;
    format = format_from_word(ext);
    if (format) return true;
    error = "cannot tell the format from '" + o.output + "': give -f pdf, svg or png";
    return false;
}

std::string default_output(std::string_view input, DocumentFormat format) {
    const std::size_t slash = input.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? input : input.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    // The directory is already cut off, so "jobs/plot.dad" becomes "plot" plus the format's
    // extension in the current directory. A leading dot does not start an extension: ".dad" keeps
    // its whole name and gets the new extension behind it.
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    return std::string(base) + "." + format_extension(format);
}

std::string numbered_name(std::string_view out, int page) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", page);
    const std::string_view ext = extension_of(out);
    if (ext.empty()) return std::string(out) + digits;
    // The extra 1 is the dot: "plot.svg" has 8 characters, 8 - 3 - 1 leaves "plot", and page 7
    // makes "plot07.svg". Two digits are a minimum, so page 123 makes "plot123.svg".
    const std::string_view stem = out.substr(0, out.size() - ext.size() - 1);
    return std::string(stem) + digits + "." + std::string(ext);
}

}  // namespace tb::exporter
