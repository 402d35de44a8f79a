// Reads HP-GL output back into the lines drawn on each page and frame.
#pragma once
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tb::test {

// Page and frame count from 0, and the frame starts again at 0 on each new page.
struct DrawnLine {
    int page, frame;
    char pen;  // carousel digit
    int32_t x1, y1, x2, y2;
};

struct HpglReading {
    std::vector<DrawnLine> lines;
    int frames = 0;  // FR instructions
    int pages = 0;   // page ends: AF or NR instructions
    std::vector<std::string> motions;  // VS and FS instructions, as sent
    // Empty while reading succeeds. The first error ends the reading, and the lines found before
    // it stay in the result.
    std::string error;
};

// Reads the instructions the driver writes (device-control sequences, IN,
// DF, PA, PU, PD, SP, FR, AF, NR); anything else is an error.
inline HpglReading read_hpgl(std::string_view s) {
    HpglReading r;
    std::size_t i = 0;
    // Pen and position carry over from one instruction to the next, also across frames and pages.
    int page = 0, frame = 0;
    char pen = '0';
    int32_t x = 0, y = 0;
    // Reads the number list at i and moves i past it and past a closing semicolon if there is one:
    // "10,-20;" gives {10, -20}. Without a number the list is empty.
    auto numbers = [&] {
        std::vector<int32_t> v;
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-')) {
            std::size_t end = i + 1;
            while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
            v.push_back(static_cast<int32_t>(std::stol(std::string(s.substr(i, end - i)))));
            i = end;
            if (i < s.size() && s[i] == ',') ++i;
        }
        if (i < s.size() && s[i] == ';') ++i;
        return v;
    };
    while (i < s.size() && r.error.empty()) {
        if (s[i] == '\x03') {
            ++i;
        } else if (s[i] == '\x1b') {
            const std::size_t colon = s.find_first_of(":", i);
            const char kind = i + 2 < s.size() ? s[i + 2] : '\0';
            if (kind != 'Y' && kind != 'Z' && colon == std::string_view::npos)
                r.error = "unterminated device-control sequence at byte " + std::to_string(i);
            // Y and Z sequences are three bytes long; the others run through their colon. With no
            // colon the sum wraps to 0, but the error already set ends the loop.
            i = kind == 'Y' || kind == 'Z' ? i + 3 : colon + 1;
        } else {
            const std::string m(s.substr(i, 2));
            i += 2;
            // Taken before numbers() runs, because the parameters are kept as text, without the
            // semicolon.
            if (m == "VS" || m == "FS") {
                const std::size_t semi = s.find(';', i);
                if (semi == std::string_view::npos) {
                    r.error = "unterminated " + m + " at byte " + std::to_string(i - 2);
                    break;
                }
                r.motions.push_back(m + std::string(s.substr(i, semi - i)));
                i = semi + 1;
                continue;
            }
            const std::vector<int32_t> v = numbers();
            if (m == "PU") {
                // Pen-up moves leave no line, so only the last pair counts.
                if (v.size() >= 2) x = v[v.size() - 2], y = v.back();
            } else if (m == "PD") {
                // Each pair draws from where the last one ended: from 0,0, "PD10,0,10,5;" gives
                // 0,0 to 10,0 and 10,0 to 10,5. A bare PD adds no line.
                for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
                    r.lines.push_back({page, frame, pen, x, y, v[k], v[k + 1]});
                    x = v[k];
                    y = v[k + 1];
                }
            } else if (m == "SP") {
                pen = v.empty() ? '0' : static_cast<char>('0' + v[0]);
            } else if (m == "FR") {
                ++frame;
                ++r.frames;
            } else if (m == "AF" || m == "NR") {
                ++page;
                frame = 0;
                ++r.pages;
            } else if (m != "IN" && m != "DF" && m != "PA") {
                r.error = "unknown instruction " + m + " at byte " + std::to_string(i - 2);
            }
        }
    }
    return r;
}

}  // namespace tb::test
