/*
 * Checks the reading of text items and command words. LineScan is a cursor over one line: each
 * call takes the next item from where the last one stopped, so the order of the calls is part of
 * the test. The free functions scan_integer, scan_real, match_command_word and from_char work on a
 * text of their own and keep no position.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "winkit/line_scan.hpp"

using namespace tb;

TEST(LineScan, ItemsAsTheFormattedInputConversionsReadThem) {
    LineScan scan("  WIN\tSIZ  200.5 -3x rest");
    EXPECT_EQ(scan.word(), "WIN");
    EXPECT_EQ(scan.word(), "SIZ");
    EXPECT_EQ(scan.real(), 200.5);
    EXPECT_EQ(scan.integer(), -3);  // stops at the first character that is no digit
    // Nothing is skipped after the -3, so the rest begins with the very character that stopped the
    // number.
    EXPECT_EQ(scan.rest(), "x rest");
    EXPECT_EQ(scan.items(), 4);
    // A failed item ends the reading: nothing further converts.
    EXPECT_EQ(scan.integer(), std::nullopt);
    EXPECT_TRUE(scan.failed());
    // A word could still be read from "x rest", but the failure sticks and the count stays at 4.
    EXPECT_EQ(scan.word(), std::nullopt);
    EXPECT_EQ(scan.items(), 4);

    LineScan blank("   ");
    EXPECT_EQ(blank.word(), std::nullopt);
    EXPECT_EQ(blank.items(), 0);
}

TEST(LineScan, IntegersAndReals) {
    // Both scans run on the same text: "1.5" gives the integer 1, as it stops at the point, while
    // ".5" has no digit before the point and gives no integer at all.
    struct Case {
        const char* text;
        std::optional<int16_t> integer;
        std::optional<double> real;
    };
    const Case cases[] = {
        {"42", 42, 42.0},
        {"  +7", 7, 7.0},
        {"-0", 0, 0.0},
        {"12abc", 12, 12.0},
        {"1.5", 1, 1.5},
        {".5", std::nullopt, 0.5},
        {"-", std::nullopt, std::nullopt},
        {"x1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        // Beyond 16 bits an integer is clamped, so it stays out of every range.
        {"99999999999999999999", 32767, 1e20},
        {"-40000", -32768, -40000.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan_integer(c.text), c.integer) << c.text;
        EXPECT_EQ(scan_real(c.text), c.real) << c.text;
    }
}

TEST(LineScan, CommandWordsOnTheirFirstLettersInAnyCase) {
    enum class C { Help, Quit, On, None };
    static constexpr CommandWord<C> kWords[] = {{"HEL", C::Help}, {"?", C::Help}, {"QUI", C::Quit}, {"ON", C::On}};
    EXPECT_EQ(match_command_word("help me", kWords, C::None), C::Help);
    EXPECT_EQ(match_command_word("hElLo", kWords, C::None), C::Help);
    EXPECT_EQ(match_command_word("?", kWords, C::None), C::Help);
    // The text must hold the whole table entry: "HE" is one letter short of "HEL", while "hElLo"
    // may run on past it.
    EXPECT_EQ(match_command_word("HE", kWords, C::None), C::None);
    EXPECT_EQ(match_command_word("quit", kWords, C::None), C::Quit);
    EXPECT_EQ(match_command_word("on 3", kWords, C::None), C::On);
    EXPECT_EQ(match_command_word(" ON", kWords, C::None), C::None);  // no blank skipped before the word
    EXPECT_EQ(match_command_word("", kWords, C::None), C::None);
    // Positions count from 0, so 4 is the character after "PAG "; a start beyond the end gives an
    // empty text.
    EXPECT_EQ(from_char("PAG 3", 4), "3");
    EXPECT_EQ(from_char("PAG", 4), "");
}
