// Copying one file into the installation directory. The bytes go to a
// temporary name in the target directory first and are renamed when complete,
// so an interrupted copy never leaves a half-written file under the real name.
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
// or, with KEEP_EXISTING, left as it is.
CopyOutcome install_file(const std::string& from, const std::string& directory, const std::string& name,
                         bool keep_existing, mode_t umask_bits);

}  // namespace tb
