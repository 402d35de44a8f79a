// The converter as tb-vaze calls it: the open host file in, a DAD file of the
// same base name out, complete and open for update.
#pragma once
#include <string>
#include <string_view>

#include "frontend/convert_seam.hpp"

namespace tb::zavi {

// The DAD file's name: NAME cut at the first full stop of its last path
// component (a full stop in a directory name is left alone), then ".dad".
std::string dad_file_name(std::string_view name);

// Converts JOB's host file (rewound, read and closed; JOB.host becomes null)
// into the DAD file named after JOB.plot_file_name, which then holds that
// name. Progress goes to JOB.console when JOB.display_flag is non-zero.
// Converted: the DAD file open for update at its end. Not converted: the
// converter's messages and exit status 0; a DAD file that could not be
// completed is removed.
frontend::ConversionOutcome convert_zavi_job(frontend::ConversionJob& job);

}  // namespace tb::zavi
