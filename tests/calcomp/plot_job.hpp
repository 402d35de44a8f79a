// Runs dist/tb-plot on a small two-page DAD file with a one-plotter
// TB-PLOT.CFG, in the current directory, and reads back its driver trace.
// Used by the CalComp and ZETA program tests.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/device_test_support.hpp"

namespace tb::test {

struct TraceCall {
    std::string name;
    std::vector<long> args;
};

inline std::vector<TraceCall> read_trace(const std::string& path) {
    std::vector<TraceCall> calls;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        TraceCall c;
        s >> c.name;
        long v;
        while (s >> v) c.args.push_back(v);
        calls.push_back(c);
    }
    return calls;
}

// Page 1 (100 x 100 mm): a diagonal in pen 2. Page 2 (60 x 50 mm): a box in
// pen 9. ROTATION goes into the spool header.
inline std::string two_page_job(int rotation) {
    return "1000 23 1 0 0 0 1 100 " + std::to_string(rotation) +
           " 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
           "17 1 1\n21 2 1000 1000\n11 1 2\n1 4 0 0 1000 1000\n29 1 0\n"
           "17 1 2\n21 2 600 500\n11 1 9\n7 4 100 100 200 200\n29 1 1\n";
}

// Writes TB-PLOT.CFG with the one line PLOTTER, assembles the job and runs
// tb-plot on it with a trace. Gives tb-plot's exit status.
inline int run_plot(const std::string& plotter, int rotation) {
    write_file("tb-plot.cfg", "1\n" + plotter + "\n");
    write_file("job.txt", two_page_job(rotation));
    const std::string dist = TB_DIST_DIR;
    if (std::system((dist + "/dadtool asm job.txt job.dad").c_str()) != 0) return -1;
    const int rc = std::system(("TB_TRACE=trace.txt " + dist + "/tb-plot job </dev/null >out.txt 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace tb::test
