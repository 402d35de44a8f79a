// tb-vaze run in-process in the fuzz scratch directory on a command line
// and typed keys. Every run starts from the same files: a plotter table of
// four plotters, a DAD plot of two pages (demo.dad) and a host file with an
// option block (job.tbx), converted by the real converter. The hand-over to
// tb-plot is recorded, never made. A run must end with a status of 0 to 2.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/exit_request.hpp"
#include "dad/opcodes.hpp"
#include "dad/writer.hpp"
#include "frontend/vaze_app.hpp"
#include "fuzz_scratch.hpp"
#include "key_stream.hpp"

namespace tb::fuzz {

inline std::string two_page_plot() {
    std::string out;
    dad::RecordWriter w(out);
    w.write(dad::kSpoolHeader, std::vector<int32_t>(dad::spool::kCount, 0));
    for (int p = 1; p <= 2; ++p) {
        w.write(dad::kPageStart, {p});
        w.write(dad::kPlotSize, {4200, 2970});
        w.write(dad::kPolyline, {0, 0, 100, 100});
        w.write(dad::kPageEnd, {p == 2 ? 1 : 0});
    }
    return out;
}

inline void fresh_vaze_files() {
    write_text("tb-plot.cfg", "4\n0 -1 0\n2 5 0 tb-hpgl.cfg\n3 0 103 cc.cfg\n4 3 1\n");
    write_text("demo.dad", two_page_plot());
    write_text("job.tbx",
               "PAG 3\nWIN SIZ 297.5 210\nWIN 2 1\nSCA 0.5\nCOP 2\nPLA 7\nROT\n"
               "DEV 2 PLOTTER 0 5\nEND\nGLO  0 841 594\nPE  2\nLI  10 10 20 10\nEN\n");
    std::remove("job.dad");
}

// Runs tb-vaze with ARGS (after its name) on KEYS.
inline void run_vaze(const std::vector<std::string>& args, std::string_view keys) {
    enter_scratch_directory("vaze");
    fresh_vaze_files();
    std::vector<std::string> argv{"tb-vaze"};
    for (const std::string& a : args) argv.push_back(confined(a));
    int status = 0;
    with_keys(keys, [&](Console& console) {
        frontend::VazeState state(console);
        state.exec = [](const std::string&, const std::vector<std::string>&, std::string*) { return true; };
        try {
            status = frontend::run_vaze(state, argv);
        } catch (const ExitRequest& r) {
            status = r.status;
        }
    });
    if (status < 0 || status > 2) std::abort();
}

}  // namespace tb::fuzz
