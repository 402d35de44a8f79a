// APS conversion speed: a DAD file of 100 MB (pages of polylines of 50
// points, texts, pens and line styles, as the converter writes them) goes
// through dist/bin2aps and back through dist/aps2bin; coreutils base64 and
// base64 -d run on the same file in the same run for comparison. Figures
// are MB (10^6 bytes) of DAD data per second, the best of three rounds.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dad/opcodes.hpp"
#include "dad/writer.hpp"

namespace {

constexpr uint64_t kTarget = 100'000'000;

// Writes the plot and returns its size in bytes.
uint64_t write_plot(const char* name) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) {
        std::perror(name);
        std::exit(1);
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> x(0, 8410), y(0, 5940), step(-300, 300), small(0, 15);
    std::string buf;
    tb::dad::RecordWriter w(buf);
    std::vector<int32_t> header(tb::dad::spool::kCount, 0);
    w.write(tb::dad::kSpoolHeader, header);
    uint64_t total = 0;
    int page = 0;
    std::vector<int32_t> points(100);
    while (total + buf.size() < kTarget) {
        if (page > 0) w.write(tb::dad::kPageEnd, {0});
        w.write(tb::dad::kPageStart, {++page});
        w.write(tb::dad::kPlotSize, {8410, 5940});
        for (int r = 0; r < 2000; ++r) {
            w.write(tb::dad::kPen, {small(rng) + 1});
            w.write(tb::dad::kLineStyle, {small(rng) % 8 + 1, small(rng) * 3});
            int32_t px = x(rng), py = y(rng);
            for (size_t i = 0; i < points.size(); i += 2) {
                points[i] = px += step(rng);
                points[i + 1] = py += step(rng);
            }
            w.write(tb::dad::kPolyline, points);
            w.write(tb::dad::kTextAttributes, {35, 25, 5, small(rng) * 6, 0, 1});
            w.write_text(x(rng), y(rng), "Task " + std::to_string(r) + " \xC9tape " + std::to_string(page));
        }
        total += buf.size();
        std::fwrite(buf.data(), 1, buf.size(), f);
        buf.clear();
    }
    w.write(tb::dad::kPageEnd, {1});
    total += buf.size();
    std::fwrite(buf.data(), 1, buf.size(), f);
    if (std::fclose(f) != 0) {
        std::perror(name);
        std::exit(1);
    }
    return total;
}

uint64_t file_size(const char* name) {
    struct stat st {};
    return ::stat(name, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Runs a shell command and returns its wall time in seconds.
double timed(const std::string& command) {
    auto t0 = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_aps: '%s' failed\n", command.c_str());
        std::exit(1);
    }
    return s;
}

}  // namespace

int main() {
    const std::string dist = TB_DIST_DIR;
    uint64_t dad = write_plot("bench.dad");
    std::rename("bench.dad", "orig.dad");
    std::system("cp orig.dad bench.dad");

    // Best of three rounds, the four programs interleaved in each.
    double encode = 1e30, decode = 1e30, b64 = 1e30, b64d = 1e30;
    uint64_t aps = 0;
    for (int round = 0; round < 3; ++round) {
        encode = std::min(encode, timed(dist + "/bin2aps bench >/dev/null"));
        aps = file_size("bench.aps");
        std::remove("bench.dad");
        decode = std::min(decode, timed(dist + "/aps2bin bench >/dev/null"));
        if (std::system("cmp -s bench.dad orig.dad") != 0) {
            std::fprintf(stderr, "bench_aps: the round trip changed the file\n");
            return 1;
        }
        b64 = std::min(b64, timed("base64 orig.dad >orig.b64"));
        b64d = std::min(b64d, timed("base64 -d orig.b64 >orig.b64.dad"));
    }

    double mb = static_cast<double>(dad) / 1e6;
    std::printf("DAD file %.1f MB, APS text %.1f MB (%.2f characters per byte)\n", mb, static_cast<double>(aps) / 1e6,
                static_cast<double>(aps) / static_cast<double>(dad));
    std::printf("%-12s %8.3f s %9.1f MB/s  (%.2f of base64)\n", "bin2aps", encode, mb / encode, b64 / encode);
    std::printf("%-12s %8.3f s %9.1f MB/s  (%.2f of base64 -d)\n", "aps2bin", decode, mb / decode, b64d / decode);
    std::printf("%-12s %8.3f s %9.1f MB/s\n", "base64", b64, mb / b64);
    std::printf("%-12s %8.3f s %9.1f MB/s\n", "base64 -d", b64d, mb / b64d);
    for (const char* f : {"bench.dad", "bench.aps", "orig.dad", "orig.b64", "orig.b64.dad"}) std::remove(f);
    return 0;
}
