// tb-plot's start-up, as a user meets it: `tb-plot --version` beside an
// empty plot (one page, nothing drawn) on an HP-GL plotter writing
// hpgl01.out, each the best of many runs of the built program, and the
// shared libraries each program of dist/ loads at its start.
//
//   bench_startup [RUNS]   (default 200)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dad/writer.hpp"
#include "plot_run.hpp"

// Times child processes by spawning them with their standard streams redirected to files in the
// working directory. The main function writes the input files first, since the timed runs and the
// library counts start from them, and removes them at the end. A negative result stands for
// failure all the way up from a single run. The library count reads back the output file that the
// run before it left behind.
extern char** environ;

namespace {

// Seconds one run of ARGS takes, its output thrown away.
double run_once(const std::vector<std::string>& args, char** env = environ) {
    // The pointers refer to the strings in args, which outlive the child's start; the closing null
    // ends the list as posix_spawn requires.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "empty.input", O_RDONLY, 0);
    // O_TRUNC leaves only the latest run's output in the file, which shared_libraries relies on
    // when it counts lines.
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The clock starts after the redirections are prepared, so the time covers process creation,
    // the run itself and the wait for its end.
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    // posix_spawn does not search PATH, so the first argument must be a path to the program.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&fa);
    // A child ended by a signal or with a nonzero status counts as failed, so its time is never
    // used.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

double best_of(int runs, const std::vector<std::string>& args) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double s = run_once(args);
        // One failed run discards the whole series: times of 3 ms, 2 ms and then a failure give
        // -1, not 2 ms.
        if (s < 0) return -1;
        best = std::min(best, s);
    }
    return best;
}

// The libraries the dynamic loader maps for PROGRAM, as ldd lists them.
int shared_libraries(const std::string& program) {
    // This list replaces the whole environment. With the variable set, the dynamic loader prints
    // the libraries and exits without running the program.
    std::vector<std::string> env_strings = {"LD_TRACE_LOADED_OBJECTS=1"};
    std::vector<char*> env;
    for (std::string& e : env_strings) env.push_back(e.data());
    env.push_back(nullptr);
    if (run_once({program}, env.data()) < 0) return -1;
    std::FILE* f = std::fopen("run.out", "r");
    if (!f) return -1;
    int lines = 0;
    for (int c; (c = std::fgetc(f)) != EOF;)
        if (c == '\n') ++lines;
    std::fclose(f);
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    // Zero, negative or non-numeric text gives one run, so best_of has at least one time to
    // return.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::string dist = TB_DIST_DIR;
    // run_once reads environ at each call, so the timed children inherit this PATH, with dist
    // searched first.
    const std::string path = dist + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ::setenv("PATH", path.c_str(), 1);
    bench::write_text("empty.input", "");
    bench::write_text("tb-plot.cfg", "1\n2 5 0\n");
    bench::write_text("tb-hpgl.cfg", "PENS 8\nP1-P2 0 0 10000 10000\nPAGE AUTOFEED\nEND\n");
    {
        std::FILE* f = std::fopen("empty.dad", "wb");
        tb::dad::RecordWriter w(f);
        std::vector<int32_t> header(23, 0);
        header[0] = 1;
        header[4] = 1;
        header[5] = 100;
        header[7] = 5;
        w.write(1000, header);
        w.write(17, {1});
        w.write(21, {1000, 1000});
        w.write(29, {1});
        // Closing flushes the buffered records, so the plot runs below read a complete file.
        std::fclose(f);
    }
    const std::string tb_plot = dist + "/tb-plot";
    // Both series bear the same spawning cost, so it largely cancels in the difference: 2.10 ms
    // and 3.60 ms print 1.50 ms more.
    const double version = best_of(runs, {tb_plot, "--version"});
    const double empty = best_of(runs, {tb_plot, "empty.dad"});
    std::printf("startup: best of %d runs\n", runs);
    std::printf("  tb-plot --version                 %6.2f ms\n", version * 1e3);
    std::printf("  tb-plot empty.dad (HP-GL, file)   %6.2f ms   (%.2f ms more than --version)\n", empty * 1e3,
                (empty - version) * 1e3);
    for (const char* p : {"tb-plot", "tb-vaze", "tb-export", "dadtool"})
        std::printf("  shared libraries of %-12s  %d\n", p, shared_libraries(dist + "/" + p));
    for (const char* f : {"empty.input", "run.out", "run.err", "tb-plot.cfg", "tb-hpgl.cfg", "empty.dad", "hpgl01.out"})
        std::remove(f);
    return 0;
}
