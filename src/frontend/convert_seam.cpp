// tb-vaze's converter: the ZAVI converter turns the open host file into a
// DAD file of the same base name.
#include "frontend/convert_seam.hpp"

#include "zavi/convert_file.hpp"

namespace tb::frontend {

bool zavi_converter_available() { return true; }

ConversionOutcome convert_zavi_file(ConversionJob& job) { return zavi::convert_zavi_job(job); }

}  // namespace tb::frontend
