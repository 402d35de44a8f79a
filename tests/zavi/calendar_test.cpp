// Day numbers, calendar stepping and labels, the calendar scale and the
// period marks.
#include <gtest/gtest.h>

#include "zavi/calendar.hpp"
#include "zavi_fixture.hpp"

using namespace tb::zavi;
using namespace tb::zavi::test;

namespace {

using Lines = std::vector<std::string>;
constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";

TEST(ZaviCalendar, DayNumbers) {
    EXPECT_EQ(day_number(1, 1, 89), -259);
    EXPECT_EQ(day_number(1, 3, 89), -200);
    EXPECT_EQ(day_number(29, 2, 88), day_number(1, 3, 88) - 1);
    EXPECT_EQ(day_number(1, 1, 0), -32766);
    EXPECT_EQ(day_number(1, 3, 0), -32707);  // 1900 is not a leap year
    EXPECT_EQ(day_number(4, 6, 179), 32767);
    EXPECT_EQ(date_of(-259), (Date{1, 1, 89}));
    // date_of inverts day_number on every day of the range.
    int32_t d = day_number(1, 1, 0);
    for (int32_t y = 0; y < 179; ++y)
        for (int32_t m = 1; m <= 12; ++m) {
            const int32_t days = m == 2 ? (leap_year(y) ? 29 : 28) : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
            for (int32_t day = 1; day <= days; ++day, ++d) {
                ASSERT_EQ(day_count(day, m, y), d) << day << "." << m << "." << y;
                ASSERT_EQ(date_of(d), (Date{day, m, y})) << d;
            }
        }
}

TEST(ZaviCalendar, NextPeriod) {
    EXPECT_EQ(next_period(-259, kDay), -258);
    EXPECT_EQ(next_period(-259, kWeek), -252);
    EXPECT_EQ(next_period(-259, kMonth), day_number(1, 2, 89));
    EXPECT_EQ(next_period(day_number(15, 11, 89), kQuarter), day_number(1, 2, 90));
    EXPECT_EQ(next_period(day_number(31, 12, 89), kMonth), day_number(1, 1, 90));
    EXPECT_EQ(next_period(day_number(17, 7, 89), kYear), day_number(1, 1, 90));
    EXPECT_EQ(next_period(day_number(17, 7, 89), kFiveYears), day_number(1, 1, 94));
    // Past the last day number the count goes on instead of wrapping.
    EXPECT_EQ(next_period(32767, kWeek), 32774);
}

TEST(ZaviCalendar, Labels) {
    const int32_t d89 = day_number(7, 3, 89);
    EXPECT_EQ(calendar_label(d89, 5, 10, 4, kMonths), "1989");
    EXPECT_EQ(calendar_label(d89, 5, 10, 2, kMonths), "89");
    EXPECT_EQ(calendar_label(day_number(1, 1, 103), 5, 10, 2, kMonths), "3");
    EXPECT_EQ(calendar_label(d89, 5, 3, 4, kMonths), "");
    EXPECT_EQ(calendar_label(d89, 3, 2, 0, kMonths), "Ma");
    EXPECT_EQ(calendar_label(d89, 3, 9, 0, "JANFEBMRZAPRMAIJUNJULAUGSEPOKTNOVDEZ"), "MRZ");
    EXPECT_EQ(calendar_label(d89, 3, 0, 0, kMonths), "");
    EXPECT_EQ(calendar_label(d89, 1, 2, 0, kMonths), "7");
    EXPECT_EQ(calendar_label(d89, 1, 1, 0, kMonths), "");
    EXPECT_EQ(calendar_label(d89, 2, 9, 0, kMonths), "");
}

// January 1989 at 2 mm a day (scale -2), from x = 0 to 62, text 4 x 2 mm.
const std::string kJanuary = "GLO 0 100 50\nCH  4 2 0 0\nCA  0 62 10 -2 -259 0 ";

TEST(ZaviCalendar, ScaleWithWeekTicksMonthsAndYears) {
    EXPECT_EQ(drawn(kJanuary + "3\n"),
              (Lines{"11 1 1", "14 2 1 0", "1 8 620 100 620 220 0 220 0 100", "1 4 0 180 620 180",
                     "1 4 620 140 0 140",
                     // Week ticks: 8, 15, 22 and 29 January.
                     "1 4 140 220 140 208", "1 4 280 220 280 208", "1 4 420 220 420 208", "1 4 560 220 560 208",
                     "18 1 1", "12 6 40 20 0 0 0 0", "2 3 0 140 4 \"Jan\\x00\"", "2 3 0 100 5 \"1989\\x00\""}));
}

TEST(ZaviCalendar, DayRowLabelsEachDayThatHasRoom) {
    const Lines r = drawn(kJanuary + "1\n");
    // A day of 2 mm holds one character of 2 mm: too narrow for its
    // number, so only the month and the year are labelled.
    int texts = 0, separators = 0;
    for (const std::string& l : r) {
        texts += l.rfind("2 3 ", 0) == 0;
        separators += l.rfind("1 4 ", 0) == 0 && l.find(" 180 ") != std::string::npos;
    }
    EXPECT_EQ(texts, 2);         // the month and the year only
    EXPECT_EQ(separators, 30 + 1);  // 30 day separators and the row line
    // At 5 mm a day each day has room for its number.
    const Lines wide = drawn("GLO 0 200 50\nCH  4 2 0 0\nCA  0 155 10 -5 -259 0 1\n");
    EXPECT_NE(std::find(wide.begin(), wide.end(), "2 3 0 180 2 \"1\\x00\""), wide.end());
    EXPECT_NE(std::find(wide.begin(), wide.end(), "2 3 1500 180 3 \"31\\x00\""), wide.end());
}

TEST(ZaviCalendar, NegativeUnitStacksTheRowsUpward) {
    const Lines r = drawn(kJanuary + "-3\n");
    EXPECT_EQ(r[2], "1 8 620 100 620 -20 0 -20 0 100");
    EXPECT_NE(std::find(r.begin(), r.end(), "2 3 0 20 4 \"Jan\\x00\""), r.end());
    EXPECT_NE(std::find(r.begin(), r.end(), "2 3 0 60 5 \"1989\\x00\""), r.end());
}

TEST(ZaviCalendar, ScaleFactorAndUnitsOutsideTheStepping) {
    // scale 200 is 2 mm a day, like -2.
    EXPECT_EQ(drawn("GLO 0 100 50\nCH  4 2 0 0\nCA  0 62 10 200 -259 0 3\n"), drawn(kJanuary + "3\n"));
    for (const char* unit : {"0", "8", "-9", "-2147483648"}) {
        const Conversion c = convert(kJanuary + unit + "\n");
        EXPECT_EQ(records_of(c.dad).size(), 4u) << unit;
        ASSERT_EQ(c.diagnostics.size(), 1u) << unit;
        EXPECT_EQ(c.diagnostics[0].line, 3);
    }
    // A scale of 0 has days of no length.
    EXPECT_EQ(convert("GLO 0 100 50\nCA  0 62 10 0 -259 0 3\n").diagnostics.size(), 1u);
}

TEST(ZaviCalendar, ScaleEndingAtTheLastDayNumberEnds) {
    // From 1 January 2079 (32533) far beyond 4 June 2079.
    const Conversion c = convert("GLO 0 100 50\nCH  4 2 0 0\nCA  0 10000 10 -1 32533 0 1\n");
    EXPECT_EQ(records_of(c.dad).back(), "29 1 1");
}

TEST(ZaviCalendar, PeriodMarksEverySecondMonth) {
    // 15 March to 31 December 1989 at 1 mm a day, marks upward from y = 50.
    EXPECT_EQ(drawn("GLO 0 100 50\nMA  21 0 50 10 -186 105 -1\n"),
              (Lines{"11 1 1", "14 2 1 0", "1 4 0 500 0 400", "1 4 610 500 610 400", "1 4 1220 500 1220 400",
                     "1 4 1840 500 1840 400", "1 4 2450 500 2450 400"}));
    // A negative code marks downward; units digit 3 steps by years (scale 1: 0.01 mm a day).
    EXPECT_EQ(drawn("GLO 0 100 50\nMA  -13 0 50 10 -186 600 1\n"),
              (Lines{"11 1 1", "14 2 1 0", "1 4 0 500 0 600", "1 4 36 500 36 600", "1 4 73 500 73 600"}));
    // No period to step by.
    for (const char* code : {"0", "5", "19"}) {
        const Conversion c = convert(std::string("GLO 0 100 50\nMA  ") + code + " 0 50 10 -186 105 -1\n");
        EXPECT_EQ(records_of(c.dad).size(), 4u) << code;
        EXPECT_EQ(c.diagnostics.size(), 1u) << code;
    }
}

}  // namespace
