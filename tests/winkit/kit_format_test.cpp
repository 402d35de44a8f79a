/*
 * Checks the printf-style formatter in two ways. The first test calls kit_sprintf, which returns
 * the whole result as one string, and compares it with a table of expected texts. The second calls
 * kit_format, which hands its output to a callback in pieces, and looks at both the size of the
 * pieces and the text they join to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winkit/kit_format.hpp"

using namespace tb;

TEST(KitFormat, Conversions) {
    // Integers without the l prefix are cut to 16 bits: 70000 - 65536 = 4464, and -1 printed
    // unsigned is 65535. With l, or a capital D or U, 32 bits are kept.
    struct Case {
        std::string got, want;
    } cases[] = {
        {kit_sprintf("%5d", 42), "   42"},
        {kit_sprintf("%-5d|", 42), "42   |"},
        {kit_sprintf("%05d", 42), "00042"},
        {kit_sprintf("%05d", -42), "-0042"},
        {kit_sprintf("%-05d|", 42), "42   |"},
        {kit_sprintf("%.3s", "abcdef"), "abc"},
        {kit_sprintf("%-6.2s|", "abcdef"), "ab    |"},
        {kit_sprintf("100%%"), "100%"},
        {kit_sprintf("%2d:%2d", 7, 12), " 7:12"},
        {kit_sprintf("%d", -32768), "-32768"},
        {kit_sprintf("%d", 70000), "4464"},  // 16 bits
        {kit_sprintf("%ld", 70000), "70000"},
        {kit_sprintf("%D", -70000), "-70000"},
        {kit_sprintf("%u", -1), "65535"},
        {kit_sprintf("%U", -1), "4294967295"},
        {kit_sprintf("%x", 255), "ff"},
        {kit_sprintf("%X", 0xABCDE), "abcde"},
        {kit_sprintf("%lx", -1), "ffffffff"},
        {kit_sprintf("%o", 8), "10"},
        {kit_sprintf("%b", 5), "101"},
        {kit_sprintf("%08B", 0x10005), "10000000000000101"},
        {kit_sprintf("%c%c", 'o', 107), "ok"},
        {kit_sprintf("[%3c]", 'x'), "[  x]"},
        {kit_sprintf("%s=%s", std::string("a"), "b"), "a=b"},
        {kit_sprintf("%q%5%"), "q%"},  // other letters are written themselves
        {kit_sprintf("%S"), "S"},
        {kit_sprintf("%d %s|"), "0 |"},        // missing arguments
        {kit_sprintf("%d|%s", "text", 5), "0|"},  // arguments of the wrong kind
        {kit_sprintf("end%"), "end"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(KitFormat, PiecesNeverExceed127Characters) {
    const std::string long_text(300, 'a');
    std::vector<std::size_t> sizes;
    std::string joined;
    auto collect = [&](std::string_view fmt, std::vector<FormatArg> args) {
        sizes.clear();
        joined.clear();
        kit_format(fmt, args, [&](std::string_view p) {
            sizes.push_back(p.size());
            joined += p;
        });
    };
    // Literal text is passed on whole, in pieces.
    collect(long_text, {});
    EXPECT_EQ(joined, long_text);
    for (auto s : sizes) EXPECT_LE(s, kMaxPiece);
    // A converted field is cut at 127 characters, however wide.
    collect("%s", {long_text});
    // Only the converted field loses its tail here; the same 300 characters as literal text came
    // through complete above.
    EXPECT_EQ(joined, std::string(127, 'a'));
    collect("%300d", {1});
    EXPECT_EQ(joined.size(), 127u);
    // The digit survives at the end, so the width itself is limited to 127 before padding. Cutting
    // a field padded to 300 would leave blanks only.
    EXPECT_EQ(joined.back(), '1');
    collect("%-99999s|", {"x"});
    EXPECT_EQ(joined, "x" + std::string(126, ' ') + "|");
}
