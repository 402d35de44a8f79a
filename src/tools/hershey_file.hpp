// Reading the Hershey stroke font files (.jhf) for the font builder.
//
// A file holds one glyph per record, in character order from the space
// (32). A record is a 5-column number, a 3-column count of coordinate
// pairs, then the pairs as letters: each value is its letter minus 'R'.
// The first pair is the glyph's left and right side; " R" lifts the pen.
// A record longer than a line goes on in the next lines. Hershey y grows
// down; capitals stand from -12 to the baseline at 9.
#pragma once
#include <fstream>
#include <string>
#include <vector>

#include "tools/build_error.hpp"

namespace tb::fontbuild {

struct HPoint {
    int x = 0;
    int y = 0;
};

struct HersheyGlyph {
    int left = 0;
    int right = 0;
    std::vector<std::vector<HPoint>> strokes;  // each with at least one point
};

// Glyph i of the file is character 32 + i.
using HersheyFile = std::vector<HersheyGlyph>;

inline HersheyGlyph parse_hershey_record(const std::string& body, const std::string& where) {
    auto value = [&](char c) {
        if (c < ' ' || c > '~') throw BuildError{where + ": bad coordinate letter"};
        return c - 'R';
    };
    HersheyGlyph g;
    g.left = value(body[0]);
    g.right = value(body[1]);
    g.strokes.emplace_back();
    for (size_t i = 2; i + 1 < body.size(); i += 2) {
        if (body[i] == ' ' && body[i + 1] == 'R') {
            if (!g.strokes.back().empty()) g.strokes.emplace_back();
            continue;
        }
        g.strokes.back().push_back({value(body[i]), value(body[i + 1])});
    }
    if (g.strokes.back().empty()) g.strokes.pop_back();
    return g;
}

inline HersheyFile read_hershey(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw BuildError{path +
                         ": cannot open; the Hershey font files come with the package hershey-fonts-data "
                         "(scripts/install-deps.sh installs it)"};
    HersheyFile file;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        std::string where = path + ":" + std::to_string(number);
        int pairs = 0;
        try {
            if (line.size() < 10) throw 0;
            pairs = std::stoi(line.substr(5, 3));
        } catch (...) {
            throw BuildError{where + ": not a glyph record"};
        }
        if (pairs < 1) throw BuildError{where + ": a glyph needs its two sides"};
        std::string body = line.substr(8);
        while (body.size() < 2 * static_cast<size_t>(pairs) && std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            body += line;
        }
        if (body.size() < 2 * static_cast<size_t>(pairs)) throw BuildError{where + ": glyph record cut short"};
        body.resize(2 * static_cast<size_t>(pairs));
        file.push_back(parse_hershey_record(body, where));
    }
    if (file.empty()) throw BuildError{path + ": no glyphs"};
    return file;
}

}  // namespace tb::fontbuild
