/*
 * Runs the two converters between DAD and APS files, from the file name on the command line to the
 * exit status. Both derive the output name from the input name, open the input, refuse to write
 * over it, and convert into a ReplacementStream that takes the output name only on commit. They
 * differ after a failure: bin2aps drops its output, while aps2bin can keep the records decoded
 * before the damage. Progress and most failures are told on the console stream, and the system's
 * reason for an output that cannot be created goes to standard error.
 */
#include "aps/programs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "aps/convert.hpp"
#include "aps/decoder.hpp"
#include "aps/encoder.hpp"
#include "common/file_handle.hpp"
#include "common/regular_file.hpp"
#include "common/replacement_file.hpp"
#include "common/same_file.hpp"
#include "dad/byte_source.hpp"
#include "dad/writer.hpp"

namespace tb::aps {

namespace {

// Looks for the first dot after the last slash, so dots in directory names do not count. In
// "v1.0/plot.old.dad" the extension is ".old.dad"; in "v1.0/plot" there is none and the result is
// npos.
size_t extension_start(const std::string& name) {
    size_t base = name.find_last_of('/');
    base = base == std::string::npos ? 0 : base + 1;
    return name.find('.', base);
}

void say(std::FILE* console, const std::string& text) { std::fputs(text.c_str(), console); }

}  // namespace

// Completes the name by the same rule as the run functions, so the early check looks for the file
// that the conversion will open. Without an operand, run prints its usage text.
int aps_program_main(int argc, const char* const* argv, const ProgramInfo& info, const char* input_extension,
                     int (*run)(const std::vector<std::string>&, std::FILE*)) {
    const ProgramArgs cl = read_command_line(argc, argv, info);
    if (cl.exit_status) return *cl.exit_status;
    // The conversion then gives its own message and status as well.
    if (cl.args.size() > 1) {
        const std::string& name = cl.args[1];
        named_file_exists(info, name, {has_extension(name) ? name : name + input_extension});
    }
    return run(cl.args, stdout);
}

bool has_extension(const std::string& name) { return extension_start(name) != std::string::npos; }

// "plot.dad" with ".aps" gives "plot.aps"; a name without an extension gets ext appended.
std::string replace_extension(const std::string& name, const char* ext) {
    size_t dot = extension_start(name);
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

int run_bin2aps(const std::vector<std::string>& args, std::FILE* console) {
    if (args.size() < 2) {
        say(console,
            "\nThis program converts DOS resident DAD plotfiles\n"
            "into ASCII transfer format (APS).\n\n"
            "Usage : bin2aps <filename>\n");
        return kExitUsage;
    }
    const std::string& name = args[1];
    std::string in_name = has_extension(name) ? name : name + ".dad";
    // "plot" reads plot.dad and writes plot.aps. A given "plot.aps" maps to itself, which the
    // same-file test below catches before the output is created.
    std::string out_name = replace_extension(name, ".aps");

    say(console, "Opening input file " + in_name + "\n");
    std::string why_not;
    int fd = open_regular_file(in_name, &why_not);
    if (fd < 0) {
        say(console, "Failed to open input file " + in_name + "\n");
        if (errno != ENOENT) say(console, in_name + ": " + why_not + ".\n");
        return kExitFailed;
    }
    const Fd in_closer(fd);

    say(console, "Opening output file " + out_name + "\n");
    if (is_same_file(fd, out_name)) {
        say(console, "Output file " + out_name + " would overwrite the input file.\n");
        return kExitFailed;
    }
    // Written beside an earlier APS file and put in its place only when
    // complete: a failure leaves that file as it was.
    ReplacementStream out;
    if (!out.create(out_name, kept_file_mode(out_name))) {
        // Saved before say, whose output may change errno.
        const int err = errno;
        say(console, "Failed to open output file " + out_name + "\n");
        std::fprintf(stderr, "bin2aps: %s: %s\n", out_name.c_str(), std::strerror(err));
        return kExitFailed;
    }

    dad::FileSource source(fd);
    Encoder encoder(out.get());
    EncodeResult r = encode_dad(source, encoder);
    std::string why = r.message;
    // The order matters: finish pads and flushes the last line, and only then may commit put the
    // file in place. After a refused record neither runs, and why keeps the encoder's reason.
    bool ok = r.ok && encoder.finish(why);
    if (ok && !out.commit()) {
        ok = false;
        why = std::string("write failed: ") + std::strerror(errno);
    }
    if (!ok) {
        out.abandon();
        say(console, "Failed to convert " + in_name + ": " + why + ".\n");
        say(console, "Output file " + out_name + " not written.\n");
        return kExitFailed;
    }
    return kExitOk;
}

int run_aps2bin(const std::vector<std::string>& args, std::FILE* console) {
    if (args.size() < 2) {
        say(console,
            "\nThis program converts DOS resident ASCII transfer\n"
            "format (APS) plotfiles into DAD format, ready for\n"
            "use with TB-PLOT.\n\n"
            "Usage : aps2bin <filename>\n");
        return kExitUsage;
    }
    const std::string& name = args[1];
    std::string in_name = has_extension(name) ? name : name + ".aps";
    // Built from in_name, which has an extension by now: "plot" becomes plot.aps and then
    // plot.dad.
    std::string out_name = replace_extension(in_name, ".dad");

    std::string why_not;
    FilePtr in(fopen_regular_file(in_name, "r", &why_not));
    // A file that does not exist passes this test and gets the "Failed to find" message below.
    if (!in && errno != ENOENT) {
        say(console, "Failed to read input file " + in_name + ": " + why_not + ".\nProgram aborted.\n");
        return kExitFailed;
    }
    FileInput text(in.get());
    Decoder decoder(text);
    // Testing in first keeps the decoder from being opened on a null stream. An empty file is
    // reported like a missing one.
    if (!in || (!decoder.open() && decoder.error().fault == DecodeFault::no_header)) {
        say(console, "Failed to find input file " + in_name + ".\nProgram aborted.\n");
        return kExitFailed;
    }
    // Catches the other faults of open, whose false result the condition above let pass.
    if (decoder.error().fault != DecodeFault::none) {
        say(console, "Failed to read the header of " + in_name + ": " + decoder.error().message +
                         ".\nProgram aborted.\n");
        return kExitFailed;
    }
    say(console, "\nOpened file " + in_name + " for input\n");

    if (is_same_file(fileno(in.get()), out_name)) {
        say(console, "Output file " + out_name + " would overwrite the input file.\nProgram aborted.\n");
        return kExitFailed;
    }
    // An earlier DAD file is replaced only once the new one is written, and
    // only by a complete one.
    struct stat there {};
    // Must be asked before the commit, after which the name exists in any case. Directories and
    // devices do not count as an earlier file.
    const bool earlier = ::stat(out_name.c_str(), &there) == 0 && S_ISREG(there.st_mode);
    ReplacementStream out;
    if (!out.create(out_name, kept_file_mode(out_name))) {
        const int err = errno;
        say(console, "Failed to open output file " + out_name + ".\nProgram aborted.\n");
        std::fprintf(stderr, "aps2bin: %s: %s\n", out_name.c_str(), std::strerror(err));
        return kExitFailed;
    }
    say(console, "Opened file " + out_name + " for output\n");

    dad::RecordWriter writer(out.get());
    ConvertResult r = decode_to_dad(decoder, writer, true);
    // The decoder still refers to this stream, so nothing may be read through it from here on; r
    // holds its own message and count.
    in.reset();
    const bool damaged = r.outcome == Outcome::failed || r.outcome == Outcome::premature_end;
    if (r.write_error) {
        out.abandon();
        say(console, "Failed to write output file " + out_name + ": " + std::strerror(r.write_error) + ".\n");
        return kExitFailed;
    }
    // The records of a damaged text go to a name of their own beside an
    // earlier complete file, which stays as it was.
    std::string kept_in = out_name;
    // Without an earlier file, the records of a damaged plot.aps are committed as plot.dad itself.
    // With one, they go to plot.partial.dad, or nowhere when no record was converted; an empty
    // kept_in stands for that last case.
    if (damaged && earlier && !out.file().direct()) {
        kept_in.clear();
        if (r.records > 0) {
            kept_in = replace_extension(in_name, ".partial.dad");
            out.file().retarget(kept_in);
        }
    }
    // The comma expression makes dropping the output count as success, so only a failed commit
    // leads to the write error below.
    const bool closed = kept_in.empty() ? (out.abandon(), true) : out.commit();
    // Read at once, before say can change errno; it has a meaning only when the commit failed.
    const int write_error = errno ? errno : EIO;
    if (!closed) {
        // Nothing replaced: an earlier file of that name is as it was.
        say(console, "Failed to write output file " + kept_in + ": " + std::strerror(write_error) + ".\n");
        return kExitFailed;
    }
    std::string records = std::to_string(r.records) + (r.records == 1 ? " record" : " records");
    if (damaged) {
        const char* what = r.outcome == Outcome::failed ? "Failed to convert " : "Premature end of ";
        say(console, what + in_name + ": " + r.message + ".\n");
        if (kept_in.empty())
            say(console, "No record was converted; " + out_name + " is left as it was.\n");
        else
            say(console, "The " + records + " converted before are kept in " + kept_in + ".\n");
        // When kept_in is empty, the message above has already said this.
        if (kept_in != out_name && !kept_in.empty()) say(console, out_name + " is left as it was.\n");
        return kExitFailed;
    }
    // A text ended by its padding still counts as converted: the warning is printed, but the
    // status stays kExitOk.
    if (r.outcome == Outcome::unterminated)
        say(console, "Warning: " + in_name + " has no final page end record; " + records + " converted.\n");
    return kExitOk;
}

}  // namespace tb::aps
