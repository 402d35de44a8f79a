#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/arith.hpp"
#include "common/le.hpp"
#include "common/path_search.hpp"
#include "common/plotter_codes.hpp"

using namespace tb;

TEST(LittleEndian, RoundTripsSignedValues) {
    unsigned char b[4];
    for (int32_t v : {0, 1, -1, 0x12345678, INT32_MIN, INT32_MAX}) {
        put_le32(b, v);
        EXPECT_EQ(get_le32(b), v);
    }
    put_le32(b, 0x01020304);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[3], 1);
    for (int16_t v : {int16_t{0}, int16_t{-1}, int16_t{0x7fff}, int16_t{-32768}}) {
        put_le16(b, v);
        EXPECT_EQ(get_le16(b), v);
    }
}

TEST(Arith, WrapsAndRounds) {
    EXPECT_EQ(add32(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(mul32(0x10000, 0x10000), 0);
    EXPECT_EQ(mul32(-3, 7), -21);
    EXPECT_EQ(div32(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(add16(32767, 1), -32768);
    EXPECT_EQ(mul_shift32(-3, 1, 1), -2);  // arithmetic shift floors
    struct { double in; int64_t away; int64_t trunc; } cases[] = {
        {2.5, 3, 2}, {-2.5, -3, -2}, {2.49, 2, 2}, {-2.7, -3, -2}, {0.5, 1, 0}, {-0.5, -1, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(round_half_away(c.in), c.away) << c.in;
        EXPECT_EQ(trunc_toward_zero(c.in), c.trunc) << c.in;
    }
    EXPECT_EQ(clamp_to_int32(1e20), INT32_MAX);
    EXPECT_EQ(clamp_to_int32(-1e20), INT32_MIN);
}

TEST(PathSearch, CandidatesFollowTheListInOrder) {
    using V = std::vector<std::string>;
    EXPECT_EQ(path_search_candidates("tb-plot.lib", "/usr/bin:/opt/plot/"),
              (V{"tb-plot.lib", "/usr/bin/tb-plot.lib", "/opt/plot/tb-plot.lib"}));
    EXPECT_EQ(path_search_candidates("x", "/a:"), (V{"x", "/a/x"}));
    EXPECT_EQ(path_search_candidates("x", "/a::/b"), (V{"x", "/a/x", "/b/x"}));
    EXPECT_EQ(path_search_candidates("x", nullptr), (V{"x"}));
    EXPECT_EQ(path_search_candidates("x", ""), (V{"x"}));
}

TEST(PathSearch, InstalledDataDirectoryComesLast) {
    using V = std::vector<std::string>;
    EXPECT_EQ(installed_data_directory("/opt/tb/bin/tb-plot"), "/opt/tb/share/tb-plot");
    EXPECT_EQ(installed_data_directory("/usr/local/bin/../bin/tb-vaze"), "/usr/local/share/tb-plot");
    EXPECT_EQ(installed_data_directory(""), "");
    EXPECT_EQ(data_search_candidates("tb-plot.fnt", "/a", "/p/share/tb-plot"),
              (V{"tb-plot.fnt", "/a/tb-plot.fnt", "/p/share/tb-plot/tb-plot.fnt"}));
    EXPECT_EQ(data_search_candidates("tb-plot.fnt", nullptr, ""), (V{"tb-plot.fnt"}));
    // A name with a directory part is not looked for among the installed data.
    EXPECT_EQ(data_search_candidates("sub/x.cfg", nullptr, "/p/share/tb-plot"), (V{"sub/x.cfg"}));
}

TEST(PathSearch, OpensTheFileInTheLastDirectoryOnly) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("tb-path-" + std::to_string(::getpid()));
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    fs::create_directories(root / "a" / "data.txt");  // a directory of that name is skipped
    fs::create_directories(root / "c");
    ASSERT_EQ(::mkfifo((root / "c" / "data.txt").c_str(), 0600), 0);  // and a FIFO, never waited on
    std::ofstream(root / "b" / "data.txt") << "here\n";
    std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::string list = (root / "a").string() + ":" + (root / "c").string() + ":" + (root / "b").string() + "/:";
    setenv("PATH", list.c_str(), 1);
    std::string found;
    std::FILE* f = path_search_open("data.txt", "r", &found);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(found, (root / "b" / "data.txt").string());
    EXPECT_EQ(path_search_open("missing.txt", "r"), nullptr);
    setenv("PATH", old.c_str(), 1);
    fs::remove_all(root);
}

TEST(PlotterCodes, NamesAndPaperSplit) {
    EXPECT_EQ(device_type_name(2), "Hewlett Packard Plotter ");
    EXPECT_EQ(device_type_name(0).size(), 24u);
    EXPECT_EQ(device_type_name(6), "Document (PDF, SVG, PNG)");
    EXPECT_EQ(device_type_label(7), "Unknown device type");
    EXPECT_EQ(port_name(-1), "N/A ");
    EXPECT_EQ(port_name(5), "file");
    PaperCode p = split_paper_code(103);
    EXPECT_EQ(p.roll, 1);
    EXPECT_EQ(p.index, 3);
    EXPECT_EQ(split_paper_code(100).roll, 0);
    EXPECT_EQ(join_paper_code(p), 103);
    EXPECT_EQ(paper_code_name(103), "A2 Roll");
    EXPECT_EQ(paper_code_name(0), "N/A");
}
