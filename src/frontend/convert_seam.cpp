// tb-vaze's converter: the ZAVI converter turns the open host file into a
// DAD file of the same base name.
#include "frontend/convert_seam.hpp"

#include <cstdio>
#include <string>

#include "zavi/convert_file.hpp"
#include "zavi/option_block.hpp"
#include "zavi/zavi_texts.hpp"

namespace tb::frontend {

namespace {

std::string read_all(std::FILE* f) {
    std::string bytes;
    std::rewind(f);
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    return bytes;
}

}  // namespace

bool zavi_converter_available() { return true; }

// A host file chosen in batch mode or by FILe may still begin with the option
// block that only a link run takes and blanks. Read as records, its lines
// would draw nonsense (PAG a page marker, DEV an embedded drawing, END the end
// of the drawing), so the converter is given the text with that block as COM
// lines, as zavi2dad does. The options stay those of the mode and the file on
// disk is left as it is. In link mode the block is blanked already.
ConversionOutcome convert_zavi_file(ConversionJob& job) {
    if (!job.host) return zavi::convert_zavi_job(job);
    std::string text = read_all(job.host);
    if (zavi::blank_option_block(text).lines == 0) return zavi::convert_zavi_job(job);
    std::FILE* blanked = ::fmemopen(text.data(), text.size(), "r");
    if (!blanked) {
        std::fclose(job.host);
        job.host = nullptr;
        ConversionOutcome out;
        out.messages = {std::string(zavi::kNoLayoutMemory), std::string(zavi::kPlotAbortedNoStop)};
        return out;
    }
    std::fclose(job.host);
    job.host = blanked;
    return zavi::convert_zavi_job(job);  // closes BLANKED while TEXT is alive
}

}  // namespace tb::frontend
