#include "common/program_info.hpp"

#include <cstring>

#include "common/version.hpp"

namespace tb {

std::optional<int> answer_info_option(int argc, const char* const* argv, const ProgramInfo& info,
                                      std::FILE* out) {
    if (argc != 2) return std::nullopt;
    if (std::strcmp(argv[1], "--help") == 0)
        std::fputs(info.help, out);
    else if (std::strcmp(argv[1], "--version") == 0)
        std::fprintf(out, "%s %s\n", info.name, kProjectVersion);
    else
        return std::nullopt;
    // A help text lost on a full disk or a closed pipe is a failure.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}

}  // namespace tb
