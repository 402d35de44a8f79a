// tb-export's command line: tb-export [options] FILE.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/document/document_config.hpp"

namespace tb::exporter {

enum class PlotKind { Dad, Aps, Host };

struct ExportOptions {
    std::string input;                    // a DAD, APS or host (.tbx) file
    std::optional<PlotKind> kind;         // empty: from its extension, else its content
    std::string output;                   // "-" standard output; empty: from the input's name
    std::optional<DocumentFormat> format; // empty: from the output's extension, else PDF
    struct Paper {
        PaperSize size;
        bool by_size = false;  // WxH, not a name: kept as given unless turned
    };
    std::optional<Paper> paper;
    std::optional<bool> landscape;
    std::optional<double> scale;          // 0 fits to the paper
    std::optional<int> placement;         // 1..9
    bool rotate = false;
    std::vector<int> pages;               // empty: as the plot file says
    std::optional<int> copies;
    std::optional<std::pair<double, double>> window;  // tile size, mm
    std::optional<int> dpi;
    std::optional<double> margin;         // mm
    std::optional<std::string> config;    // a tb-doc.cfg
};

struct ParsedCommandLine {
    enum Kind { Run, Help, Version, Error } kind = Run;
    ExportOptions options;
    std::string error;  // for Error: one line without the program name
};

ParsedCommandLine parse_command_line(const std::vector<std::string>& args);

// The usage text of --help.
std::string_view usage_text();

// The document's format as the command line gives it: the option, else
// OUT's extension; nullopt when neither tells (the configuration file's
// FORMAT holds then, else PDF). False with ERROR when OUT has an extension
// that names no format.
bool resolve_format(const ExportOptions& o, std::optional<DocumentFormat>& format, std::string& error);

// OUT for a document made from INPUT: INPUT's last path component with its
// extension replaced.
std::string default_output(std::string_view input, DocumentFormat format);

// "plan.svg" page 2 -> "plan02.svg"; "plan" -> "plan02".
std::string numbered_name(std::string_view out, int page);

}  // namespace tb::exporter
