// Records through the encoder and the shared decoder: round trips, the
// spool header aps2bin puts in front, damaged and cut text, limits, line
// ends, and tb-plot's conversion of open files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "aps/convert.hpp"
#include "aps_fixture.hpp"
#include "dad/dad_fixture.hpp"
#include "dad/text_form.hpp"

using namespace tb::aps;
using tb::aps::test::from_aps;
using tb::aps::test::lines_of;
using tb::aps::test::to_aps;
using tb::dad::test::Rec;
using tb::dad::test::stream;

namespace {

const std::string kSpool = stream({{1000, 23, std::vector<int32_t>(23, 0), ""}});

// Every kind of stored record: spool header with values, computed
// arguments, texts with high bytes and NULs, a text argument, a text table
// text, negative and large values.
std::string every_kind() {
    std::vector<int32_t> header(23, 0);
    header[0] = 3;
    header[5] = 150;
    header[7] = -1;
    return stream({
        {1000, 23, header, ""},
        {17, 1, {1}, ""},
        {21, 2, {8410, 5940}, ""},
        {1, 6, {0, 0, 16777215, -16777215, -1, 64}, ""},
        {2, 3, {10, 20, 5}, std::string("A\xC9\x80\xFF\0", 5)},
        {2, 3, {10, 20, -3}, ""},
        {2, -6, {0, 1, 3, 2, 0, 4}, std::string("xyz\0", 4)},
        {2, -6, {0, 1, 3, 2, 1, 4}, ""},
        {36, 1, {3}, std::string("ab\0", 3)},
        {36, -2, {0, 2}, std::string("\0\0", 2)},
        {12, 6, {35, 25, 5, 90, 0, 1}, ""},
        {24, 0, {}, ""},
        {29, 1, {0}, ""},
        {17, 1, {2}, ""},
        {29, 1, {1}, ""},
    });
}

std::string demo_dad() {
    std::ifstream in(std::string(TB_SOURCE_DIR) + "/data/demo.txt");
    std::stringstream src;
    src << in.rdbuf();
    std::string out;
    tb::dad::AssembleError err;
    EXPECT_TRUE(tb::dad::assemble(src.str(), out, err)) << err.line << ": " << err.message;
    return out;
}

TEST(ApsConvert, RoundTripReproducesTheDadFile) {
    for (const std::string& dad : {every_kind(), demo_dad()}) {
        ASSERT_FALSE(dad.empty());
        std::string aps = to_aps(dad);
        for (const std::string& line : lines_of(aps)) ASSERT_EQ(line.size(), 72u);
        auto d = from_aps(aps, true);
        EXPECT_EQ(d.result.outcome, Outcome::complete) << d.result.message;
        EXPECT_TRUE(d.dad == dad);
    }
}

TEST(ApsConvert, SpoolHeaderPutInFrontOnlyWhenMissing) {
    std::string body = stream({{17, 1, {1}, ""}, {29, 1, {1}, ""}});
    EXPECT_TRUE(from_aps(to_aps(body), true).dad == kSpool + body);
    EXPECT_TRUE(from_aps(to_aps(body), false).dad == body);  // tb-plot's copy adds none
    // A 1000 record of another count is not a spool header.
    std::string short_header = stream({{1000, 2, {1, 2}, ""}}) + body;
    EXPECT_TRUE(from_aps(to_aps(short_header), true).dad == kSpool + short_header);
    // No records: nothing to put a header in front of.
    auto empty = from_aps(to_aps(""), true);
    EXPECT_EQ(empty.result.outcome, Outcome::unterminated);
    EXPECT_TRUE(empty.dad.empty());
}

TEST(ApsConvert, NothingIsReadAfterTheFinalPageEnd) {
    std::string plot = stream({{17, 1, {1}, ""}, {29, 1, {1}, ""}});
    std::string more = stream({{17, 1, {2}, ""}});
    std::string aps = to_aps(plot + more);  // bin2aps stops at the final page end too
    EXPECT_TRUE(aps == to_aps(plot));
    aps += "garbage after the end\r\n";
    auto d = from_aps(aps);
    EXPECT_EQ(d.result.outcome, Outcome::complete);
    EXPECT_TRUE(d.dad == plot);
    // A page end with argument 0 does not end the data.
    std::string two = stream({{29, 1, {0}, ""}, {17, 1, {2}, ""}, {29, 1, {1}, ""}});
    EXPECT_TRUE(from_aps(to_aps(two)).dad == two);
}

TEST(ApsConvert, StrippedTrailingBlanksAndLineEndsReadAlike) {
    // 2^18 is "!   `": the line ends fall on its blanks in three lines of five.
    std::string dad = stream({{1000, 23, std::vector<int32_t>(23, 0), ""},
                              {1, 200, std::vector<int32_t>(200, 262144), ""},
                              {2, 3, {0, 0, 9}, std::string("\0\0 \0\0\0\0\0\0", 9)},
                              {29, 1, {1}, ""}});
    std::string aps = to_aps(dad);
    std::string stripped, lf, stripped_lf, long_lines;
    int blank_ends = 0;
    for (std::string line : lines_of(aps)) {
        long_lines += line + "  trailing remarks beyond column 72\r\n";
        lf += line + "\n";
        if (line.back() == ' ') ++blank_ends;
        line.erase(line.find_last_not_of(' ') + 1);
        stripped += line + "\r\n";
        stripped_lf += line + "\n";
    }
    ASSERT_GE(blank_ends, 6) << "the fixture must end lines in blanks";
    ASSERT_NE(stripped.size(), aps.size());
    for (const std::string* text : {&aps, &stripped, &lf, &stripped_lf, &long_lines}) {
        auto d = from_aps(*text);
        EXPECT_EQ(d.result.outcome, Outcome::complete) << d.result.message;
        EXPECT_TRUE(d.dad == dad);
    }
    // The last line without its line end reads the same.
    std::string no_end = aps.substr(0, aps.size() - 2);
    EXPECT_TRUE(from_aps(no_end).dad == dad);
}

TEST(ApsConvert, CutTextKeepsTheRecordsBeforeTheCut) {
    std::string head = stream({{1000, 23, std::vector<int32_t>(23, 0), ""}, {17, 1, {1}, ""}});
    std::string dad = head + stream({{1, 4, {100, 200, 300, 400}, ""}, {29, 1, {1}, ""}});
    std::string aps = to_aps(dad);
    // Cut inside the polyline: after "!`$`" (1, 4) and two items.
    size_t cut = aps.find("!`$`");
    ASSERT_NE(cut, std::string::npos);
    for (size_t at : {cut + 4, cut + 7, cut + 2}) {
        auto d = from_aps(aps.substr(0, at));
        EXPECT_EQ(d.result.outcome, Outcome::premature_end) << at;
        EXPECT_EQ(d.fault, DecodeFault::truncated) << at;
        EXPECT_NE(d.result.message.find("the text ends inside this record"), std::string::npos) << d.result.message;
        EXPECT_EQ(d.result.records, 2u);
        EXPECT_TRUE(d.dad == head);
    }
    // Cut between records, in mid-line or after a whole line: a premature end too.
    // The first record fills the first line: 4 + 2 + 2 + 32 x 2 = 72.
    std::string lines = to_aps(stream({{1, 32, std::vector<int32_t>(32, 1), ""}, {29, 1, {1}, ""}}));
    ASSERT_EQ(lines.substr(72, 6), "\r\n=`!`");
    for (auto [text, records] : {std::pair{aps.substr(0, cut), 2u}, std::pair{lines.substr(0, 74), 1u}}) {
        auto p = from_aps(text);
        EXPECT_EQ(p.result.outcome, Outcome::premature_end);
        EXPECT_EQ(p.result.records, records);
    }
    // A DAD file without a final page end comes back as it was: its padding
    // marks the end as deliberate.
    std::string open_end = head + stream({{1, 2, {5, 5}, ""}});
    auto o = from_aps(to_aps(open_end));
    EXPECT_EQ(o.result.outcome, Outcome::unterminated);
    EXPECT_TRUE(o.dad == open_end);
}

TEST(ApsConvert, FaultsStopAtTheRecordAndNameIt) {
    auto values = [](std::initializer_list<int32_t> vs) {
        std::string out, why;
        Encoder e(out);
        for (int32_t v : vs) e.put_value(v);
        EXPECT_TRUE(e.finish(why));
        return out;
    };
    std::string page = stream({{17, 1, {1}, ""}});
    struct Case {
        std::string aps;
        DecodeFault fault;
        std::string message;
    } cases[] = {
        {values({17, 1, 1, 1, 401}), DecodeFault::over_limit, "opcode 1 has 401 items, more than 400"},
        {values({17, 1, 1, 1, -401}), DecodeFault::over_limit, "opcode 1 has 401 items, more than 400"},
        {values({17, 1, 1, 2, 3, 0, 0, 2003}), DecodeFault::over_limit, "opcode 2 has 2003 text bytes, more than 2002"},
        {values({17, 1, 1, 36, 1, 2003}), DecodeFault::over_limit, "opcode 36 has 2003 text bytes, more than 2002"},
        {values({17, 1, 1, 40000, 0}), DecodeFault::too_large, "opcode 40000 does not fit 16 bits"},
        {values({17, 1, 1, 1, -40000}), DecodeFault::too_large, "count -40000 does not fit 16 bits"},
        {" &`a1`!`!`1`q`", DecodeFault::bad_character, "line 1, column 13: character 'q' (code 113) is outside the code"},
    };
    for (const Case& c : cases) {
        auto d = from_aps(c.aps);
        EXPECT_EQ(d.result.outcome, Outcome::failed) << c.message;
        EXPECT_EQ(d.fault, c.fault) << c.message;
        EXPECT_NE(d.result.message.find(c.message), std::string::npos) << d.result.message;
        EXPECT_EQ(d.result.records, 1u);
        EXPECT_TRUE(d.dad == page);
    }
    // The largest record the readers hold goes through.
    std::string big = stream({{1, 400, std::vector<int32_t>(400, -77), ""},
                              {2, 3, {0, 0, 2002}, std::string(2002, '\xAA')},
                              {29, 1, {1}, ""}});
    EXPECT_TRUE(from_aps(to_aps(big)).dad == big);
}

// tb-plot's step: open streams in, DAD records out, no spool header.
TEST(ApsConvert, ConversionForThePlotWorksOnOpenFiles) {
    std::string body = stream({{17, 1, {1}, ""}, {2, 3, {1, 2, 3}, std::string("AB\0", 3)}, {29, 1, {1}, ""}});
    auto run = [](const std::string& aps, std::string& dad, std::string& why) {
        std::FILE* in = std::tmpfile();
        std::FILE* out = std::tmpfile();
        std::fwrite(aps.data(), 1, aps.size(), in);
        std::rewind(in);
        bool ok = convert_for_plot(in, out, why);
        std::fflush(out);
        std::rewind(out);
        dad.clear();
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) dad.append(buf, n);
        std::fclose(in);
        std::fclose(out);
        return ok;
    };
    std::string dad, why;
    EXPECT_TRUE(run(to_aps(body), dad, why)) << why;
    EXPECT_TRUE(dad == body);
    EXPECT_FALSE(run("", dad, why));
    EXPECT_EQ(why, "The APS file cannot be converted: the file is empty.\n");
    EXPECT_FALSE(run(" &`a!`q", dad, why));
    EXPECT_EQ(why, "The APS file cannot be converted: line 1, column 7: character 'q' (code 113) is outside the code.\n");
    std::string cut = to_aps(body).substr(0, 20);
    EXPECT_FALSE(run(cut, dad, why));
    EXPECT_NE(why.find("ends inside this record"), std::string::npos) << why;
}

}  // namespace
