/*
 * Takes a command line to a finished plot and an exit status. The file name decides whether the
 * run plots a DAD file, converts an APS file first, or passes the arguments on to tb-vaze. For a
 * plot, the entry of plotter 1 supplies defaults, the spool header is laid over them in e.job, and
 * the result is copied to e.dev for the driver, whose changes in open_device flow back to e.job.
 * Failures, and successful hand-overs too, leave by throwing ExitRequest, which run_tb_plot turns
 * into the status.
 */
#include "engine/startup.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "common/exit_request.hpp"
#include "common/file_handle.hpp"
#include "common/path_search.hpp"
#include "common/plotter_codes.hpp"
#include "common/regular_file.hpp"
#include "common/replacement_file.hpp"
#include "common/same_file.hpp"
#include "config/config_file.hpp"
#include "dad/opcodes.hpp"
#include "engine/areas.hpp"
#include "engine/interpreter.hpp"
#include "engine/messages.hpp"
#include "platform/console.hpp"
#include "platform/exec.hpp"

namespace tb::engine {

namespace spool = dad::spool;
static_assert(spool::kCount == 23, "SpoolAdjust holds a whole spool header");

namespace {

// Compares only the first seven characters and ignores case, so RESTART and restarted both match.
bool starts_with_restart(const std::string& a) {
    static constexpr std::string_view kRestart = "restart";
    if (a.size() < kRestart.size()) return false;
    for (size_t i = 0; i < kRestart.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != kRestart[i]) return false;
    return true;
}

// Everything from the first '.' of the last path component; "" when none.
std::string extension_of(const std::string& name) {
    size_t base = name.find_last_of('/');
    base = base == std::string::npos ? 0 : base + 1;
    // The search starts behind the last slash, so a dot in a directory name does not count:
    // plots.d/a has no extension, while a.b.dad has .b.dad.
    size_t dot = name.find('.', base);
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Cuts at the same dot as extension_of, so dir.x/a.aps becomes dir.x/a.dad; a name without a dot
// just gains the extension.
std::string with_extension(const std::string& name, const char* ext) {
    size_t base = name.find_last_of('/');
    base = base == std::string::npos ? 0 : base + 1;
    size_t dot = name.find('.', base);
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

// Does not return: a successful start throws status 0, and a failed or absent starter ends the run
// with status 1.
[[noreturn]] void hand_back(Engine& e, const Startup& s, const std::vector<std::string>& args) {
    std::string why;
    if (s.start_tb_vaze && s.start_tb_vaze(args, &why)) throw ExitRequest{0};
    fail(e.console,
         {"Error scheduling command decoding module\n", "TB-VAZE.EXE. Program aborted.\n", std::string(kPromptFile)}, 1);
}

std::vector<std::string> file_hand_over(const std::vector<std::string>& args) {
    std::vector<std::string> v{"tb-vaze", "file"};
    v.insert(v.end(), args.begin() + 1, args.end());
    return v;
}

[[noreturn]] void file_failure(Engine& e, const char* what, const std::string& name) {
    fail(e.console, {std::string(what) + name + "\n", "Program aborted.\n", std::string(kPromptFile)}, 2);
}

// The APS file becomes a DAD file of the same name, and is deleted once the
// DAD file is complete. The DAD file replaces one of that name only then: on
// a failure the APS file and any earlier DAD file stay as they were.
std::string convert_aps_file(Engine& e, const Startup& s, const std::string& aps_name) {
    std::string why;
    FilePtr in(fopen_regular_file(aps_name, "r", &why));
    // A file that does not exist is reported by name alone; other failures add the reason.
    if (!in) file_failure(e, "Failed to open input file ", errno == ENOENT ? aps_name : aps_name + ": " + why);
    std::string dad_name = with_extension(aps_name, ".dad");
    // The DAD file is read back to be plotted: a FIFO or device cannot be,
    // and the APS file would be deleted for nothing.
    if (const std::string kind = special_file_kind(dad_name); !kind.empty()) {
        in.reset();
        fail(e.console, {"Output file " + dad_name + " is not a regular file (" + kind + ").\n",
                         "Program aborted.\n", std::string(kPromptFile)}, 2);
    }
    // A DAD name that reaches the APS file itself (a link) would empty it.
    if (is_same_file(::fileno(in.get()), dad_name)) {
        in.reset();
        fail(e.console, {"Output file " + dad_name + " would overwrite the input file " + aps_name + ".\n",
                         "Program aborted.\n", std::string(kPromptFile)}, 2);
    }
    ReplacementStream out;
    if (!out.create(dad_name, kept_file_mode(dad_name))) {
        in.reset();
        file_failure(e, "Failed to open output file ", dad_name);
    }
    bool ok = false;
    if (s.convert_aps) {
        ok = s.convert_aps(in.get(), out.get(), why);
        // An error on the output stream replaces the converter's own reason.
        if (!ok && std::ferror(out.get())) why = "Failed to write " + dad_name + ": " + std::strerror(errno) + "\n";
    } else {
        why = "This tb-plot cannot convert APS files.\n";
    }
    in.reset();
    // Commit is tried only after a successful conversion, and its failure takes the same way out
    // as a failed conversion.
    if (ok && !out.commit()) {
        ok = false;
        why = "Failed to write " + dad_name + ": " + std::strerror(errno) + "\n";
    }
    if (!ok) {
        out.abandon();
        fail(e.console, {why, "Program aborted.\n", std::string(kPromptFile)}, 2);
    }
    // Reached only after the commit, since fail does not return. The result is not checked, so an
    // APS file that cannot be deleted does not stop the plot.
    std::remove(aps_name.c_str());
    return dad_name;
}

// The smallest window tb-vaze writes (WINDOW's 30 mm) and the most copies
// its 16-bit copies field holds: a header beyond them was not written by
// tb-vaze and would plot without end.
constexpr int32_t kSmallestWindow = 300;
constexpr int64_t kMostCopies = 32767;

[[noreturn]] void refuse_header(Engine& e, const std::string& why) {
    fail(e.console, {why, "Plot aborted.\n\n", std::string(kPromptNumbered)}, 2);
}

// Must run before the spool header is applied, because values the header lacks keep what is set
// here. An invalid entry shows the loader's own text; any other failure is reported as a missing
// configuration.
void load_first_plotter(Engine& e) {
    PlotterEntry entry;
    EntryLoad l = load_plotter_entry(1, entry);
    e.table_path = l.path;
    if (l.status == EntryStatus::Invalid)
        fail(e.console, {l.error, "Plot aborted.\n\n", std::string(kPromptNumbered)}, 2);
    if (l.status != EntryStatus::Found) report(e.console, Message::ConfigNotFound);
    e.job = default_job_settings(entry);
}

// Limits instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
int16_t narrow16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

// The driver of the job's device type, refused before any entry point is
// called when there is none.
void install_driver(Engine& e) {
    const JobSettings& j = e.job;
    std::string prompt(kPromptNumbered);
    if (!valid_device_type(j.device_type))
        fail(e.console,
             {"Device type " + std::to_string(j.device_type) + " is not known (0 to " +
                  std::to_string(kDeviceTypeCount - 1) + " are).\n",
              "Plot aborted.\n\n", prompt},
             2);
    // The type was checked against the known range above, so this cast is plain while the
    // unchecked fields below go through narrow16.
    e.dev.device_type = static_cast<int16_t>(j.device_type);
    e.dev.port = narrow16(j.port);
    e.dev.config_file = j.config_file;
    e.dev.paper_code = narrow16(j.paper_code);
    e.dev.copies = narrow16(j.copies);
    e.dev.scale = j.scale;
    e.dev.placement = j.placement;
    e.dev.rotation = j.rotation;
    e.dev.window_mode = j.window_mode;
    e.dev.windows_across = j.windows_across;
    e.dev.windows_down = j.windows_down;
    e.dev.plot_file = e.plot_file_name;
    e.desc = DeviceDescription{};
    e.desc.solid_default = 0;
    e.desc.orientation = j.rotation == 1 ? 1 : 0;
    // Without a factory, a driver already in e.driver is used as it stands; a factory that returns
    // null ends the run below.
    if (e.make_driver) e.driver = e.make_driver(j.device_type, e.device_context());
    if (!e.driver)
        fail(e.console,
             {"No driver for device type " + std::to_string(j.device_type) + " (" +
                  std::string(device_type_label(j.device_type)) + ") in this tb-plot.\n",
              "Plot aborted.\n\n", prompt},
             2);
}

// The job values a driver changed in open_device (the screen previews force
// theirs) become the job's.
void take_driver_job_values(Engine& e, const DeviceSettings& given) {
    JobSettings& j = e.job;
    const DeviceSettings& d = e.dev;
    // Compared with the values handed over, not with the job: 40000 copies went out as 32767, and
    // as long as the driver leaves that alone the job keeps 40000.
    if (d.copies != given.copies) j.copies = d.copies;
    if (d.scale != given.scale) j.scale = d.scale;
    if (d.placement != given.placement) j.placement = d.placement;
    if (d.rotation != given.rotation) j.rotation = d.rotation;
    if (d.window_mode != given.window_mode) j.window_mode = d.window_mode;
}

}  // namespace

// Looks at the name alone and does not touch the disk. The extension must match in lower case, so
// a.DAD is handed over, as is a.b.dad, whose extension counts from the first dot.
Invocation classify(const std::vector<std::string>& args) {
    Invocation inv;
    if (args.size() < 2) return inv;
    const std::string& name = args[1];
    inv.restart = args.size() > 2 && starts_with_restart(args[2]);
    std::string ext = extension_of(name);
    if (ext.empty()) {
        inv.kind = Invocation::PlotDad;
        inv.file = name + ".dad";
        // The extension was added here, so a file that does not open is no error yet: run_tb_plot
        // then hands the arguments to tb-vaze.
        inv.must_exist = false;
    } else if (ext == ".aps") {
        inv.kind = Invocation::PlotAps;
        inv.file = name;
    } else if (ext == ".dad") {
        inv.kind = Invocation::PlotDad;
        inv.file = name;
    } else {
        inv.kind = Invocation::HandOver;
    }
    return inv;
}

// Needs e.file open and e.job filled with defaults. The order matters: the plotter sets the device
// fields, the layout values set the copies, and the windows then multiply those copies.
void apply_spool_header(Engine& e, const SpoolAdjust& adjust) {
    JobSettings& j = e.job;
    dad::Record& r = e.scratch;
    e.reader.set_source(e.file);
    e.file.seek(0);
    // A copy: finding the plot size reads into the same record.
    std::array<int32_t, spool::kCount> v{};
    // The number of leading values in v that may be interpreted; it stays 0 when there is no
    // header.
    size_t n = 0;
    if (e.reader.read(r) != dad::ReadStatus::record || r.opcode != dad::kSpoolHeader) {
        show_message(e.console, {"No spool header found in plot file.\n", "Default settings selected.\n\n",
                                 std::string(kPromptNumbered)});
        // A missing header is not fatal: the job stays at the defaults of plotter 1. With an
        // adjust function the work goes on from an all-zero header.
        if (!adjust) return;
    } else {
        // A record longer than v is cut to its size, and a shorter one leaves zeros behind its
        // last value.
        n = std::min<size_t>(static_cast<size_t>(r.count), v.size());
        std::copy_n(r.args.begin(), n, v.begin());
    }
    if (adjust) {
        n = v.size();  // the caller's values stand for a whole header
        adjust(v);
    }
    // Tells a value that is absent from one that is 0: with n = 9, value 8 is present and value 9
    // is not.
    auto has = [&](int i) { return static_cast<size_t>(i) < n; };

    // A positive number picks a table entry for all device fields; zero or less takes type, port
    // and paper from the header itself.
    if (has(spool::kPlotterNumber) && v[spool::kPlotterNumber] > 0) {
        PlotterEntry entry;
        EntryLoad l = load_plotter_entry(v[spool::kPlotterNumber], entry);
        e.table_path = l.path;
        if (l.status == EntryStatus::Invalid)
            fail(e.console, {l.error, "Plot aborted.\n\n", std::string(kPromptNumbered)}, 2);
        if (l.status == EntryStatus::NotFound) report(e.console, Message::ConfigNotFound);
        // Unlike the two cases above, this one shows its message and goes on with the entry as
        // loaded.
        if (l.status == EntryStatus::OutOfRange) report(e.console, Message::PlotterNotInTable);
        use_plotter(j, entry);
    } else if (has(spool::kPlotterNumber)) {
        if (has(spool::kDeviceType)) j.device_type = v[spool::kDeviceType];
        if (has(spool::kPort)) j.port = v[spool::kPort];
        if (has(spool::kPaper)) j.paper_code = v[spool::kPaper];
        // These device values do not come from a table entry, so the configuration file of plotter
        // 1 must not stay with them.
        j.config_file.clear();
    }
    apply_layout_values(j, std::span<const int32_t>(v.data(), n));

    // An absent width needs no test of its own, as it reads as 0 and fails the comparison.
    if (has(spool::kWindowHeight) && v[spool::kWindowWidth] > 0 && v[spool::kWindowHeight] > 0) {
        const int32_t wx = v[spool::kWindowWidth], wy = v[spool::kWindowHeight];
        // Overwrites r with the plot size record, whose first two arguments give set_up_windows
        // the plot's width and height.
        if (e.reader.find(dad::kPlotSize, r) != dad::FindStatus::found) report(e.console, Message::PlotFileCorrupt);
        if (wx < kSmallestWindow || wy < kSmallestWindow)
            refuse_header(e, "Window size " + std::to_string(wx) + " x " + std::to_string(wy) +
                                 " in the spool header is below the " + std::to_string(kSmallestWindow) +
                                 " plot units (30 mm) that WINDOW allows.\n");
        // Taken before set_up_windows, which multiplies the job's copies by the windows; reading
        // it afterwards would count the windows twice. 0 copies count as one.
        const int32_t copies = std::max<int32_t>(j.copies, 1);
        set_up_windows(j, wx, wy, v[spool::kWindowColumn], v[spool::kWindowRow], arg(r, 0), arg(r, 1));
        // The first factor is widened so that the product is not formed in 32 bits. 200 x 100
        // windows of 2 copies make 40000, above the limit of 32767; a single window is not held to
        // it.
        const int64_t plotted = int64_t{j.windows_across} * j.windows_down * copies;
        if (j.window_mode == kAllWindows && plotted > kMostCopies)
            refuse_header(e, "Spool header asks for " + std::to_string(j.windows_across) + " x " +
                                 std::to_string(j.windows_down) + " windows of " + std::to_string(copies) +
                                 (copies == 1 ? " copy" : " copies") + " (" + std::to_string(kMostCopies) +
                                 " pages at most).\n");
        e.xf.plot_extent = {j.plot_width, j.plot_height};
    } else {
        j.window_mode = kNoWindows;
    }
}

namespace {

// The plot's files are dropped (what stood before stays) and the device is
// closed: the plot failed after open_device.
void close_failed_device(Engine& e) {
    // Cleared first, so that the flag already stands when the device closes.
    e.outputs.keep = false;
    e.driver->close_device();
}

// Lines on standard error go out whole, after the progress line is removed.
void connect_outputs(Engine& e) {
    e.outputs.job_title = e.plot_file_name;
    // Keeps a reference to the engine, so the engine must stay in place as long as its outputs can
    // call this.
    e.outputs.note = [&e](const std::string& line) {
        e.progress.clear();
        e.diag.line(line);
    };
    // Screen devices own the terminal while they plot.
    if (e.job.device_type == 0 || e.job.device_type == 1) return;
    // Ties the progress line to the output's own blocks, so it is redrawn while data goes out.
    e.outputs.on_block = [&e] { show_progress(e); };
    struct stat st {};
    // When stat fails the size stays as it was; at 0, plot_share answers 0 instead of dividing.
    if (::stat(e.plot_file_name.c_str(), &st) == 0) e.plot_file_size = static_cast<uint64_t>(st.st_size);
}

}  // namespace

void report_outcome(Engine& e) {
    e.progress.clear();
    for (const std::string& line : outcome_lines(e.outputs, e.table_path)) e.diag.line(line);
}

void plot_open_file(Engine& e) {
    load_first_plotter(e);
    apply_spool_header(e);
    plot_with_job(e);
}

// Needs the file open and e.job complete. Once open_device has run, a failed font or library
// start-up must close the device before the exception goes on.
void plot_with_job(Engine& e) {
    connect_outputs(e);
    try {
        e.shading_edges.clear();
        // Reserved before the driver exists, so a lack of memory ends the run with no device
        // opened.
        e.shading_edges.reserve(kInitialAreaEdges);
    } catch (const std::bad_alloc&) {
        report(e.console, Message::ShadingMemory);
    }
    install_driver(e);
    // A snapshot between install_driver and open_device: it is what take_driver_job_values
    // compares with to find the driver's changes.
    DeviceSettings given = e.dev;
    e.driver->open_device();
    take_driver_job_values(e, given);

    try {
        e.render->load_fonts_and_symbols(e);
    } catch (const ExitRequest&) {
        close_failed_device(e);
        throw;
    }
    // Sends pen 1, so it has to follow open_device.
    reset_drawing_state(e);
    try {
        // The default want_library runs this at once, but a renderer may hold it until the plot
        // first uses the library, so it captures nothing but the engine. The file is closed when
        // the lambda returns.
        e.render->want_library(e, [&e] {
            FilePtr lib(path_search_open("tb-plot.lib", "rb"));
            if (!lib) report(e.console, Message::LibraryNotOpened);
            e.render->load_library(e, lib.get());
        });
    } catch (const ExitRequest&) {
        close_failed_device(e);
        throw;
    }

    PlotOutcome outcome = run_plot(e);

    e.render->free_library(e);
    // An aborted or damaged plot leaves the previous output files as they were.
    if (outcome.interrupted || outcome.end == PlotEnd::damaged) e.outputs.keep = false;
    // Device, driver and plot file are all closed before the outcome is reported, and the report
    // comes before fail, which waits for a key and does not return.
    e.driver->close_device();
    e.driver.reset();
    e.file.close();
    report_outcome(e);
    // Only damage becomes an error status; a plot aborted from the keyboard returns normally.
    if (outcome.end == PlotEnd::damaged)
        fail(e.console, {outcome.message, "Plot aborted.\n\n", std::string(kPromptNumbered)}, 2);
}

int run_tb_plot(Engine& e, const Startup& s, const std::vector<std::string>& args) {
    try {
        Invocation inv = classify(args);
        switch (inv.kind) {
            // hand_back does not return, so neither this case nor the next falls through.
            case Invocation::StartFrontEnd: hand_back(e, s, {"tb-vaze", "start"});
            case Invocation::HandOver: hand_back(e, s, file_hand_over(args));
            // From here on the converted file is opened and plotted like any DAD file.
            case Invocation::PlotAps: inv.file = convert_aps_file(e, s, inv.file); break;
            case Invocation::PlotDad: break;
        }
        if (!e.file.open(inv.file)) {
            // For tb-plot demo, a demo.dad that cannot be opened leads to tb-vaze file demo.
            if (!inv.must_exist) hand_back(e, s, file_hand_over(args));
            file_failure(e, "Failed to open input file ", inv.file);
        }
        e.plot_file_name = inv.file;
        // Run from tb-vaze's command window, which comes back afterwards.
        e.diag.held_back = e.diag.held_back || inv.restart;
        plot_open_file(e);
        // Reached only when the plot returned normally; it throws, so the return below serves runs
        // without restart.
        if (inv.restart) hand_back(e, s, {"tb-vaze", "restart"});
        return 0;
    } catch (const ExitRequest& r) {
        e.driver.reset();  // a port still open drops its file
        e.progress.clear();
        for (const std::string& line : outcome_lines(e.outputs, {})) e.diag.line(line);
        return r.status;
    }
}

// The returned function refers to the console, which must outlive it.
ProgramStarter exec_tb_vaze(Console& console) {
    return [&console](const std::vector<std::string>& args, std::string* why) {
        return exec_program(&console, "tb-vaze", args, why);
    };
}

}  // namespace tb::engine
