// The character code: values, records and their characters, the header,
// and the faults of a single value.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "aps/decoder.hpp"
#include "aps/encoder.hpp"
#include "aps_fixture.hpp"
#include "dad/dad_fixture.hpp"

using namespace tb::aps;
using tb::aps::test::from_aps;
using tb::aps::test::to_aps;
using tb::dad::test::Rec;
using tb::dad::test::stream;

namespace {

// The data characters of values as bin2aps writes them: the text with its
// header and the padding of the last line cut off.
std::vector<int> codes_of_values(const std::vector<int32_t>& values) {
    std::string out, why;
    {
        Encoder e(out);
        for (int32_t v : values) e.put_value(v);
        EXPECT_TRUE(e.finish(why));
    }
    EXPECT_EQ(out.substr(0, 4), " &`a");
    std::string data;
    for (const std::string& line : tb::aps::test::lines_of(out)) data += line;
    data = data.substr(4);
    data.erase(data.find_last_not_of('z') + 1);
    return std::vector<int>(data.begin(), data.end());
}

std::vector<int32_t> decode_values(const std::string& text, NumberStatus* last = nullptr, std::string* error = nullptr) {
    MemoryInput in(text);
    Decoder d(in);
    std::vector<int32_t> values;
    EXPECT_TRUE(d.open()) << d.error().message;
    NumberStatus s;
    int32_t v;
    while ((s = d.read_number(v)) == NumberStatus::value) values.push_back(v);
    if (last) *last = s;
    if (error) *error = d.error().message;
    return values;
}

std::string header_line(std::string data) { return " &`a" + data + "\r\n"; }

// One line of data filled up with the padding, as bin2aps ends a file.
std::string padded_line(std::string data) {
    std::string line = " &`a" + data;
    line.append(72 - line.size(), 'z');
    return line + "\r\n";
}

TEST(ApsCode, ValuesAsCharacterCodes) {
    struct Case {
        int32_t value;
        std::vector<int> codes;
    } cases[] = {
        {0, {32, 96}},
        {5, {37, 96}},
        {-5, {37, 97}},
        {-1, {33, 97}},
        {63, {95, 96}},
        {64, {33, 32, 96}},
        {4096, {33, 32, 32, 96}},
        {262144, {33, 32, 32, 32, 96}},
        {(1 << 24) - 1, {95, 95, 95, 95, 96}},
        {-((1 << 24) - 1), {95, 95, 95, 95, 97}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codes_of_values({c.value}), c.codes) << c.value;
        std::string text(c.codes.begin(), c.codes.end());
        EXPECT_EQ(decode_values(header_line(text)), std::vector<int32_t>{c.value}) << c.value;
    }
}

TEST(ApsCode, RecordsAsCharacterCodes) {
    // The final page end: 29, 1, 1.
    std::string page_end = to_aps(stream({{29, 1, {1}, ""}}));
    EXPECT_EQ(page_end.substr(4, 6), std::string({61, 96, 33, 96, 33, 96}));

    // A text record with AB and its NUL: opcode 2, count 3, three items,
    // then one value per byte; 0xC9 is the signed byte -55.
    std::string text = to_aps(stream({{2, 3, {0, 0, 3}, std::string("AB\0", 3)}, {29, 1, {1}, ""}}));
    std::string want = {34, 96, 35, 96, 32, 96, 32, 96, 35, 96, 33, 33, 96, 33, 34, 96, 32, 96};
    EXPECT_EQ(text.substr(4, want.size()), want);
    std::string high = to_aps(stream({{2, 3, {0, 0, 2}, std::string("\xC9\0", 2)}}));
    EXPECT_EQ(high.substr(4 + 10, 5), std::string({87, 97, 32, 96, 'z'}));
}

TEST(ApsCode, LinesHold72CharactersAndTheLastIsPadded) {
    std::vector<int32_t> values(101, 262144);  // 5 characters each: 4 + 505 = 7 lines and 5 characters
    std::string out, why;
    {
        Encoder e(out);
        for (int32_t v : values) e.put_value(v);
        ASSERT_TRUE(e.finish(why));
    }
    auto lines = tb::aps::test::lines_of(out);
    ASSERT_EQ(lines.size(), 8u);
    for (const std::string& l : lines) EXPECT_EQ(l.size(), 72u);
    EXPECT_EQ(out.size() % 74, 0u);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
    EXPECT_EQ(lines.back().substr(5), std::string(67, 'z'));
    // A value runs over the line end and decodes whole.
    EXPECT_EQ(decode_values(out), values);

    // Nothing is padded when the data fill the last line exactly: 4 + 34 x 2 = 72.
    std::string exact;
    {
        Encoder e(exact);
        for (int i = 0; i < 34; ++i) e.put_value(1);
        ASSERT_TRUE(e.finish(why));
    }
    EXPECT_EQ(exact.size(), 74u);
    EXPECT_EQ(exact.find('z'), std::string::npos);
}

TEST(ApsCode, EncoderRefusesMagnitudesOf2To24) {
    for (int32_t bad : {1 << 24, -(1 << 24), INT32_MAX, INT32_MIN}) {
        std::string dad = stream({{17, 1, {1}, ""}, {1, 4, {0, 0, bad, 5}, ""}});
        std::string out, why;
        tb::dad::MemorySource src(dad);
        Encoder e(out);
        EncodeResult r = encode_dad(src, e);
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_EQ(r.records, 1u);
        EXPECT_NE(r.message.find("record at byte 8 "), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(std::to_string(bad)), std::string::npos) << r.message;
    }
}

TEST(ApsCode, OtherHeadersDecodeByTheirOwnCode) {
    // Base '0', 4 bits, terminators 16 ('@') and 17 ('A'): 255 is "??@", -18 is "12A".
    EXPECT_EQ(decode_values("04@A??@12A0@\n"), (std::vector<int32_t>{255, -18, 0}));
    // A bare terminator is 0.
    EXPECT_EQ(decode_values(header_line("``!a")), (std::vector<int32_t>{0, 0, -1}));
}

TEST(ApsCode, UnusableHeadersAreRefused) {
    struct Case {
        std::string text;
        DecodeFault fault;
    } cases[] = {
        {"", DecodeFault::no_header},
        {" &`\r\n", DecodeFault::bad_header},   // three characters
        {"\n &`a!`", DecodeFault::bad_header},  // empty first line
        {"  `a!`", DecodeFault::bad_header},    // 0 bits per digit
        {" (`a!`", DecodeFault::bad_header},    // 8 bits: terminators among the digits
        {" &``!`", DecodeFault::bad_header},    // one terminator for both signs
        {"a&`a!`", DecodeFault::bad_header},    // characters below the base
    };
    for (const Case& c : cases) {
        MemoryInput in(c.text);
        Decoder d(in);
        EXPECT_FALSE(d.open()) << c.text;
        EXPECT_EQ(d.error().fault, c.fault) << c.text;
        EXPECT_FALSE(d.error().message.empty());
        int32_t v;
        EXPECT_EQ(d.read_number(v), NumberStatus::error);
    }
}

TEST(ApsCode, FaultsOfAValueNameTheirPlace) {
    struct Case {
        std::string data;
        std::vector<int32_t> before;
        std::string message;
    } cases[] = {
        {"!`q`", {1}, "line 1, column 7: character 'q' (code 113) is outside the code"},
        {"!`\t`", {1}, "line 1, column 7: character code 9 is outside the code"},
        {"!`zz!`zz", {1}, "line 1, column 7: character 'z' (code 122) is outside the code"},
        // 2^31 - 1 fits, 2^31 only as a negative value, a further digit does not.
        {"!_____`\"     a" + std::string(54, 'z'), {INT32_MAX, INT32_MIN}, ""},
        {"\"     `", {}, "line 1, column 11: the value 2147483648 does not fit 32 bits"},
        {"!______`", {}, "line 1, column 11: the value grows past 32 bits"},
        {"!` `", {1, 0}, "line 1, column 72: the text ends inside a value"},
        {"!`!", {1}, "line 1, column 7: the text ends inside a value"},
        {"!`!\n!`", {1}, "line 1, column 13: the value grows past 32 bits (in the blanks that fill the line after column 7)"},
    };
    for (const Case& c : cases) {
        NumberStatus last;
        std::string error;
        EXPECT_EQ(decode_values(" &`a" + c.data, &last, &error), c.before) << c.data;
        if (c.message.empty()) {
            EXPECT_EQ(last, NumberStatus::end) << c.data;
        } else {
            EXPECT_EQ(last, NumberStatus::error) << c.data;
            EXPECT_EQ(error, c.message);
        }
    }
}

TEST(ApsCode, PaddingEndsTheData) {
    NumberStatus last;
    EXPECT_EQ(decode_values(padded_line("!`"), &last), std::vector<int32_t>{1});
    EXPECT_EQ(last, NumberStatus::end);
    // Padding that lost its last characters still ends the data.
    EXPECT_EQ(decode_values(header_line("!`zzz"), &last), std::vector<int32_t>{1});
    EXPECT_EQ(last, NumberStatus::end);
    // Padding inside a value: the data were cut.
    std::string error;
    EXPECT_EQ(decode_values(padded_line("!`!"), &last, &error), std::vector<int32_t>{1});
    EXPECT_EQ(last, NumberStatus::error);
    EXPECT_NE(error.find("inside a value"), std::string::npos);
}

}  // namespace
