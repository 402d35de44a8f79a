// Link mode's option block on a large host file: a block of about 100 MB
// (option lines of 250 characters) before a one-line drawing, found, taken
// into the options and blanked into a replacement of the file, as tb-vaze
// does. Against it, in the same run, the floor: the same file copied into a
// replacement with one large buffer. Peak memory is shown before and after,
// so that growth with the block's size would be visible.
//
//   bench_link_block [MEGABYTES] [RUNS]   (default 100 and 3)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/file_handle.hpp"
#include "common/replacement_file.hpp"
#include "frontend/link_block.hpp"

namespace {

using namespace tb::frontend;

long peak_kb() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void write_host(const std::string& path, long megabytes) {
    tb::FilePtr f(std::fopen(path.c_str(), "wb"));
    if (!f) std::exit(2);
    const std::string line = "SCA 1" + std::string(244, ' ') + "\n";
    const long lines = megabytes * 1024 * 1024 / static_cast<long>(line.size());
    std::fputs("PAG 1\n", f.get());
    for (long i = 0; i < lines; ++i) std::fwrite(line.data(), 1, line.size(), f.get());
    std::fputs("END\nGLO 0 200 100\nLI  10 10 110 10\nEN\n", f.get());
}

bool link_rewrite(const std::string& path) {
    tb::FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    const OptionBlock block = read_option_block(f.get());
    Options options;
    for_each_block_line(f.get(), block, [&](std::string_view line) { apply_option_line(line, options, nullptr); });
    f.reset();
    return blank_option_block(path, block);
}

bool plain_copy(const std::string& path) {
    tb::FilePtr in(std::fopen(path.c_str(), "rb"));
    tb::ReplacementStream out;
    if (!in || !out.create(path)) return false;
    std::vector<char> buffer(1 << 20);
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0;)
        if (std::fwrite(buffer.data(), 1, n, out.get()) != n) return false;
    return out.commit();
}

template <class Run>
double best_of(int runs, const std::string& path, long megabytes, Run run) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        write_host(path, megabytes);
        const auto t0 = std::chrono::steady_clock::now();
        if (!run(path)) {
            std::perror(path.c_str());
            std::exit(2);
        }
        best = std::min(best, seconds_since(t0));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string path = "link-block.tbx";
    const long before = peak_kb();
    const double ours = best_of(runs, path, megabytes, link_rewrite);
    const long after = peak_kb();
    const double copy = best_of(runs, path, megabytes, plain_copy);
    std::remove(path.c_str());
    std::printf("link block of %ld MB: find, take and blank %.3f s; plain copy %.3f s; ours / copy = %.2f\n",
                megabytes, ours, copy, ours / copy);
    std::printf("peak memory: %ld KB before, %ld KB after the rewrites (+%ld KB)\n", before, after, after - before);
    return 0;
}
