#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_fixture.hpp"

using namespace tb;
using Rows = std::vector<std::string>;

// Keys are the bytes a terminal sends: "\r" Enter, "\x7f" Backspace,
// "\x1b" Escape, "\t" Tab.

TEST(LineInput, EditingKeys) {
    struct Case {
        const char* keys;
        const char* line;
        const char* shown;
    } cases[] = {
        {"hello\r", "hello", "hello     "},
        {"abc\x7f\x7fxy\r", "axy", "axy       "},
        {"\x7f\x7f" "ab\r", "ab", "ab        "},            // backspace on an empty line
        {"\x1bx\r", "x", "x         "},                      // Escape on an empty line
        {"abc\x1b" "d\r", "d", "d         "},                // Escape clears, input goes on
        {"a\x1b[Ab\x1bOP\x03\r", "ab", "ab        "},        // extended and control keys ignored
        {"a\tb\r", "a\tb", "a       b "},
        {"a\tb\x7f\x7f" "c\r", "ac", "ac        "},          // tab dropped: the rest written again
    };
    for (const auto& c : cases) {
        test::KitFixture f(c.keys);
        Window* w = f.open(0, 11, 0, 3, 0x07, 1);  // 10 x 2 inside
        EXPECT_EQ(f.kit().wgets(w, 256), c.line) << c.keys;
        EXPECT_EQ(f.rows(1, 1, 10, 1), (Rows{c.shown})) << c.keys;
        int col = -1, row = -1;
        f.kit().wgetpos(w, &col, &row);
        EXPECT_EQ(col, 0) << c.keys;  // Enter wrote a newline
        EXPECT_EQ(row, 1) << c.keys;
    }
}

TEST(LineInput, BackspaceAcrossLines) {
    test::KitFixture f("abcdef\x7f\x7f\x7f");
    Window* w = f.open(0, 5, 0, 3, 0x07, 1);  // 4 x 2 inside
    f.end_of_keys();
    EXPECT_EQ(f.kit().wgets(w, 256), "abc");  // end of input gives Enter
    EXPECT_EQ(f.rows(1, 1, 4, 2), (Rows{"abc ", "    "}));
}

TEST(LineInput, TypedFullLineThenEnterAdvancesOnce) {
    test::KitFixture f("abcd\r");
    Window* w = f.open(0, 5, 0, 4, 0x07, 1);  // 4 x 3 inside
    EXPECT_EQ(f.kit().wgets(w, 256), "abcd");
    int col = -1, row = -1;
    f.kit().wgetpos(w, &col, &row);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
}

TEST(LineInput, StartsAtTheCursorAndEscapeReturnsThere) {
    test::KitFixture f("abcdefgh\x1b" "z\r");
    Window* w = f.open(0, 11, 0, 4, 0x07, 1);  // 10 x 3 inside
    f.kit().wputs(w, " > ");
    EXPECT_EQ(f.kit().wgets(w, 256), "z");
    EXPECT_EQ(f.rows(1, 1, 10, 2), (Rows{" > z      ", "          "}));
}

TEST(LineInput, SizeLimitEndsInputWithoutEnter) {
    test::KitFixture f("abcdefg\r");
    Window* w = f.open(0, 21, 0, 3, 0x07, 1);
    char buf[6];
    EXPECT_EQ(f.kit().wgets(w, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "abcde");
    int col = -1, row = -1;
    f.kit().wgetpos(w, &col, &row);
    EXPECT_EQ(col, 5);  // no newline written
    EXPECT_EQ(row, 0);
    EXPECT_EQ(f.kit().wgets(w, 256), "fg");  // the rest stays for the next read
    EXPECT_EQ(f.kit().wgets(w, buf, 1), 0);   // room for the NUL only: nothing read
    EXPECT_STREQ(buf, "");
}

TEST(LineInput, LongInputScrollsAndKeysAreKept) {
    const std::string typed(255, 'q');
    test::KitFixture f(typed + "x");
    Window* w = f.open(0, 79, 11, 24, 0x1F, 2);
    char buf[256];
    EXPECT_EQ(f.kit().wgets(w, buf, sizeof buf), 255);
    EXPECT_EQ(std::string(buf), typed);
    EXPECT_EQ(f.kit().wgetkey(), (Key{45, 'x'}));
    EXPECT_EQ(f.kit().last_key(), (Key{45, 'x'}));
}
