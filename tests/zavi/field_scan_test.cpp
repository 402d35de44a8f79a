// The field scanner against the C library's sscanf on the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "zavi/field_scan.hpp"

using namespace tb::zavi;

namespace {

using Value = std::variant<double, int32_t, std::string>;

// CONVERSIONS is one letter per field: f (%lf), d (%d), s (%s).
std::vector<Value> by_scanner(FieldScan f, const std::string& conversions) {
    std::vector<Value> out;
    for (char c : conversions) {
        const int before = f.converted();
        Value v;
        if (c == 'f') v = f.real();
        else if (c == 'd') v = f.integer();
        else v = f.word();
        if (f.converted() == before) break;
        out.push_back(v);
    }
    return out;
}

// sscanf with the format "%lf %d %s ..." for CONVERSIONS, one conversion at
// a time (each directive skips white space, so this is the same reading).
std::vector<Value> by_sscanf(const std::string& text, const std::string& conversions) {
    std::vector<Value> out;
    const char* p = text.c_str();
    for (char c : conversions) {
        int used = 0;
        if (c == 'f') {
            double v = 0;
            if (std::sscanf(p, " %lf%n", &v, &used) != 1) break;
            out.emplace_back(v);
        } else if (c == 'd') {
            int v = 0;
            if (std::sscanf(p, " %d%n", &v, &used) != 1) break;
            out.emplace_back(static_cast<int32_t>(v));
        } else {
            char v[512];
            if (std::sscanf(p, " %511s%n", v, &used) != 1) break;
            out.emplace_back(std::string(v));
        }
        p += used;
    }
    return out;
}

// Equal as stored: doubles bit for bit (so -0 and 0 differ, inf matches).
bool same(const std::vector<Value>& a, const std::vector<Value>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].index() != b[i].index()) return false;
        if (const double* x = std::get_if<double>(&a[i])) {
            const double y = std::get<double>(b[i]);
            if (std::memcmp(x, &y, sizeof y) != 0) return false;
        } else if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

std::string show(const std::vector<Value>& values) {
    std::string s;
    char buf[64];
    for (const Value& v : values) {
        if (const double* d = std::get_if<double>(&v)) std::snprintf(buf, sizeof buf, "%.17g", *d);
        else if (const int32_t* i = std::get_if<int32_t>(&v)) std::snprintf(buf, sizeof buf, "%d", *i);
        else std::snprintf(buf, sizeof buf, "'%s'", std::get<std::string>(v).c_str());
        s += buf;
        s += ' ';
    }
    return s;
}

struct Row {
    const char* text;
    const char* conversions;
};

