// The ZAVI converter: a host plot file (".tbx" text) into a DAD plot file.
//
// The DAD file holds a spool header placeholder of 23 zeros, then per page a
// page start, a plot size and the drawing's records, a page end 0 between
// pages and a final page end 1. convert_host() streams it from a host file
// of any size in constant memory; convert_host_text() converts a text in
// memory. The file-level call that tb-vaze makes is in zavi/convert_file.hpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "zavi/attributes.hpp"
#include "zavi/dad_output.hpp"
#include "zavi/host_text.hpp"

namespace tb::zavi {

inline constexpr std::string_view kDefaultMonthNames = "JanFebMarAprMayJunJulAugSepOctNovDec";

// Where progress lines and the converter's messages go.
using ConsoleWrite = std::function<void(std::string_view)>;

struct ConvertSettings {
    // Non-zero: progress on the console (tb-vaze started with start or restart).
    int display = 0;
    // The main drawing's sheet, from the sheet look-ahead (its first GLO line).
    SheetSize sheet;
    // Twelve three-letter month names for calendar labels.
    std::string month_names{kDefaultMonthNames};
    // Bytes of DAD output after which the conversion fails (0: no limit).
    uint64_t output_limit = 0;
    // Room on the attribute stack and for saved transforms; exhausting it
    // behaves as running out of memory does.
    std::size_t stack_capacity = std::numeric_limits<std::size_t>::max();
    std::size_t transform_capacity = std::numeric_limits<std::size_t>::max();
    // Called where the output is opened, after the opening lines of the
    // progress display and before the host text is read: the file-level
    // call creates the DAD file here (and throws ConvertFailure when it cannot).
    std::function<void()> open_output;
};

// Something the converter read in a way the host format leaves open
// (a malformed number, an unmatched end record, a loop it had to bound),
// with the file line it was on. The conversion went on.
struct Diagnostic {
    long line = 0;
    std::string message;
};

// A conversion that cannot go on: the lines to print, in order.
struct ConvertFailure {
    std::vector<std::string> messages;
};

// At most this many diagnostics are kept; the rest are only counted.
inline constexpr std::size_t kMaxDiagnostics = 100;

struct Conversion {
    std::string dad;  // the complete DAD file (empty when it went to a sink)
    uint64_t dad_size = 0;
    std::vector<Diagnostic> diagnostics;
    long diagnostics_dropped = 0;
    int pages = 0;
};

// Converts HOST from its start, handing the DAD bytes to SINK as they are
// made. Throws ConvertFailure (also for a host file that cannot be read).
Conversion convert_host(HostText& host, const ConvertSettings& settings, const DadSink& sink,
                        const ConsoleWrite& console = {});

// Converts HOST_TEXT into Conversion::dad. Throws ConvertFailure.
Conversion convert_host_text(std::string host_text, const ConvertSettings& settings,
                             const ConsoleWrite& console = {});

}  // namespace tb::zavi
