// tb-plot with a ZETA plotter on port "file": zetagml.out is made of whole
// records and, decoded, says what the driver was told.
#include <gtest/gtest.h>

#include "calcomp/plot_job.hpp"

namespace tb {
namespace {

using test::read_file;
using test::ScratchDir;

constexpr std::string_view kDigits = "01234567ABCDEFGHIJKLMNOPQRSTUVWX";
constexpr std::string_view kHeaders = "ABCDEFGHIJKLMNOPQRSTUVWX";

long decode_number(std::string_view digits) {
    long v = 0;
    for (char d : digits) v = v * 32 + static_cast<long>(kDigits.find(d));
    // The top bit of the first digit is the sign.
    if (kDigits.find(digits[0]) >= 16) v -= 1L << (5 * digits.size());
    return v;
}

// What the plotter does: "start", "pen C", "end", one "move_to" per run of
// pen-up vectors and one "draw_to" per pen-down vector, at positions summed
// from the start of the output.
std::vector<std::string> decode_zeta(const std::string& out) {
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
            const std::size_t h = kHeaders.find(c);
            EXPECT_NE(h, std::string_view::npos) << "at " << k;
            if (h == std::string_view::npos) return events;
            const std::size_t n1 = (h + 1) / 5, n2 = (h + 1) % 5;
            if (n1) x += decode_number(std::string_view(stream).substr(k + 1, n1));
            if (n2) y += decode_number(std::string_view(stream).substr(k + 1 + n1, n2));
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

// The same from the trace. Sheets go home and end the plot at every page
// end; a roll advances by the page's ADVANCES and starts the next page from
// there, so its positions go on from the advance.
std::vector<std::string> expected_zeta(const std::vector<test::TraceCall>& calls, bool roll,
                                       const std::vector<long>& advances) {
    std::vector<std::string> events = {"start"};
    long x = 0, y = 0, origin = 0;
    char pen = '1';
    bool moving = false;
    auto close_move = [&] {
        if (moving) events.push_back("move_to " + std::to_string(origin + x) + " " + std::to_string(y));
        moving = false;
    };
    const std::string pens = "A1234567A1234567";
    std::size_t page = 0;
    for (const auto& c : calls) {
        if (c.name == "move_to" || c.name == "draw_to") {
            if (c.args[0] == x && c.args[1] == y) continue;
            if (c.name == "draw_to") close_move();
            x = c.args[0];
            y = c.args[1];
            if (c.name == "move_to")
                moving = true;
            else
                events.push_back("draw_to " + std::to_string(origin + x) + " " + std::to_string(y));
        } else if (c.name == "select_pen") {
            const char p = pens[static_cast<std::size_t>(c.args[0] & 15)];
            if (p == pen) continue;
            close_move();
            pen = p;
            events.push_back(std::string("pen ") + p);
        } else if (c.name == "end_page") {
            const bool last = c.args[0] == 4;
            if (roll) {
                const long to = advances.at(page);
                if (x != to || y != 0) {
                    x = to;
                    y = 0;
                    moving = true;
                }
                close_move();
                origin += to;
                if (last) events.push_back("end");
            } else {
                if (x != 0 || y != 0) moving = true;
                x = y = 0;
                close_move();
                events.push_back("end");
                pen = '1';
                if (!last) events.push_back("start");
            }
            x = y = 0;
            ++page;
        }
    }
    return events;
}

TEST(ZetaPlot, SheetAndRollPlotsThroughTbPlot) {
    struct Case {
        const char* name;
        const char* plotter;
        int rotation;
        bool roll;
        std::vector<long> advances;
    };
    const Case cases[] = {
        // A3 sheet, upright.
        {"sheet", "4 5 2", 0, false, {}},
        // A4 roll, turned: the pages lie along the roll, 100 and 50 mm
        // long, each followed by 100 mm (2000 steps) of paper.
        {"roll", "4 5 101", 1, true, {4000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ASSERT_EQ(test::run_plot(c.plotter, c.rotation), 0) << read_file("out.txt");
        const auto calls = test::read_trace("trace.txt");
        ASSERT_FALSE(calls.empty());
        const std::string out = read_file("zetagml.out");
        const auto events = decode_zeta(out);
        EXPECT_EQ(events, expected_zeta(calls, c.roll, c.advances));
        EXPECT_EQ(std::count(events.begin(), events.end(), "end"), c.roll ? 1 : 2);
        EXPECT_EQ(std::count(events.begin(), events.end(), "pen A"), 0);  // pens 2 and 9 only
    }
}

}  // namespace
}  // namespace tb
