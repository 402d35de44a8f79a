// tb-vaze's modes: start-up of the command window, batch and link mode,
// and the hand-over to tb-plot.
#include "frontend/vaze_app.hpp"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "common/exit_request.hpp"
#include "common/file_handle.hpp"
#include "common/program_info.hpp"
#include "config/config_file.hpp"
#include "frontend/link_block.hpp"
#include "frontend/spool_header.hpp"
#include "frontend/vaze_parts.hpp"
#include "frontend/vaze_texts.hpp"
#include "platform/exec.hpp"
#include "winkit/line_scan.hpp"

namespace tb::frontend {

namespace {

constexpr int kExitFailure = 2;
constexpr int kExitNotStarted = 1;  // tb-plot could not be started

[[noreturn]] void leave(int status) { throw ExitRequest{status}; }

// Link mode's console key prompt and wait before ending.
[[noreturn]] void leave_after_key(VazeState& s, int status) {
    s.console.write(kLinkKeyPrompt);
    s.console.wait_key();
    leave(status);
}

// Loads TB-PLOT.CFG into the plotter table; false when there is none.
// A file that cannot be read as a table ends the program (in link mode
// after the key prompt, as link mode's other failures do). NOTICES, when
// given, receives what the reader had to say about the file.
bool load_table(VazeState& s, std::vector<std::string>* notices = nullptr, bool link_mode = false) {
    const LoadResult r = load_plotter_table(s.table);
    if (notices) *notices = r.notices;
    if (r.status == LoadStatus::NotFound) return false;
    if (r.status == LoadStatus::Invalid) {
        s.console.write("\n\n" + r.error + std::string(kConfigUnreadableEnd));
        if (link_mode) leave_after_key(s, kExitFailure);
        leave(kExitFailure);
    }
    return true;
}

void report_config_missing(VazeState& s) {
    s.console.write(kConfigNotFound1);
    s.console.write(kConfigNotFound2);
    s.console.write(kConfigNotFound3);
}

void load_table_or_leave(VazeState& s, std::vector<std::string>* notices = nullptr) {
    if (load_table(s, notices)) return;
    report_config_missing(s);
    leave(kExitFailure);
}

// ---- conversion and hand-over -------------------------------------------

// A host file is converted into a DAD file; a DAD file is left as it is.
// WARNINGS: the converter's warnings go to the diagnostic lines.
void convert_host_file(VazeState& s, int flag, bool warnings) {
    if (s.file.kind() != PlotKind::Zavi) return;
    ConversionJob job;
    job.console = &s.console;
    job.display_flag = flag;
    job.plot_file_name = s.file.name();
    job.host = s.file.release_host();
    job.sheet_width = s.options.plot_width;
    job.sheet_height = s.options.plot_height;
    job.month_names = s.options.month_names;
    ConversionOutcome out = s.convert(job);
    if (job.host) std::fclose(job.host);
    s.file.close();
    if (warnings)
        for (const std::string& w : out.warnings) diagnose(s, w);
    if (!out.converted) {
        for (const std::string& m : out.messages) s.console.write(m);
        leave(out.exit_status);
    }
    s.file.adopt_dad(out.dad_fd, job.plot_file_name);
}

// Writes the options into the spool header and executes tb-plot. Returns
// only when the exec hook came back with success (a test's recorder).
int hand_over(VazeState& s, bool restart) {
    const SpoolValues values = spool_values(s.options);
    const std::string name = s.file.name();
    // A DAD file without a spool header of its own gets one in front of its
    // records, so that its first record is kept and the options still reach
    // the engine.
    const SpoolWrite written = s.file.has_spool_header() ? write_spool_header(s.file.dad_fd(), values)
                                                         : prepend_spool_header(name, s.file.dad_fd(), values);
    s.file.close();
    if (!written.ok) {
        s.console.print(kSpoolWriteFailed, name.c_str(), written.error.c_str());
        s.console.write(kPlotAborted);
        leave(kExitFailure);
    }
    std::vector<std::string> args{"tb-plot", name};
    if (restart) args.emplace_back("restart");
    std::string why;
    if (s.exec("tb-plot", marked_operands(args), &why)) return 0;
    s.console.write(kSchedulingError);
    diagnose(s, "cannot start tb-plot: " + why + "\n");
    leave(kExitNotStarted);
}

// ---- the modes ----------------------------------------------------------

// A file that tb-plot handed on ("tb-vaze file NAME ..."), chosen as FILE
// NAME would choose it, with a line in the command window saying so.
void choose_handed_file(VazeState& s, const std::string& name) {
    std::string said;
    switch (select_plot_file(s, name)) {
        case Selection::Selected: said = "  Plot file " + name + " selected.\n"; break;
        case Selection::NotFound: said = "  Plot file " + name + " not found.\n"; break;
        case Selection::NameTooLong: said = "  Plot file name " + name + " is too long.\n"; break;
        case Selection::NotPlotFile: said = "  " + name + " is not a plot file.\n"; break;
    }
    s.kit.wputs(s.windows.command, said);
}

int run_interactive(VazeState& s, Mode mode, const std::optional<std::string>& handed_file) {
    reset_options(s);
    std::vector<std::string> notices;
    load_table_or_leave(s, &notices);
    PlotterSelection first;
    select_plotter(s.table, 1, first);
    s.options.use_plotter(first);

    open_main_windows(s.kit, s.windows, kBannerTitle, {kBannerText, kCompatibleLine1, kCompatibleLine2}, kExitFailure);
    for (const std::string& notice : notices) {
        s.kit.wputs(s.windows.command, "  ");
        s.kit.wputs(s.windows.command, notice);
    }
    if (mode == Mode::Restart) s.kit.wputs(s.windows.command, kPlotCompleted);
    if (handed_file) choose_handed_file(s, *handed_file);
    const bool quit = command_loop(s);
    close_main_windows(s.kit, s.windows);

    if (quit) {
        s.console.write(kAbortedByUser);
        s.file.close();
        return 0;
    }
    if (!s.file.selected()) {
        s.console.write(kNoPlotfile);
        return 0;
    }
    const bool cycle = mode == Mode::Start || mode == Mode::Restart;
    convert_host_file(s, display_flag(mode), false);
    if (cycle) s.console.write(kStartingPlot);
    return hand_over(s, cycle);
}

// Why a plot or link file that is there could not be opened, on standard
// error beside the console's "not found" text.
void diagnose_open_failure(VazeState& s) {
    if (!s.file.open_failure().empty()) diagnose(s, s.file.open_failure() + "\n");
}

int run_batch(VazeState& s, const std::vector<std::string>& args) {
    if (args.size() < 4) {
        s.console.write(kBatchUsage);
        return kExitFailure;
    }
    reset_options(s);
    const int n = scan_integer(args[3]).value_or(0);
    load_table_or_leave(s);
    PlotterSelection p;
    if (!select_plotter(s.table, n, p)) {
        s.console.print(kPlotterNotConfigured, n);
        s.console.write(kPlotAbortedBatchPlotter);
        leave(kExitFailure);
    }
    s.options.use_plotter(p);
    switch (select_plot_file(s, args[2])) {
        case Selection::Selected: break;
        case Selection::NotFound:
            diagnose_open_failure(s);
            s.console.write(kPlotfileNotFound);
            s.console.write(kPlotAborted);
            leave(kExitFailure);
        case Selection::NameTooLong:
            s.console.print(kNameTooLong, args[2].c_str());
            s.console.write(kPlotAborted);
            leave(kExitFailure);
        case Selection::NotPlotFile:
            s.console.write(kPlotfileCorrupt);
            s.console.write(kPlotAborted);
            leave(kExitFailure);
    }
    convert_host_file(s, 0, true);
    return hand_over(s, false);
}

void apply_link_device(VazeState& s, const DeviceRequest& d) {
    if (d.kind == DeviceRequest::Slave) {
        s.options.plotter_number = 0;
        if (!load_table(s, nullptr, true)) {
            report_config_missing(s);
            leave_after_key(s, kExitFailure);
        }
        PlotterSelection p;
        if (!select_plotter(s.table, d.slave_plotter, p)) {
            s.console.print(kPlotterNotConfigured, d.slave_plotter);
            s.console.write(kPlotAbortedLinkPlotter);
            leave_after_key(s, kExitFailure);
        }
        s.options.use_plotter(p);
        return;
    }
    if (!apply_device_request(d, s.options)) {
        if (d.host_port) s.console.print(kLinkBadPort, *d.host_port);
        else s.console.write(kLinkNoPort);
        s.console.write(kPlotAbortedLinkPlotter);
        leave_after_key(s, kExitFailure);
    }
}

int run_link(VazeState& s, const std::vector<std::string>& args) {
    if (args.size() < 3) {
        s.console.write(kLinkUsage);
        return kExitFailure;
    }
    reset_options(s);
    const OpenStatus opened = s.file.open_link_file(args[2]);
    if (opened != OpenStatus::Opened) {
        const std::string name = link_file_name(args[2]);
        if (opened == OpenStatus::NameTooLong) s.console.print(kNameTooLong, name.c_str());
        else {
            diagnose_open_failure(s);
            s.console.print(kLinkOpenFailed, name.c_str());
        }
        leave(kExitFailure);
    }
    std::FILE* f = s.file.host();
    // The block is read and taken before anything is written, so a run that
    // fails on the way leaves the file as it was.
    const OptionBlock block = read_option_block(f);
    for_each_block_line(f, block, [&s](std::string_view line) {
        DeviceRequest device;
        apply_option_line(line, s.options, &device);
        if (device.kind != DeviceRequest::None) apply_link_device(s, device);
    });
    if (block.newline_missing) s.console.write(kNewlineNotFound);
    std::fseek(f, block.end_offset, SEEK_SET);
    const std::optional<PlotSize> size = find_host_sheet(f);
    if (!size) {
        s.console.write(kLinkNotPlotfile);
        s.console.write(kPlotAborted);
        s.file.close();
        leave(kExitFailure);
    }
    s.options.plot_width = size->width;
    s.options.plot_height = size->height;
    // The option block becomes COM lines only once the DAD file is complete
    // (the converter reads it as COM lines already), so a run that fails on
    // the way can be repeated with the same options. Without a converter the
    // run ends at the conversion and the block is kept as well.
    const std::string host_name = s.file.name();
    convert_host_file(s, 0, true);
    if (block.lines > 0 && !blank_option_block(host_name, block)) {
        diagnose(s, host_name + ": " + std::strerror(errno) + "\n");
        s.console.print(kLinkBlankFailed, host_name.c_str());
        s.console.write(kPlotAborted);
        s.file.close();
        leave(kExitFailure);
    }
    return hand_over(s, false);
}

}  // namespace

Mode mode_of(const std::vector<std::string>& args) {
    if (args.size() < 2) return Mode::Interactive;
    const std::string& w = args[1];
    if (begins_with_nocase(w, "start")) return Mode::Start;
    if (begins_with_nocase(w, "restart")) return Mode::Restart;
    if (begins_with_nocase(w, "tbxlink")) return Mode::Link;
    if (begins_with_nocase(w, "batch")) return Mode::Batch;
    return Mode::Interactive;
}

int display_flag(Mode mode) {
    if (mode == Mode::Start) return 1;
    if (mode == Mode::Restart) return 2;
    return 0;
}

VazeState::VazeState(Console& c) : console(c), kit(c) {
    exec = [this](const std::string& name, const std::vector<std::string>& args, std::string* why) {
        return exec_program(&console, name, args, why);
    };
    diagnostic = [](std::string_view line) {
        const std::string text = "tb-vaze: " + std::string(line);
        std::fputs(text.c_str(), stderr);
    };
}

void diagnose(VazeState& s, std::string_view line) {
    if (s.diagnostic) s.diagnostic(line);
}

void reset_options(VazeState& s) {
    s.file.close();
    s.options = Options{};
}

Selection select_plot_file(VazeState& s, std::string_view name) {
    switch (s.file.open(name)) {
        case OpenStatus::Opened: break;
        case OpenStatus::NotFound: return Selection::NotFound;
        case OpenStatus::NameTooLong: return Selection::NameTooLong;
    }
    const std::optional<PlotSize> size = s.file.find_plot_size();
    if (!size) {
        s.file.close();
        return Selection::NotPlotFile;
    }
    s.options.plot_width = size->width;
    s.options.plot_height = size->height;
    return Selection::Selected;
}

int run_vaze(VazeState& s, const std::vector<std::string>& args) {
    const Mode mode = mode_of(args);
    if (mode == Mode::Link) return run_link(s, args);
    if (mode == Mode::Batch) return run_batch(s, args);
    std::optional<std::string> handed_file;
    if (mode == Mode::Interactive && args.size() > 2 && args[1] == "file") handed_file = args[2];
    return run_interactive(s, mode, handed_file);
}

}  // namespace tb::frontend
