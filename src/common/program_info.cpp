/*
 * Reads the shared options and checks named files, reporting through return values and leaving the
 * exit to the caller. read_command_line walks the arguments once, collecting operands, and sets
 * exit_status when an option settles the run, so a caller has to look at that before using args.
 * answer_info_option reuses it for a lone option. The named_file functions go through candidate
 * names and print one reason when they fail.
 */
#include "common/program_info.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/regular_file.hpp"
#include "common/version.hpp"

namespace tb {

namespace {

// A lone "-" and a dash followed by a digit, as in -5, are not options. The cast keeps isdigit
// defined for bytes that are negative as char.
bool looks_like_option(const std::string& a) {
    return a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1]));
}

}  // namespace

// fflush alone can miss an earlier write that failed, as the buffer may be empty by now; the
// stream's error flag still remembers it.
int flushed_status(std::FILE* out) { return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1; }

std::string version_line(const char* name) { return std::string(name) + " (TB-PLOT) " + kProjectVersion; }

ProgramArgs read_command_line(int argc, const char* const* argv, const ProgramInfo& info, std::FILE* out,
                              std::FILE* err) {
    ProgramArgs cl;
    cl.args.emplace_back(argc > 0 ? argv[0] : info.name);
    bool options = true;
    bool ended = false;  // "--" seen: the first one is dropped wherever it stands
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Tested before the operand branch, so the separator is dropped even after an operand: "a
        // -- -b" gives a and -b. In "-- -- x" the second one is kept as an operand.
        if (!ended && a == "--") {
            options = false;
            ended = true;
            continue;
        }
        if (!options || !looks_like_option(a)) {
            options = false;  // options stand in front of the operands only
            cl.args.push_back(a);
            continue;
        }
        if (a == "-h" || a == "--help") {
            std::fputs(info.help, out);
            cl.exit_status = flushed_status(out);
        } else if (a == "--version") {
            std::fprintf(out, "%s\n", version_line(info.name).c_str());
            cl.exit_status = flushed_status(out);
        } else {
            std::fprintf(err, "%s: unknown option %s\nTry '%s --help' for more information.\n", info.name, a.c_str(),
                         info.name);
            cl.exit_status = kUsageStatus;
        }
        return cl;
    }
    return cl;
}

std::optional<int> answer_info_option(int argc, const char* const* argv, const ProgramInfo& info,
                                      std::FILE* out) {
    if (argc != 2) return std::nullopt;
    const std::string a = argv[1];
    if (a != "-h" && a != "--help" && a != "--version") return std::nullopt;
    // exit_status is set by now, because each of the three accepted words takes a branch that sets
    // it.
    return read_command_line(argc, argv, info, out).exit_status;
}

int refuse_operands(const ProgramInfo& info, const char* how, std::FILE* err) {
    std::fprintf(err, "%s takes no arguments: %s\nTry '%s --help' for more information.\n", info.name, how, info.name);
    return kUsageStatus;
}

bool named_file_exists(const ProgramInfo& info, const std::string& shown, const std::vector<std::string>& candidates,
                       std::FILE* err) {
    int reason = ENOENT;
    for (const std::string& name : candidates) {
        struct stat st {};
        if (::stat(name.c_str(), &st) == 0) return true;
        // "No such file" says least; a more telling reason of any candidate wins.
        if (errno != ENOENT) reason = errno;
    }
    std::fprintf(err, "%s: %s: %s\n", info.name, shown.c_str(), std::strerror(reason));
    return false;
}

bool named_file_readable(const ProgramInfo& info, const std::string& shown,
                         const std::vector<std::string>& candidates, std::FILE* err) {
    for (const std::string& name : candidates) {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) continue;
        std::string why;
        // The first candidate that exists decides: when it cannot be opened as a regular file,
        // later ones are not tried.
        const int fd = open_regular_file(name, &why);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        std::fprintf(err, "%s: %s: %s\n", info.name, shown.c_str(), why.c_str());
        return false;
    }
    // stat failed for all candidates, so this goes through them again to choose and print the
    // reason.
    return named_file_exists(info, shown, candidates, err);
}

// A first operand "--" needs the marker as well, since read_command_line drops the first one it
// meets: of "-- --" one survives.
std::vector<std::string> marked_operands(std::vector<std::string> args) {
    // Options stand only in front of the first operand.
    if (args.size() > 1 && (looks_like_option(args[1]) || args[1] == "--")) args.insert(args.begin() + 1, "--");
    return args;
}

}  // namespace tb
