// One tb-export run: the plot file made ready as a DAD file, the engine run
// with the document driver, the document named as the options ask.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "export/export_options.hpp"

namespace tb {
class Console;
}

namespace tb::exporter {

struct ExportResult {
    int status = 0;                    // 0, or the failed step's exit status
    std::vector<std::string> files;    // the documents written, in page order
};

// Runs the export. CONSOLE takes the engine's messages; PROBLEM is told
// tb-export's own failures, one line each.
ExportResult run_export(const ExportOptions& options, Console& console,
                        const std::function<void(const std::string&)>& problem);

}  // namespace tb::exporter
