// tb-plot's run: the command line, the start-up sequence of a plot, the
// tear-down and the hand-back to tb-vaze.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace tb::engine {

// Starts tb-vaze in place of this program with the argument vector (its
// first element "tb-vaze"). Returns only when that failed, with the reason.
using ProgramStarter = std::function<bool(const std::vector<std::string>& args, std::string* why)>;

// Converts an open APS text into DAD records written to an open binary file.
// False with a reason (one line ending in "\n") when the text cannot be decoded.
using ApsConverter = std::function<bool(std::FILE* aps, std::FILE* dad, std::string& why)>;

struct Startup {
    ProgramStarter start_tb_vaze;  // the real one executes tb-vaze along PATH
    ApsConverter convert_aps;      // empty: this build cannot convert APS files
};

// What a command line asks for.
struct Invocation {
    enum Kind { StartFrontEnd, HandOver, PlotDad, PlotAps } kind = StartFrontEnd;
    std::string file;      // the DAD or APS file to plot
    bool must_exist = true;  // a name without extension falls back to tb-vaze
    bool restart = false;  // hand back to tb-vaze after the plot
};

// Classifies tb-plot's arguments (args[0] is the program's own name). A name
// without extension is tried with ".dad" appended; the extension is what
// follows the first '.' of the name's last path component.
Invocation classify(const std::vector<std::string>& args);

// The whole run: returns the exit status (0, 1 when tb-vaze cannot be
// started, 2 for the fatal errors). Never returns when tb-vaze is started.
int run_tb_plot(Engine& e, const Startup& s, const std::vector<std::string>& args);

// The start-up sequence, the interpreter and the tear-down for one DAD file
// that is already open in e.file. Fatal errors throw ExitRequest.
void plot_open_file(Engine& e);

// The plotter table used and what the plot wrote, on the diagnostics.
void report_outcome(Engine& e);

// Values put over a spool header's before they are applied (a plot without
// one is given 23 zeros).
using SpoolAdjust = std::function<void(std::array<int32_t, 23>& values)>;

// Applies the spool header of the open plot file to e.job (the plotter entry
// of TB-PLOT.CFG, the layout, the windows).
void apply_spool_header(Engine& e, const SpoolAdjust& adjust = {});

// plot_open_file's steps after the job settings are known: the driver, the
// data files, the plot and the tear-down.
void plot_with_job(Engine& e);

// The executor used by tb-plot: tb-vaze found in the current directory or
// along PATH.
ProgramStarter exec_tb_vaze(Console& console);

}  // namespace tb::engine
