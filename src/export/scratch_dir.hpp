// The private directory in $TMPDIR (else /tmp) where tb-export keeps a
// plot file converted on the way: tb-export.PID.XXXXXX. It is removed when
// the export ends, on SIGINT, SIGTERM, SIGHUP and SIGPIPE (the signal then
// ends the program as it would have), and by the next export when its
// process is gone (killed outright): every export sweeps them.
#pragma once
#include <functional>
#include <string>

namespace tb::exporter {

class ScratchDir {
public:
    ScratchDir() = default;
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Makes the directory (once), first removing those of dead exports.
    // False after telling PROBLEM why.
    bool make(const std::function<void(const std::string&)>& problem);
    // The path of NAME inside; only the names of kFileNames are removed on
    // a signal.
    std::string file(const char* name) const { return path_ + "/" + name; }
    bool made() const { return !path_.empty(); }

    static constexpr const char* kInput = "input";     // standard input, copied
    static constexpr const char* kPlot = "plot.dad";  // the converted plot file

    // Removes the directories tb-export.PID.* in $TMPDIR whose process PID
    // no longer runs (owned by this user only). Returns how many.
    static int sweep_dead_exports();

private:
    std::string path_;
};

}  // namespace tb::exporter
