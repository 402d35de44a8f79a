// The calendar scale record CA and the period marks record MA.
#include "zavi/calendar.hpp"

#include <cmath>
#include <cstdlib>

#include "zavi/converter_state.hpp"
#include "zavi/units.hpp"

namespace tb::zavi {

namespace {

constexpr int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int32_t kDaysThrough[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int32_t kLastDayNumber = 32767;

// Counts the leap days before year y. Year 0 gives 0, since -1 / 4 truncates to 0.
int32_t quarter_div4(int32_t y) { return (y - 1) / 4; }  // truncates toward zero

}  // namespace

// Years count from 1900, as calendar_label shows, so year 0 is excluded because 1900 had no leap
// day.
bool leap_year(int32_t year) { return year > 0 && year % 4 == 0; }

// Day 1 of month 1 of year 0 is -32766. The month is clamped to 1..12 but the day is not, so day 0
// gives the last day of the month before.
int32_t day_count(int32_t day, int32_t month, int32_t year) {
    const int32_t m = month < 1 ? 1 : month > 12 ? 12 : month;
    const int64_t v = 365LL * year + quarter_div4(year) + kDaysBefore[m - 1] + (m >= 3 && leap_year(year) ? 1 : 0) +
                      day - 32767;
    return wrap32(v);
}

// The 16-bit range ends on 4 June of year 179, which gives 32767; the next day wraps to -32768.
int16_t day_number(int32_t day, int32_t month, int32_t year) { return wrap16(day_count(day, month, year)); }

// Inverse of day_count. Dividing by 366 can guess the year one too low, never too high, for 16-bit
// day numbers, and the day of the year then exceeds the year's length. For 3758, v is 36525, y is
// 99 and doy is 366; taking off 365 gives 1 January of year 100.
Date date_of(int32_t day_number) {
    const int32_t v = add32(day_number, 32767);
    int32_t y = v / 366;
    int32_t doy = v - 366 * y + y - quarter_div4(y);
    const int32_t length = 365 + (leap_year(y) ? 1 : 0);
    if (doy > length) {
        doy -= length;
        ++y;
    }
    const int32_t extra = leap_year(y) ? 1 : 0;
    // The leap day counts from the end of February on. In a leap year doy 60 stops at month 2, and
    // taking off 31 gives the 29th.
    int32_t m = 1;
    while (m < 12 && kDaysThrough[m - 1] + (m > 1 ? extra : 0) < doy) ++m;
    const int32_t before = m == 1 ? 0 : kDaysThrough[m - 2] + (m > 2 ? extra : 0);
    return {doy - before, m, y};
}

// Days and weeks step by a fixed length; the longer units land on the first day of a month or
// year, wherever in the period d lies. A quarter step from 15 February gives 1 May.
int32_t next_period(int32_t d, int unit) {
    switch (unit) {
        case kDay: return add32(d, 1);
        case kWeek: return add32(d, 7);
        case kMonth:
        case kQuarter: {
            const Date t = date_of(d);
            int32_t m = t.month + (unit == kMonth ? 1 : 3), y = t.year;
            if (m > 12) m -= 12, ++y;
            return day_count(1, m, y);
        }
        case kYear: return day_count(1, 1, date_of(d).year + 1);
        case kFiveYears: return day_count(1, 1, date_of(d).year + 5);
        default: return add32(d, 1);
    }
}

// Returns an empty string when the label does not fit, and Scale::label then draws nothing. A
// month name is cut to the room there is; days and years are shown whole or not at all.
std::string calendar_label(int32_t d, int kind, int32_t chars, int minimum, std::string_view month_names) {
    const Date t = date_of(d);
    switch (kind) {
        case 1:
            if (chars >= 2) return std::to_string(t.day);
            break;
        case 3:
            if (chars >= 1) {
                const std::size_t at = static_cast<std::size_t>(t.month - 1) * 3;
                const std::size_t n = chars < 3 ? static_cast<std::size_t>(chars) : 3;
                return at < month_names.size() ? std::string(month_names.substr(at, n)) : std::string();
            }
            break;
        case 5:
            if (chars >= minimum) {
                // Year 105 reads 2005 with a minimum of 4, and 5 with a minimum of 2.
                const int32_t y = minimum == 4 ? t.year + 1900 : t.year >= 100 ? t.year - 100 : t.year;
                return std::to_string(y);
            }
            break;
        default: break;
    }
    return {};
}

namespace {

// One calendar scale record in the making.
struct Scale {
    Converter& c;
    double xs, xe, day_length, offset;
    int32_t start, end;

    // The start day lies offset to the left of xs, because the scale may begin partway through
    // that day.
    double x_of(int32_t d) const { return xs + (static_cast<double>(d) - start) * day_length - offset; }

    void label(double x1, double x2, double y, int32_t d, int minimum, int kind) {
        const int32_t chars = trunc32((x2 - x1) / c.geometry().width);
        const std::string text = calendar_label(d, kind, chars, minimum, c.settings.month_names);
        if (!text.empty()) c.out.text(x1, y, text);
    }

