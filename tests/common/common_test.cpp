/*
 * Checks the helpers that the programs share: little-endian storage, wrapping and rounding
 * arithmetic, file search along a path list, device and paper code names, and command-line
 * reading. Most tests compare return values for fixed inputs, with the edge cases beside the
 * ordinary ones. The search test works on real files and changes PATH for the whole process, so it
 * puts the old value back before it ends. The command-line test passes temporary streams in place
 * of the standard ones and reads back what was printed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/arith.hpp"
#include "common/le.hpp"
#include "common/path_search.hpp"
#include "common/program_info.hpp"
#include "common/version.hpp"
#include "common/plotter_codes.hpp"

using namespace tb;

TEST(LittleEndian, RoundTripsSignedValues) {
    unsigned char b[4];
    for (int32_t v : {0, 1, -1, 0x12345678, INT32_MIN, INT32_MAX}) {
        put_le32(b, v);
        EXPECT_EQ(get_le32(b), v);
    }
    // A round trip would also succeed with the bytes in the wrong order, so the layout is checked
    // directly: the lowest byte, 4, comes first.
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
    // The product is 2 to the power 32, whose low 32 bits are zero.
    EXPECT_EQ(mul32(0x10000, 0x10000), 0);
    EXPECT_EQ(mul32(-3, 7), -21);
    // The true quotient, 2147483648, does not fit in 32 bits. Plain C++ division is undefined here
    // and can stop the program, so the helper has to handle this pair itself.
    EXPECT_EQ(div32(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(add16(32767, 1), -32768);
    // -3 shifted right by one is -2, while dividing by 2 would give -1.
    EXPECT_EQ(mul_shift32(-3, 1, 1), -2);  // arithmetic shift floors
    struct { double in; int64_t away; int64_t trunc; } cases[] = {
        {2.5, 3, 2}, {-2.5, -3, -2}, {2.49, 2, 2}, {-2.7, -3, -2}, {0.5, 1, 0}, {-0.5, -1, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(round_half_away(c.in), c.away) << c.in;
        EXPECT_EQ(trunc_toward_zero(c.in), c.trunc) << c.in;
    }
    // Converting a double outside the integer's range is undefined in C++, so the value must be
    // limited before the cast.
    EXPECT_EQ(clamp_to_int32(1e20), INT32_MAX);
    EXPECT_EQ(clamp_to_int32(-1e20), INT32_MIN);
}

TEST(PathSearch, CandidatesFollowTheListInOrder) {
    using V = std::vector<std::string>;
    // The bare name comes first, so the current directory wins over the list. A directory that
    // already ends in a slash gets no second one, and empty entries are dropped.
    EXPECT_EQ(path_search_candidates("tb-plot.lib", "/usr/bin:/opt/plot/"),
              (V{"tb-plot.lib", "/usr/bin/tb-plot.lib", "/opt/plot/tb-plot.lib"}));
    EXPECT_EQ(path_search_candidates("x", "/a:"), (V{"x", "/a/x"}));
    EXPECT_EQ(path_search_candidates("x", "/a::/b"), (V{"x", "/a/x", "/b/x"}));
    EXPECT_EQ(path_search_candidates("x", nullptr), (V{"x"}));
    EXPECT_EQ(path_search_candidates("x", ""), (V{"x"}));
}

TEST(PathSearch, InstalledDataDirectoryComesLast) {
    using V = std::vector<std::string>;
    // The program name and its directory are replaced by share/tb-plot, whichever program asks.
    // Parts such as .. are resolved first, and an unknown program path gives an empty result,
    // which adds no candidate.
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
    // On Linux, fopen can open a directory for reading, so a successful open alone does not show
    // that a file was found.
    fs::create_directories(root / "a" / "data.txt");  // a directory of that name is skipped
    fs::create_directories(root / "c");
    // Opening a FIFO for reading waits until a writer appears, so a search that tried it would
    // hang this test.
    ASSERT_EQ(::mkfifo((root / "c" / "data.txt").c_str(), 0600), 0);  // and a FIFO, never waited on
    std::ofstream(root / "b" / "data.txt") << "here\n";
    // Copied into a string, because the pointer from getenv may become invalid once setenv changes
    // the variable.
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
    // Names are padded to a fixed width of 24 characters, which explains the trailing space in the
    // name above.
    EXPECT_EQ(device_type_name(0).size(), 24u);
    EXPECT_EQ(device_type_name(6), "Document (PDF, SVG, PNG)");
    EXPECT_EQ(device_type_label(7), "Unknown device type");
    EXPECT_EQ(port_name(-1), "N/A ");
    EXPECT_EQ(port_name(5), "file");
    PaperCode p = split_paper_code(103);
    EXPECT_EQ(p.roll, 1);
    EXPECT_EQ(p.index, 3);
    // Rolls start above 100: 103 splits into roll 1 and index 3, while 100 itself is not a roll.
    EXPECT_EQ(split_paper_code(100).roll, 0);
    EXPECT_EQ(join_paper_code(p), 103);
    EXPECT_EQ(paper_code_name(103), "A2 Roll");
    EXPECT_EQ(paper_code_name(0), "N/A");
}

namespace {

// What a stream written by the code under test holds.
std::string contents(std::FILE* f) {
    // A stream that was just written must be repositioned before it can be read, and the text
    // starts at the beginning.
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
}

}  // namespace

// The options every program shares stand before the operands; "--" ends
// them and is left out; "-" and negative numbers are operands.
TEST(ProgramArgs, SharedOptionsAndOperands) {
    const tb::ProgramInfo info{"prog", "Usage: prog FILE\n"};
    const std::string version = "prog (TB-PLOT) " + std::string(tb::kProjectVersion) + "\n";
    // No status means the program should go on with its operands. A number is the exit status to
    // end with: 0 after help or version on the output stream, 2 after an unknown option on the
    // error stream.
    struct Case {
        std::vector<const char*> argv;
        std::optional<int> status;
        std::vector<std::string> operands;
        std::string out, err;
    } cases[] = {
        {{"prog", "a.dad", "restart"}, std::nullopt, {"a.dad", "restart"}, "", ""},
        {{"prog", "-h"}, 0, {}, "Usage: prog FILE\n", ""},
        {{"prog", "--help", "x"}, 0, {}, "Usage: prog FILE\n", ""},
        {{"prog", "--version"}, 0, {}, version, ""},
        {{"prog", "--halp"}, 2, {}, "", "prog: unknown option --halp\nTry 'prog --help' for more information.\n"},
        {{"prog", "-x", "a"}, 2, {}, "", "prog: unknown option -x\nTry 'prog --help' for more information.\n"},
        {{"prog", "--", "-h"}, std::nullopt, {"-h"}, "", ""},
        {{"prog", "dump", "--", "-x.dad"}, std::nullopt, {"dump", "-x.dad"}, "", ""},
        {{"prog", "dump", "-x.dad"}, std::nullopt, {"dump", "-x.dad"}, "", ""},
        {{"prog", "--", "--"}, std::nullopt, {"--"}, "", ""},
        {{"prog", "-", "-1"}, std::nullopt, {"-", "-1"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "");
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out && err);
        const tb::ProgramArgs got = tb::read_command_line(static_cast<int>(c.argv.size()), c.argv.data(), info, out, err);
        EXPECT_EQ(got.exit_status, c.status);
        if (!c.status) {
            // The first argument kept is the program name, so the operands start one further on.
            EXPECT_EQ(std::vector<std::string>(got.args.begin() + 1, got.args.end()), c.operands);
        }
        EXPECT_EQ(contents(out), c.out);
        EXPECT_EQ(contents(err), c.err);
        std::fclose(out);
        std::fclose(err);
    }
    // The older form answers only when the option is the only argument.
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(out);
    const char* alone[] = {"prog", "-h"};
    const char* with_more[] = {"prog", "--help", "x"};
    const char* operand[] = {"prog", "x"};
    // The three calls share one stream, so finding the usage text once shows that the two refused
    // calls printed nothing.
    EXPECT_EQ(tb::answer_info_option(2, alone, info, out), 0);
    EXPECT_EQ(tb::answer_info_option(3, with_more, info, out), std::nullopt);
    EXPECT_EQ(tb::answer_info_option(2, operand, info, out), std::nullopt);
    EXPECT_EQ(contents(out), "Usage: prog FILE\n");
    std::fclose(out);

    // Names passed on to another program keep their meaning there.
    EXPECT_EQ(tb::marked_operands({"tb-plot", "-x.dad", "restart"}),
              (std::vector<std::string>{"tb-plot", "--", "-x.dad", "restart"}));
    EXPECT_EQ(tb::marked_operands({"tb-plot", "x.dad"}), (std::vector<std::string>{"tb-plot", "x.dad"}));
}
