// Start-up cost of the font and symbol data: dist/tb-plot starts, loads its
// data files and ends an empty one-page plot on an HP-GL plotter writing to
// a file, 60 times each with
//   shipped  dist/tb-plot.fnt and dist/tb-plot.dat;
//   minimal  a font file of one empty font and a symbol file of a square
//            circle table and no symbols (the floor: what the data costs
//            beyond nothing at all);
//   other    the files of the directory TB_BENCH_FONTS, when set (for
//            example the data of an earlier build).
// Figures are the median and the mean wall time of one run in milliseconds.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "dad/opcodes.hpp"
#include "dad/writer.hpp"
#include "render/font_file.hpp"
#include "render/symbol_file.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 60;

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", p.c_str());
        std::exit(1);
    }
}

// A directory holding everything tb-plot needs but the two data files.
void prepare(const fs::path& dir) {
    fs::create_directories(dir);
    write_file(dir / "tb-plot.cfg", "1\n2 5 0\n");
    write_file(dir / "tb-hpgl.cfg", "PENS 8\nP1-P2 0 0 16000 11000\nEND\n");
    fs::copy_file(fs::path(TB_DIST_DIR) / "tb-plot.lib", dir / "tb-plot.lib", fs::copy_options::overwrite_existing);
    std::string buf;
    tb::dad::RecordWriter w(buf);
    std::vector<int32_t> header(tb::dad::spool::kCount, 0);
    header[tb::dad::spool::kPlotterNumber] = 1;
    header[tb::dad::spool::kCopies] = 1;
    header[tb::dad::spool::kScale] = 100;
    w.write(tb::dad::kSpoolHeader, header);
    w.write(tb::dad::kPageStart, {1});
    w.write(tb::dad::kPlotSize, {1000, 1000});
    w.write(tb::dad::kPageEnd, {1});
    write_file(dir / "empty.dad", buf);
}

double run_once(const fs::path& dir) {
    std::string program = std::string(TB_DIST_DIR) + "/tb-plot";
    std::string plot = (dir / "empty.dad").string();
    char* argv[] = {program.data(), plot.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) < 0 ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "tb-plot failed in %s\n", dir.c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void measure(const char* name, const fs::path& dir) {
    std::vector<double> t;
    run_once(dir);  // warm the page cache
    for (int i = 0; i < kRuns; ++i) t.push_back(run_once(dir));
    std::sort(t.begin(), t.end());
    double mean = std::accumulate(t.begin(), t.end(), 0.0) / kRuns;
    std::printf("%-8s fonts %7ju bytes, symbols %6ju bytes: median %6.2f ms, mean %6.2f ms\n", name,
                static_cast<uintmax_t>(fs::file_size(dir / "tb-plot.fnt")),
                static_cast<uintmax_t>(fs::file_size(dir / "tb-plot.dat")), t[kRuns / 2], mean);
}

}  // namespace

int main() {
    fs::path root = fs::temp_directory_path() / ("bench-font-load." + std::to_string(getpid()));
    fs::path shipped = root / "shipped", minimal = root / "minimal";
    prepare(shipped);
    fs::copy_file(fs::path(TB_DIST_DIR) / "tb-plot.fnt", shipped / "tb-plot.fnt");
    fs::copy_file(fs::path(TB_DIST_DIR) / "tb-plot.dat", shipped / "tb-plot.dat");

    prepare(minimal);
    tb::render::FontSet one(1);
    one[0].strokes = {tb::render::kStrokeCommand, tb::render::kGlyphEnd};
    write_file(minimal / "tb-plot.fnt", tb::render::encode_fonts(one));
    tb::render::SymbolFile sym;
    sym.circle = {10000, 0, 0, -10000, -10000, 0, 0, 10000, 10000, 0};
    sym.words.assign(tb::render::kMaxSymbols, 0);
    write_file(minimal / "tb-plot.dat", tb::render::encode_symbols(sym));

    measure("minimal", minimal);
    measure("shipped", shipped);
    if (const char* other = std::getenv("TB_BENCH_FONTS")) {
        fs::path o = root / "other";
        prepare(o);
        fs::copy_file(fs::path(other) / "tb-plot.fnt", o / "tb-plot.fnt");
        fs::copy_file(fs::path(other) / "tb-plot.dat", o / "tb-plot.dat");
        measure("other", o);
    }
    fs::remove_all(root);
    return 0;
}
