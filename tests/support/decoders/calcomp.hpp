// Reads CalComp 104x output back into what the plotter does.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "devices/calcomp/calcomp_driver.hpp"

namespace tb::test {

// The initialisation that starts a plot and every page after a page end.
inline constexpr std::string_view kCalcompInit =
    std::string_view("\x02\x20\x21\x20\x20\x21\x27\x7e\x28\x2a\x24\x21\x29\x21\x03"
                     "                    ",
                     35);

// What the plotter does, one line per pen-up move (all vectors after one
// pen-up code, summed), draw vector, pen selection and page end; positions
// are absolute from the page's origin. Malformed input fails the test.
inline std::vector<std::string> decode_calcomp(const std::string& out) {
    std::string codes;
    std::size_t i = 0;
    while (i < out.size()) {
        if (out.compare(i, kCalcompInit.size(), kCalcompInit) == 0) {
            i += kCalcompInit.size();
            continue;
        }
        EXPECT_EQ(out.compare(i, 2, "\x02\x20"), 0) << "block start at " << i;
        const std::size_t end = out.find('\x03', i);
        EXPECT_NE(end, std::string::npos);
        if (end == std::string::npos) return {};
        EXPECT_LE(end - i, CalcompDriver::kBlockLimit);
        codes += out.substr(i + 2, end - i - 2);
        i = end + 1;
    }

    std::vector<std::string> events;
    auto base95 = [&](std::size_t at) {
        return (codes[at] - 32) * 9025 + (codes[at + 1] - 32) * 95 + (codes[at + 2] - 32);
    };
    enum { Idle, Moving, Drawing } mode = Idle;
    long x = 0, y = 0;
    auto close_move = [&] {
        if (mode == Moving) events.push_back("move_to " + std::to_string(x) + " " + std::to_string(y));
        mode = mode == Drawing ? Drawing : Idle;
    };
    for (std::size_t k = 0; k < codes.size();) {
        const char c = codes[k];
        if (c >= '0' && c <= '3') {
            const long dx = base95(k + 1) * ((c - '0') & 1 ? -1 : 1);
            const long dy = base95(k + 4) * ((c - '0') & 2 ? -1 : 1);
            x += dx;
            y += dy;
            EXPECT_NE(mode, Idle) << "vector without a pen code at " << k;
            if (mode == Drawing) events.push_back("draw_to " + std::to_string(x) + " " + std::to_string(y));
            k += 7;
        } else if (c == '#' && codes[k + 1] == '$') {
            close_move();
            events.push_back("pen " + std::to_string(codes[k + 2] - 32));
            mode = Idle;
            k += 3;
        } else if (c == '#' && codes[k + 1] == '.') {
            close_move();
            EXPECT_EQ(codes[k + 2], '@');
            events.push_back("pen " + std::to_string(base95(k + 3)));
            mode = Idle;
            k += 6;
        } else if (c == '#') {
            close_move();
            mode = Moving;
            ++k;
        } else if (c == '"') {
            close_move();
            mode = Drawing;
            ++k;
        } else {
            close_move();
            EXPECT_EQ(codes.substr(k, 5), "!!*8*") << "at " << k;
            events.push_back("end_page");
            mode = Idle;
            x = y = 0;
            k += 5;
        }
    }
    close_move();
    return events;
}

}  // namespace tb::test
