// Writes the benchmark chart for bench/peers.sh:
//
//   chart_gen dad PLOTTER SEGMENTS OUT.dad    a plot file for plotter PLOTTER
//   chart_gen meta SEGMENTS OUT.meta          the same lines as a portable metafile
//
// Prints the number of line segments written.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chart_mix.hpp"

namespace {

int usage() {
    std::fputs("usage: chart_gen dad PLOTTER SEGMENTS OUT.dad | chart_gen meta SEGMENTS OUT.meta\n", stderr);
    return 2;
}

std::FILE* open_out(const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) std::perror(path);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dad = argc == 5 && std::strcmp(argv[1], "dad") == 0;
    const bool meta = argc == 4 && std::strcmp(argv[1], "meta") == 0;
    if (!dad && !meta) return usage();
    const uint64_t segments = std::strtoull(argv[dad ? 3 : 2], nullptr, 10);
    std::FILE* f = open_out(argv[dad ? 4 : 3]);
    if (!f) return 2;
    uint64_t written = 0;
    if (dad) {
        bench::DadChart chart(f, std::atoi(argv[2]));
        written = bench::make_chart(chart, segments);
        chart.finish();
    } else {
        bench::MetaChart chart(f);
        written = bench::make_chart(chart, segments);
        chart.finish();
    }
    if (std::ferror(f) || std::fclose(f) != 0) {
        std::perror(argv[dad ? 4 : 3]);
        return 2;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(written));
    return 0;
}
