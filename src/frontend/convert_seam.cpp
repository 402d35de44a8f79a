// The converter is not part of this build yet: every call reports that.
#include "frontend/convert_seam.hpp"

namespace tb::frontend {

bool zavi_converter_available() { return false; }

ConversionOutcome convert_zavi_file(ConversionJob& job) {
    ConversionOutcome out;
    if (job.host) std::fclose(job.host);
    job.host = nullptr;
    out.messages = {"Host plotfile " + job.plot_file_name + " cannot be plotted: the host plotfile\n",
                    "converter (.tbx to .dad) is not built into this tb-vaze yet.\n", "Plot aborted.\n"};
    // A converter failure ends the run with status 0, no DAD file handed on.
    out.exit_status = 0;
    return out;
}

}  // namespace tb::frontend
