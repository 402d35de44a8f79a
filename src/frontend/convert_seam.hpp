// Where tb-vaze hands a host (ZAVI, ".tbx") plot file to the converter that
// turns it into a DAD file. tb-vaze calls the converter only through
// VazeState::convert and VazeState::converter_available, which default to
// the two functions below; a test puts a stand-in there. The job and its
// outcome are the converter's own plain structures (zavi/conversion_job.hpp).
#pragma once
#include "zavi/conversion_job.hpp"

namespace tb::frontend {

using zavi::ConversionJob;
using zavi::ConversionOutcome;

// Whether this build carries a converter. When it does not, tb-vaze stops
// before it changes the host file.
bool zavi_converter_available();

// Converts the host file of JOB into a DAD file.
ConversionOutcome convert_zavi_file(ConversionJob& job);

}  // namespace tb::frontend