const Row kTricky[] = {
    // blanks, signs, points
    {"  12.5 -3 +4", "fdd"},
    {"\t\v\f\r 5\n6", "dd"},
    {"-0 +0 -0.0", "ffd"},
    {"5. .5 -.5 +.5e1", "ffff"},
    {". -. + - .e1", "f"},
    {"+-5", "d"},
    {"- 5", "f"},
    // a number runs into the next field
    {"12.5 7", "dff"},
    {"12abc 3", "ddd"},
    {"12abc 3", "fsd"},
    {"1.5.3 4", "fff"},
    {"1-2", "dd"},
    {"1-2", "ff"},
    // exponents, with and without digits
    {"1e5 1E+05 1e-5 -2.5e-3x", "ffff"},
    {"1e 5", "ff"},
    {"1e+ 5", "ff"},
    {"1e- 5", "fd"},
    {"1ex 5", "ff"},
    {"1e5e3", "ff"},
    {"e5 2", "f"},
    {"0e 2", "ff"},
    {"1e0000000000000000000000001 1e-0000000000000000000000400", "ff"},
    // out of range and precision
    {"1e400 -1e400 1e-400 -1e-99999", "ffff"},
    {"4e-320 2.4703282292062328e-324 2.4703282292062327e-324", "fff"},
    {"1.7976931348623157e308 1.7976931348623159e308", "ff"},
    {"0.1 0.30000000000000004 123456789012345678901234567890", "fff"},
    // up to 15 digits and 16 or more, the point anywhere
    {"999999999999999 9999999999999999 0.999999999999999 .000000000000001 -0.00 5. .5", "fffffff"},
    {"8.589973e9 0.000000000000000000001 123456.789012345 1234567.890123456 -3.14159265358979", "fffff"},
    {"000000000000000000000000000000000000000000000000000000000001.25", "f"},
    {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001e-300", "f"},
    // integers beyond 32 and 64 bits
    {"2147483647 2147483648 -2147483648 -2147483649", "dddd"},
    {"4294967295 4294967296 4294967297", "ddd"},
    {"9223372036854775807 9223372036854775808 -9223372036854775808 -9223372036854775809", "dddd"},
    {"99999999999999999999 -99999999999999999999 00000000000000000000000000012", "ddd"},
    // words
    {"  word\tnext\nlast", "sss"},
    {"a,b;c 12", "sd"},
    {"", "f"},
    {"   ", "d"},
    {"   ", "s"},
};

TEST(ZaviFieldScan, ReadsWhatSscanfReads) {
    for (const Row& r : kTricky) {
        const std::vector<Value> ours = by_scanner(FieldScan(r.text), r.conversions);
        const std::vector<Value> theirs = by_sscanf(r.text, r.conversions);
        EXPECT_TRUE(same(ours, theirs)) << "'" << r.text << "' " << r.conversions << ": scanner " << show(ours)
                                        << "| sscanf " << show(theirs);
    }
}

// Random texts of number characters, read as every kind of field.
TEST(ZaviFieldScan, RandomNumberTextsReadAsSscanfReadsThem) {
    std::mt19937 rng(20240509);
    const std::string alphabet = "0123456789012345678901234567890123456789+-.eE  \t";
    const char* conversions[] = {"ffffff", "dddddd", "fdsfdf", "sfsdsf"};
    int differences = 0;
    for (int i = 0; i < 20000 && differences < 10; ++i) {
        std::string text(rng() % 24, ' ');
        for (char& c : text) c = alphabet[rng() % alphabet.size()];
        const char* conv = conversions[i % 4];
        const std::vector<Value> ours = by_scanner(FieldScan(text), conv);
        const std::vector<Value> theirs = by_sscanf(text, conv);
        if (!same(ours, theirs)) {
            ++differences;
            ADD_FAILURE() << "'" << text << "' " << conv << ": scanner " << show(ours) << "| sscanf "
                          << show(theirs);
        }
    }
}

// Where the scanner reads less than this C library does: only decimal numbers.
TEST(ZaviFieldScan, TakesNoHexadecimalInfinityOrNaN) {
    FieldScan hex("0x10 7");
    EXPECT_EQ(hex.real(), 0.0);
    EXPECT_EQ(hex.real(), 0.0);  // "x10"
    EXPECT_TRUE(hex.malformed());
    EXPECT_EQ(hex.converted(), 1);
    for (const char* text : {"inf", "-infinity", "nan", "NAN(1)"}) {
        FieldScan f(text);
        EXPECT_EQ(f.real(), 0.0) << text;
        EXPECT_TRUE(f.malformed()) << text;
    }
}

TEST(ZaviFieldScan, FailureStopsTheReadingAndSaysWhy) {
    FieldScan f("1 2 x 4");
    EXPECT_EQ(f.integer(), 1);
    EXPECT_EQ(f.integer(), 2);
    EXPECT_EQ(f.failed_field(), 0);
    EXPECT_EQ(f.integer(), 0);
    EXPECT_EQ(f.integer(), 0);  // "4" is not read after the failure
    EXPECT_EQ(f.word(), "");
    EXPECT_TRUE(f.malformed());
    EXPECT_FALSE(f.missing());
    EXPECT_EQ(f.failed_field(), 3);
    EXPECT_EQ(f.converted(), 2);

    FieldScan g("1 \n");
    EXPECT_EQ(g.real(), 1.0);
    EXPECT_EQ(g.real(), 0.0);
    EXPECT_TRUE(g.missing());
    EXPECT_FALSE(g.malformed());
    EXPECT_EQ(g.failed_field(), 2);
}

TEST(ZaviFieldScan, TextEndsAtItsFirstNul) {
    const std::string text("12 34\0 56", 9);
    FieldScan f(text);
    EXPECT_EQ(f.integer(), 12);
    EXPECT_EQ(f.integer(), 34);
    EXPECT_EQ(f.integer(), 0);
    EXPECT_TRUE(f.missing());
}

// The padded fields read exactly what the padded line reads, without the copy.
TEST(ZaviFieldScan, PaddedFieldsReadThePaddedLine) {
    EXPECT_EQ(padded_line("LI  1 2\n"), "LI  1 2 0 0 0 0 0\n");
    EXPECT_EQ(padded_line("LI"), "LI 0 0 0 0 0\n");
    const std::string with_nul("LI  1\0 9\n", 9);
    const std::string lines[] = {"LI  10 20 30 40\n", "LI  1 2", "LI  1e\n", "SL  3", "US  lbl 0 1 2\r\n",
                                 "LI", "L", "", "LI ", "LI  ", "LI\n", "LI  -\n", with_nul};
    for (const std::string& line : lines) {
        const std::vector<Value> ours = by_scanner(padded_fields(line), "ffffffff");
        const std::vector<Value> theirs = by_sscanf(padded_line(line).substr(4),
                                                    "ffffffff");
        EXPECT_TRUE(same(ours, theirs)) << "'" << line << "': scanner " << show(ours) << "| sscanf " << show(theirs);
        const std::vector<Value> words = by_scanner(padded_fields(line), "sssssss");
        EXPECT_TRUE(same(words, by_sscanf(padded_line(line).substr(4), "sssssss")))
            << "'" << line << "': words " << show(words);
    }
    // Up to five missing numbers read as 0; a sixth is missing.
    FieldScan f = padded_fields("LI  10 20 30 40\n");
    for (double want : {10.0, 20.0, 30.0, 40.0, 0.0, 0.0, 0.0, 0.0, 0.0}) EXPECT_EQ(f.real(), want);
    EXPECT_EQ(f.converted(), 9);
    f.real();
    EXPECT_TRUE(f.missing());
    // A line shorter than four characters: its fields start inside the padding.
    FieldScan shortline = padded_fields("LI");
    EXPECT_EQ(shortline.word(), "0");
    EXPECT_EQ(shortline.converted(), 1);
}

// Lines of every length up to beyond two search blocks, with a line end or
// a NUL anywhere: the padded line is the line cut at the first of them.
TEST(ZaviFieldScan, PaddedLinesCutAtTheFirstLineEndOrNul) {
    std::mt19937 rng(77);
    const std::string alphabet("0123456789 . -\t", 16);
    for (std::size_t length = 0; length <= 70; ++length) {
        for (int trial = 0; trial < 12; ++trial) {
            std::string line = "LI  ";
            while (line.size() < length) line += alphabet[rng() % alphabet.size()];
            line.resize(length);
            if (trial % 3 != 2 && length > 0) line[rng() % length] = trial % 3 == 0 ? '\n' : '\0';
            const std::size_t cut = std::min(line.find('\n'), line.find('\0'));
            const std::string want = line.substr(0, cut) + " 0 0 0 0 0\n";
            ASSERT_EQ(padded_line(line), want) << length << ": '" << line << "'";
            const std::vector<Value> ours = by_scanner(padded_fields(line), "ffffffffffffffff");
            const std::vector<Value> theirs = by_sscanf(want.size() > 4 ? want.substr(4) : "", "ffffffffffffffff");
            EXPECT_TRUE(same(ours, theirs)) << "'" << line << "': scanner " << show(ours) << "| sscanf " << show(theirs);
        }
    }
}

TEST(ZaviFieldScan, RecordCodesAndFields) {
    EXPECT_EQ(record_fields("LI  10 20").real(), 10.0);
    EXPECT_EQ(record_fields("LI").converted(), 0);
    EXPECT_EQ(without_line_end("text\nmore"), "text");
    EXPECT_TRUE(begins_with_nocase("glh 1", "GLH"));
    EXPECT_TRUE(begins_with_nocase("Eof", "EO"));
    EXPECT_FALSE(begins_with_nocase("G", "GL"));
    EXPECT_FALSE(begins_with_nocase("\xc9O", "EO"));  // no case folding beyond ASCII
}

}  // namespace
