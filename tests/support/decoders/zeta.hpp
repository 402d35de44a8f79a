// Reads ZETA output (records of 64 characters) back into what the plotter
// does.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tb::test {

inline constexpr std::string_view kZetaDigits = "01234567ABCDEFGHIJKLMNOPQRSTUVWX";
inline constexpr std::string_view kZetaHeaders = "ABCDEFGHIJKLMNOPQRSTUVWX";

// A signed number in base-32 digits.
inline long decode_zeta_number(std::string_view digits) {
    long v = 0;
    for (char d : digits) v = v * 32 + static_cast<long>(kZetaDigits.find(d));
    // The top bit of the first digit is the sign.
    if (kZetaDigits.find(digits[0]) >= 16) v -= 1L << (5 * digits.size());
    return v;
}

// What the plotter does: "start", "pen C", "end", one "move_to" per run of
// pen-up vectors and one "draw_to" per pen-down vector, at positions summed
// from the start of the output.
inline std::vector<std::string> decode_zeta(const std::string& out) {
    EXPECT_EQ(out.size() % 66, 0u);
    std::vector<std::string> records;
    for (std::size_t i = 0; i + 66 <= out.size(); i += 66) {
        EXPECT_EQ(out.substr(i + 64, 2), "\r\n") << i;
        records.push_back(out.substr(i, 64));
    }
    std::vector<std::string> events;
    long x = 0, y = 0;
    bool down = false, moving = false;
    auto close_move = [&] {
        if (moving) events.push_back("move_to " + std::to_string(x) + " " + std::to_string(y));
        moving = false;
    };
    std::string stream;
    for (const auto& r : records) stream += r;
    for (std::size_t k = 0; k < stream.size();) {
        const char c = stream[k];
        if (stream.compare(k, 10, "ZZZZZZZZZZ") == 0) {
            close_move();
            events.push_back("start");
            k += 10;
        } else if (c == '1' || c == '2') {
            close_move();
            down = c == '2';
            ++k;
        } else if (c == '6') {
            close_move();
            events.push_back(std::string("pen ") + stream[k + 1]);
            down = false;
            k += 2;
        } else if (stream.compare(k, 2, "70") == 0) {
            close_move();
            events.push_back("end");
            // The rest of the record is "0" and a final "Z".
            const std::size_t next = (k + 2 + 63) / 64 * 64;
            const std::size_t last = (k + 2 == next) ? next + 63 : next - 1;
            for (std::size_t f = k + 2; f < last; ++f) EXPECT_EQ(stream[f], '0') << f;
            EXPECT_EQ(stream[last], 'Z');
            k = last + 1;
        } else {
            const std::size_t h = kZetaHeaders.find(c);
            EXPECT_NE(h, std::string_view::npos) << "at " << k;
            if (h == std::string_view::npos) return events;
            const std::size_t n1 = (h + 1) / 5, n2 = (h + 1) % 5;
            if (n1) x += decode_zeta_number(std::string_view(stream).substr(k + 1, n1));
            if (n2) y += decode_zeta_number(std::string_view(stream).substr(k + 1 + n1, n2));
            k += 1 + n1 + n2;
            if (down) {
                events.push_back("draw_to " + std::to_string(x) + " " + std::to_string(y));
            } else {
                moving = true;
            }
        }
    }
    close_move();
    return events;
}

}  // namespace tb::test
