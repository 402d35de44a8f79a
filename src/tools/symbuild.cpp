// symbuild: assembles the symbol file (circle table and symbols) from its
// text source; the form is described at the head of data/symbols/symbols.txt.
//   symbuild SOURCE.txt OUT.dat
// Exit status 0 on success, 2 on bad input or usage.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/symbol_file.hpp"

namespace {

using tb::render::SymbolFile;

// number() lets through values up to 30 either way, so the largest symbol word is 30 * 1000 =
// 30000, which fits an int16. Raising this factor or that limit needs the other checked again.
constexpr double kGrid = 1000;  // symbol units per grid unit

struct BuildError {
    std::string message;
};

// Every complaint about the source goes out as a BuildError, which main turns into one message and
// exit status 2.
[[noreturn]] void error(const std::string& where, const std::string& what) { throw BuildError{where + ": " + what}; }

// The whole token must be a number: stod stops at the first character it cannot use, so "1.5x"
// leaves used at 3 of 4 and is refused. What stod throws for no number or one out of range ends in
// the same error.
double number(const std::string& t, const std::string& where) {
    try {
        size_t used = 0;
        double v = std::stod(t, &used);
        if (used == t.size() && std::isfinite(v) && std::fabs(v) <= 30) return v;
    } catch (const std::exception&) {
    }
    error(where, "bad number '" + t + "'");
}

// Rounds to the nearest unit rather than cutting off, so 2.5 gives 2500 even if the product falls
// just short of it. The cast relies on the range kept by number().
int16_t unit(double v) { return static_cast<int16_t>(std::lround(v * kGrid)); }

// Grid x, y (y up) into two symbol words (y down the page).
void point(const std::string& t, const std::string& where, std::vector<int16_t>& out) {
    // "1.5,-2" gives the words 1500 and 2000. The split is at the first comma, so in "1,2,3" the
    // rest "2,3" is refused as a bad number.
    size_t comma = t.find(',');
    if (comma == std::string::npos) error(where, "expected x,y but found '" + t + "'");
    out.push_back(unit(number(t.substr(0, comma), where)));
    out.push_back(unit(-number(t.substr(comma + 1), where)));
}

// A closed circle of radius 10000, counter-clockwise on the paper (y down):
// angle a at (cos a, -sin a).
std::vector<int32_t> circle_table(int segments) {
    std::vector<int32_t> t;
    // One point more than there are segments: the modulo brings the last angle back to exactly 0,
    // so the closing point equals the first. Four segments give (10000,0), (0,-10000), (-10000,0),
    // (0,10000), (10000,0), ten values in all.
    for (int i = 0; i <= segments; ++i) {
        double a = 2 * M_PI * (i % segments) / segments;
        t.push_back(static_cast<int32_t>(std::lround(10000 * std::cos(a))));
        t.push_back(static_cast<int32_t>(std::lround(-10000 * std::sin(a))));
    }
    return t;
}

// Reads the source line by line and appends each command's words to one array, which begins with a
// table of where each symbol starts. The first error ends the whole build; no partial result is
// returned.
SymbolFile build(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw BuildError{path + ": cannot open"};
    SymbolFile file;
    std::vector<int16_t>& w = file.words;
    // Entry k - 1 holds the index of symbol k's first word, 0 meaning not defined. Commands are
    // appended behind the table, so no defined symbol can have index 0.
    w.assign(tb::render::kMaxSymbols, 0);
    bool in_symbol = false;
    auto end_symbol = [&] {
        if (in_symbol) w.push_back(tb::render::kSymEnd);
        in_symbol = false;
    };
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::string where = path + ":" + std::to_string(n);
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> t;
        for (std::string s; words >> s;) t.push_back(s);
        if (t.empty()) continue;
        const std::string& c = t[0];
        if (c == "circle-table") {
            if (t.size() != 2) error(where, "expected: circle-table SEGMENTS");
            // atoi gives 0 for a word that is no number, which the range check then refuses. At
            // the upper limit the table has 2 * 16001 = 32002 values, still within an int16.
            int segments = std::atoi(t[1].c_str());
            // The table's K (two words a point, one point repeated) is an int16.
            if (segments < 4 || segments > 16000) error(where, "segments out of range");
            file.circle = circle_table(segments);
        } else if (c == "symbol") {
            // The previous symbol's end word must be in place before w.size() is taken as the new
            // symbol's start, or the new symbol would begin with that end word.
            end_symbol();
            if (t.size() < 4) error(where, "expected: symbol N NAME DESCRIPTION");
            int k = std::atoi(t[1].c_str());
            if (k < 1 || k > tb::render::kMaxSymbols) error(where, "symbol number out of range");
            if (w[static_cast<size_t>(k - 1)] != 0) error(where, "symbol defined twice");
            w[static_cast<size_t>(k - 1)] = static_cast<int16_t>(w.size());
            in_symbol = true;
        } else if (!in_symbol) {
            error(where, "command outside a symbol");
        } else if (c == "line") {
            if (t.size() < 3) error(where, "a line needs at least two points");
            w.push_back(tb::render::kSymPolyline);
            // The count is of coordinate words, not points: a line through three points stores 6.
            // A count too big for the cast means more words than the limit below allows, so the
            // file is refused anyway.
            w.push_back(static_cast<int16_t>(2 * (t.size() - 1)));
            for (size_t i = 1; i < t.size(); ++i) point(t[i], where, w);
        } else if (c == "circle") {
            if (t.size() != 3) error(where, "expected: circle x,y R");
            w.push_back(tb::render::kSymCircle);
            // The radius goes before the centre, the reverse of the source: "circle 1,2 0.5"
            // stores 500, 1000, -2000 after the code.
            w.push_back(unit(number(t[2], where)));
            point(t[1], where, w);
        } else if (c == "area-begin" || c == "area-end") {
            w.push_back(tb::render::kSymArea);
            w.push_back(c == "area-begin" ? 1 : 0);
        } else if (c == "origin" || c == "move") {
            if (t.size() != 2) error(where, "expected: " + c + " x,y");
            w.push_back(c == "origin" ? tb::render::kSymOrigin : tb::render::kSymMove);
            w.push_back(0);
            point(t[1], where, w);
        } else {
            error(where, "unknown command '" + c + "'");
        }
        // Checked after every line, so that the start indexes put in the table fit an int16.
        if (w.size() > 32767) error(where, "more than 32767 symbol words");
    }
    // The last symbol has no following symbol line to close it.
    end_symbol();
    if (file.circle.empty()) throw BuildError{path + ": no circle-table"};
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: symbuild SOURCE.txt OUT.dat\n", stderr);
        return 2;
    }
    try {
        // The source is built and encoded in full before OUT is opened, so a bad source leaves an
        // existing OUT untouched.
        std::string bytes = tb::render::encode_symbols(build(argv[1]));
        std::FILE* out = std::fopen(argv[2], "wb");
        if (!out) throw BuildError{std::string(argv[2]) + ": cannot create"};
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // The file is closed even after a failed write, hence fclose stands first in the
        // condition. Its result counts too, as buffered bytes may reach the disk only then.
        ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            std::remove(argv[2]);
            throw BuildError{std::string(argv[2]) + ": cannot write"};
        }
    } catch (const BuildError& e) {
        std::fprintf(stderr, "symbuild: %s\n", e.message.c_str());
        return 2;
    }
    return 0;
}
