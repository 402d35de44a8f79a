// The converter on files: a host file in, a DAD file out, complete and open
// for update, written beside its final name and renamed into place.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zavi/conversion_job.hpp"
#include "zavi/converter.hpp"

namespace tb::zavi {

// The DAD file's name: NAME cut at the first full stop of its last path
// component (a full stop in a directory name is left alone), then ".dad".
std::string dad_file_name(std::string_view name);

struct ConversionResult {
    int dad_fd = -1;  // converted: the DAD file, open for update at its end
    Conversion conversion;
    std::vector<std::string> messages;  // not converted: the lines to print
};

// Converts the host file HOST_NAME open on HOST_FD (read from its start, in
// constant memory; an option block at its head is read as comments) into
// the DAD file DAD_NAME. SETTINGS.open_output is the converter's own. On
// failure DAD_NAME is left as it was; a DAD_NAME that reaches the host file
// itself is refused.
ConversionResult convert_host_file(int host_fd, const std::string& host_name, const std::string& dad_name,
                                   ConvertSettings settings, const ConsoleWrite& console = {});

// The settings a host file open on HOST_FD is converted with on its own,
// without tb-vaze's options: the month names of its option block and the
// sheet of its first GLO line. Empty when it has no GLO line; IO_ERROR then
// holds why reading failed, or stays empty when the file simply has none.
std::optional<ConvertSettings> standalone_settings(int host_fd, std::string& io_error);

// The diagnostics of CONVERSION as lines "FILE:LINE: warning: TEXT\n", and
// one line more when some were only counted.
std::vector<std::string> warning_lines(const Conversion& conversion, std::string_view file);

// tb-vaze's call: converts JOB's host file (closed afterwards; JOB.host
// becomes null) into the DAD file named after JOB.plot_file_name, which then
// holds that name. Progress goes to JOB.console when JOB.display_flag is
// non-zero. Converted: the DAD file open for update at its end, and the
// warnings. Not converted: the converter's messages and
// kConversionFailedStatus.
ConversionOutcome convert_zavi_job(ConversionJob& job);

}  // namespace tb::zavi
