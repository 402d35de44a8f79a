// Reads raster printer output back into pages of dots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tb::test {

// A page of dots: rows along the paper feed, columns across it.
using Dots = std::vector<std::vector<bool>>;

// The raster rows of one output line's data (swap 0: one row of 8 dots a
// byte; sixel: six rows, a byte per column, 63 + bits; k: k rows, a byte
// per column, first row in the top bit).
inline Dots decode_line(const std::string& data, int swap) {
    if (swap == 0) {
        std::vector<bool> row;
        for (unsigned char b : data)
            for (int i = 0; i < 8; ++i) row.push_back((b & (0x80 >> i)) != 0);
        return {row};
    }
    Dots rows(static_cast<std::size_t>(swap), std::vector<bool>(data.size()));
    for (std::size_t i = 0; i < data.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        for (int j = 0; j < swap; ++j)
            rows[static_cast<std::size_t>(j)][i] = swap == 6 ? ((b - 63) >> j & 1) != 0 : (b & (0x80 >> j)) != 0;
    }
    return rows;
}

// Splits printer output into pages: START, lines of PRE + DATA bytes +
// POST, STOP (not empty). Fails the test where the framing is wrong.
inline std::vector<Dots> decode_pages(const std::string& out, const std::string& start, const std::string& stop,
                                      const std::string& pre, const std::string& post, std::size_t data, int swap) {
    std::vector<Dots> pages;
    if (stop.empty()) ADD_FAILURE() << "pages need a stop sequence to be told apart";
    std::size_t i = 0;
    while (i < out.size()) {
        if (out.compare(i, start.size(), start) != 0) {
            ADD_FAILURE() << "no page start at byte " << i;
            return pages;
        }
        i += start.size();
        Dots page;
        while (out.compare(i, stop.size(), stop) != 0) {
            if (i + pre.size() + data + post.size() > out.size() || out.compare(i, pre.size(), pre) != 0 ||
                out.compare(i + pre.size() + data, post.size(), post) != 0) {
                ADD_FAILURE() << "bad output line at byte " << i;
                return pages;
            }
            for (auto& row : decode_line(out.substr(i + pre.size(), data), swap)) page.push_back(row);
            i += pre.size() + data + post.size();
        }
        i += stop.size();
        pages.push_back(page);
    }
    return pages;
}

}  // namespace tb::test
