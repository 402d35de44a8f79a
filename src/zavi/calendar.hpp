// Day numbers and calendar stepping for the calendar scale and period marks.
//
// A day number counts days in 16 bits: 365 Y + trunc((Y - 1) / 4) + days
// before the month (+1 from March in a leap year) + D - 32767, with Y the
// year from 1900; 1 January 1989 is -259. The stepping works on the
// unwrapped 32-bit count so that a step past 4 June 2079 ends a loop
// instead of wrapping back to 1900.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tb::zavi {

// Calendar units of the stepping.
enum CalendarUnit : int { kDay = 1, kWeek = 2, kMonth = 3, kQuarter = 4, kYear = 5, kFiveYears = 6 };

struct Date {
    int32_t day = 1, month = 1, year = 0;  // year from 1900
    friend bool operator==(const Date&, const Date&) = default;
};

bool leap_year(int32_t year);
// The day number of a date, unwrapped.
int32_t day_count(int32_t day, int32_t month, int32_t year);
// The day number of a date, as stored: its low 16 bits.
int16_t day_number(int32_t day, int32_t month, int32_t year);
Date date_of(int32_t day_number);
// The day number that starts the period after the one of D.
int32_t next_period(int32_t d, int unit);

// The text of a calendar label, or empty when it does not fit: CHARS is the
// number of characters that fit its period. Kind 1 day of the month (two
// characters needed), 3 the month's name from MONTH_NAMES (cut to the room),
// 5 the year (MINIMUM characters needed; four digits when MINIMUM is 4, else two).
std::string calendar_label(int32_t d, int kind, int32_t chars, int minimum, std::string_view month_names);

}  // namespace tb::zavi
