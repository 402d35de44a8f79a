// Numbers as the document writers put them into their text: integers
// whole, other values with at most four decimals and no trailing zeros.
#pragma once
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace tb {

inline void append_int(std::string& s, int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

inline void append_real(std::string& s, double v) {
    // Whole numbers and halves, most of what the writers give (a solid
    // fill's rows end on halves), without the cost of printf.
    const double twice = v * 2;
    if (std::fabs(twice) < 9e15 && twice == std::floor(twice)) {
        const auto t = static_cast<int64_t>(twice);
        const int64_t whole = t / 2;
        if (t % 2 != 0 && t < 0 && whole == 0) s += '-';
        append_int(s, whole);
        if (t % 2 != 0) s += ".5";
        return;
    }
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%.4f", v);
    while (n > 0 && buf[n - 1] == '0') --n;
    if (n > 0 && buf[n - 1] == '.') --n;
    if (n == 2 && buf[0] == '-' && buf[1] == '0') {  // "-0"
        buf[0] = '0';
        n = 1;
    }
    s.append(buf, static_cast<std::size_t>(n));
}

// VALUES separated by blanks.
inline void append_reals(std::string& s, std::initializer_list<double> values) {
    bool first = true;
    for (const double v : values) {
        if (!first) s += ' ';
        append_real(s, v);
        first = false;
    }
}

}  // namespace tb
