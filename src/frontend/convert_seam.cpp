// tb-vaze's converter: the ZAVI converter turns the open host file into a
// DAD file of the same base name.
#include "frontend/convert_seam.hpp"

#include "zavi/convert_file.hpp"

namespace tb::frontend {

bool zavi_converter_available() { return true; }

// A host file chosen in batch mode or by FILe may still begin with the option
// block that only a link run takes and blanks. Read as records, its lines
// would draw nonsense (PAG a page marker, DEV an embedded drawing, END the end
// of the drawing), so the converter reads that block as COM lines; the file
// on disk is left as it is. In link mode the block is blanked already.
ConversionOutcome convert_zavi_file(ConversionJob& job) { return zavi::convert_zavi_job(job); }

}  // namespace tb::frontend
