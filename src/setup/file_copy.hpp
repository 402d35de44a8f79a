// Copying one file into the installation directory through a replacement
// file, so an interrupted copy never leaves a half-written file under the
// real name, nor (killed) a temporary one that no later install removes.
#pragma once
#include <sys/types.h>

#include <string>

namespace tb {

enum class CopyResult { copied, kept_existing, failed };

struct CopyOutcome {
    CopyResult result = CopyResult::failed;
    std::string error;  // for failed: what went wrong, e.g. "cannot create ...: Permission denied"
};

// Copies the regular file FROM to DIRECTORY/NAME, with FROM's permission bits
// less UMASK (programs stay executable). An existing DIRECTORY/NAME is replaced,
// or, with KEEP_EXISTING, left as it is. A link there is followed; a FIFO or
// device there fails the copy.
CopyOutcome install_file(const std::string& from, const std::string& directory, const std::string& name,
                         bool keep_existing, mode_t umask_bits);

}  // namespace tb
