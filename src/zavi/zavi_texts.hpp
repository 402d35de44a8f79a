// The converter's console texts, exactly as they stand.
#pragma once
#include <string_view>

namespace tb::zavi {

// Holds the fixed strings shown on the console while a plotfile is converted: opening lines,
// progress and the messages for failures. The const char* entries are printf formats, whose
// arguments must match in number, order and type; the string_view entries are plain text.
inline constexpr std::string_view kConvertingLine1 = "\n\nConverting plotfile from U.P.F.F. format\n";
inline constexpr std::string_view kConvertingLine2 = "to B.P.S. format.\n\n";
// The carriage return without a line feed lets the next count overwrite this one.
inline constexpr const char* kProgressFormat = "%5d records processed.\r";
// The trailing blanks cover what remains of the 24-character progress line.
inline constexpr std::string_view kProcessingComplete = "Processing Complete.      ";

inline constexpr std::string_view kNoLayoutMemory = "Memory allocation failure in plotfile convertor.\n";
inline constexpr std::string_view kPlotAbortedNoStop = "Plot aborted\n";
inline constexpr const char* kCreateFailedFormat = "Failed to create output file %s\n.";
inline constexpr std::string_view kPlotAborted = "Plot aborted.\n";
inline constexpr std::string_view kNoStackMemory = "Memory allocation failure saving attributes\n";
inline constexpr std::string_view kConversionAborted = "Plotfile convertion aborted.\n";
inline constexpr std::string_view kTransformAllocation = "Allocation error in transform\n";

// Our own, for failures the host format leaves open.
inline constexpr const char* kWriteFailedFormat = "Failed to write output file %s: %s\n";
inline constexpr const char* kOverwritesInputFormat = "Output file %s would overwrite the input file %s.\n";
inline constexpr std::string_view kReadFailedPrefix = "Failed to read plotfile: ";
inline constexpr std::string_view kOutputTooLarge = "Converted plotfile exceeds the output limit.\n";

}  // namespace tb::zavi