    // A row of period separators from ya to yb, each period labelled at its left end.
    void row(double ya, double yb, int unit, int kind, int minimum) {
        double px = xs;
        int32_t pd = start;
        // Separators are drawn only strictly before end. The d > pd test ends the loop should a
        // step fail to move forward.
        for (int32_t d = next_period(start, unit); d < end && d > pd; d = next_period(d, unit)) {
            const double x = x_of(d);
            c.out.line(x, ya, x, yb);
            label(px, x, ya, pd, minimum, kind);
            pd = d;
            px = x;
        }
        // The last period has no separator after it, so its label gets the room up to xe.
        label(px, xe, ya, pd, minimum, kind);
    }
};

}  // namespace

void record_ca(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    const double xs = f.real(), xe = f.real(), y = f.real(), scale = f.real();
    const int32_t start = host16(f.integer()), minutes = f.integer(), unit = f.integer();
    c.check_fields(f, "CA", true);
    // A positive scale is in hundredths, a negative one is the day length itself: 250 and -2.5
    // both give 2.5.
    const double dl = scale > 0 ? scale / 100 : -scale;
    if (unit == 0 || unit > 7 || unit < -7) {
        c.note("CA record: unit " + std::to_string(unit) + " is not a calendar unit; record ignored");
        return;
    }
    const int32_t u = unit < 0 ? -unit : unit;  // 1..7: its sign only chooses the side
    // Written as a negated comparison so that a NaN is refused too. Both refusals come before any
    // attribute is changed, so they have nothing to restore.
    if (!(dl > 0) || !std::isfinite(dl)) {
        c.note("CA record: scale 0 gives days of no length; record ignored");
        return;
    }
    const CharGeometry g = c.geometry();
    c.attributes.set_font(1);
    c.attributes.set_text_attributes(g.height, g.width, 0, 0);
    c.attributes.set_line_style(1, 0);
    // A negative unit makes r negative, which puts the three rows on the other side of y.
    const double r = unit >= 0 ? g.height : -g.height;
    DadOutput& o = c.out;
    o.line(xe, y, xe, y + 3 * r);
    o.line(xe, y + 3 * r, xs, y + 3 * r);
    o.line(xs, y + 3 * r, xs, y);
    o.line(xs, y + 2 * r, xe, y + 2 * r);
    o.line(xe, y + r, xs, y + r);

    const double offset = minutes * dl / 1440;
    // The last day number, held within the 16-bit range.
    const double last = std::trunc((xe - xs + offset) / dl + 0.5) + start;
    // Clamped while still a double, since converting an out-of-range double to an integer is
    // undefined.
    const int32_t end = last > kLastDayNumber ? kLastDayNumber : last < -32768 ? -32768 : static_cast<int32_t>(last);
    Scale s{c, xs, xe, dl, offset, start, end};

    // Short ticks on the outer edge mark the next finer unit; unit 1 has none.
    if (u > 1) {
        const double ytop = y + 3 * r, ybot = ytop - 0.3 * r;
        int32_t prev = start;
        for (int32_t d = next_period(start, u - 1); d < end && d > prev; prev = d, d = next_period(d, u - 1))
            o.line(s.x_of(d), ytop, s.x_of(d), ybot);
    }
    if (u < 3) {
        // The edges are swapped for a negative unit so that labels still sit on the edge with the
        // smaller y. With y 100 and height 3, unit 1 labels at 106 and unit -1 at 91.
        if (unit > 0) s.row(y + 2 * r, y + 3 * r, u, 1, 0);
        else s.row(y + 3 * r, y + 2 * r, u, 1, 0);
    }
    if (u < 5) {
        const int v = u < 3 ? kMonth : u;
        if (unit > 0) s.row(y + r, y + 2 * r, v, 3, 0);
        else s.row(y + 2 * r, y + r, v, 3, 0);
    }
    // Four-digit years need at least five character widths per year. A day length of 0.05 with
    // width 3 gives 6 and so four digits; width 4 gives 4 and so two.
    const int minimum = trunc32(366 * dl / g.width) > 4 ? 4 : 2;
    if (unit > 0) s.row(y, y + r, kYear, 5, minimum);
    else s.row(y + r, y, kYear, 5, minimum);
    c.attributes.restore_line_style();
}

void record_ma(Converter& c, std::string_view line) {
    FieldScan f = record_fields(line);
    int32_t code = f.integer();
    const double x = f.real(), y = f.real(), length = f.real();
    const int32_t start = host16(f.integer()), end = host16(f.integer());
    const double scale = f.real();
    c.check_fields(f, "MA", true);
    const double dl = scale > 0 ? 0.01 * scale : -scale;
    double y2 = y - length;
    if (code <= 0) {
        y2 = y + length;
        // The lowest 32-bit value cannot be negated, so it becomes the highest.
        code = code == INT32_MIN ? INT32_MAX : -code;
    }
    // The last digit selects the unit and the rest is the step count: 23 means every 2 periods of
    // unit 5.
    const int32_t n = code / 10, unit = code % 10 + 2;
    if (n == 0 || unit > kFiveYears) {
        c.note("MA record: code " + std::to_string(code) + " gives no period to step by; record ignored");
        return;
    }
    c.attributes.set_line_style(1, 0);
    const Date t = date_of(start);
    const int32_t base = unit == kYear ? day_count(1, 1, t.year) : day_count(1, t.month, t.year);
    // The walk runs over period starts while k keeps the distance to the real start. From 15
    // March, base is 1 March and k is 14; the next mark stands for 15 April, 31 days along. Being
    // 64-bit, k also keeps d + k from overflowing.
    const int64_t k = static_cast<int64_t>(start) - base;
    int32_t d = base;
    // The first mark is drawn at x even if end lies before start.
    do {
        const double mx = x + (static_cast<double>(d) - base) * dl;
        c.out.line(mx, y, mx, y2);
        // Advance by n periods; once past the end further steps change nothing.
        for (int32_t i = 0; i < n && d + k <= end; ++i) {
            const int32_t next = next_period(d, unit);
            if (next <= d) {
                // A step that did not advance sets d beyond any 16-bit end, which finishes both
                // loops.
                d = INT32_MAX - 1;
                break;
            }
            d = next;
        }
    } while (d + k <= end);
    c.attributes.restore_line_style();
}

}  // namespace tb::zavi
