/*
 * Turns the text of a raster printer configuration into a RasterConfig, or into one line saying
 * why it cannot be used. The text is split into words, and one pass over them lets each known
 * keyword take its values from the words that follow and check their ranges. The source lines of
 * some keywords are remembered on the way, because the checks that combine several values can only
 * run after the pass. The first failure ends the work, so a result holds either a configuration or
 * an error.
 */
#include "devices/raster/raster_config.hpp"

#include <algorithm>
#include <array>

#include "devices/config_words.hpp"

namespace tb {

namespace {

constexpr int32_t kMinNibs = 4;  // two dots at least after the two kept in hand
// The parser takes 2 off before it stores the count, so 32769 becomes 32767, the largest int16_t.
constexpr int32_t kMaxNibs = 32767 + 2;
constexpr double kLargestSizeMm = 100000;  // a 100 m roll

// A cursor over the words of the text. Reading a number uses up its word even when that word is no
// number, so last() then gives the word at fault. At the end of the text nothing is used up and
// last() stays on the final word.
class Words {
public:
    explicit Words(std::string_view text) : words_(split_words(text)) {}
    bool done() const { return i_ >= words_.size(); }
    std::string_view next() { return done() ? std::string_view() : words_[i_++]; }

    template <typename T>
    std::optional<T> integer() {
        return done() ? std::nullopt : whole_integer<T>(next());
    }
    std::optional<double> real() { return done() ? std::nullopt : whole_real(next()); }
    // The word read last ("" before the first).
    std::string_view last() const { return i_ > 0 ? words_[i_ - 1] : std::string_view(); }

private:
    std::vector<std::string_view> words_;
    std::size_t i_ = 0;
};

// Reads a count and then that many byte values. A count of 0 gives an empty sequence, which is
// valid and differs from the nullopt of a failure. With too few values the next keyword is taken
// for a byte: "START 3 27 64 STOP" fails at STOP.
std::optional<std::vector<uint8_t>> sequence(Words& w) {
    const auto n = w.integer<int32_t>();
    if (!n || *n < 0 || *n > static_cast<int32_t>(kMaxSequenceBytes)) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < *n; ++i) {
        const auto b = w.integer<uint8_t>();
        if (!b) return std::nullopt;
        bytes.push_back(*b);
    }
    return bytes;
}

std::string sequence_error(const char* keyword) {
    return std::string(keyword) + " needs a count up to 99 and that many byte values 0 to 255";
}

// The lines of the required keywords and of those whose values are checked
// together (0: not given).
struct KeywordLines {
    int size = 0, nibs = 0, strip = 0, bytes = 0, swap = 0;
};

std::string at_line(int line, const std::string& why) { return "line " + std::to_string(line) + ": " + why; }

// Checks that need all values: the required keys and the strip buffer. A
// clash names the line of the later of the two keywords.
std::string check_limits(const RasterConfig& c, const KeywordLines& l) {
    // The names here and the lines in the next array must stay in the same order, since one index
    // serves both.
    static constexpr std::array<const char*, 4> kRequired = {"SIZE", "NIBS", "STRIP", "BYTES"};
    const std::array<int, 4> required_lines = {l.size, l.nibs, l.strip, l.bytes};
    for (std::size_t i = 0; i < required_lines.size(); ++i)
        if (required_lines[i] == 0) return std::string("No ") + kRequired[i] + " given";
    // Computed in 64 bits because the two values are so far checked only one by one: 40001 * 65535
    // is above the int32_t range. STRIP 24 with BYTES 1600 just fits, as 25 * 1600 = 40000.
    const int64_t buffer = (static_cast<int64_t>(c.strip_lines) + 1) * c.line_bytes;
    if (buffer > static_cast<int64_t>(kStripBufferBytes))
        return at_line(std::max(l.strip, l.bytes), "STRIP " + std::to_string(c.strip_lines) + " with BYTES " +
                                                       std::to_string(c.line_bytes) +
                                                       " does not fit the strip buffer of 40000 bytes");
    // The driver prints a strip in whole groups of rows, so rows left over at its end would never
    // be sent. STRIP 20 with SWAP 6 leaves 2 and is refused, STRIP 24 passes. The group is at
    // least 1, so the remainder is always defined.
    if (c.strip_lines % c.group_lines() != 0)
        return at_line(std::max(l.strip, l.swap), "STRIP must be a multiple of " + std::to_string(c.group_lines()) +
                                                      " with SWAP " + std::to_string(c.swap));
    // The dots across, and the second dot of a double-width line, must lie
    // within the bytes of a raster line.
    const int32_t across = c.dots_y + 2;
    // With NIBS 960 across, 960 dots need BYTES 120 or more, as 8 * 120 = 960.
    if (across > 8 * static_cast<int32_t>(c.line_bytes))
        return at_line(std::max(l.nibs, l.bytes), "NIBS " + std::to_string(across) + " across needs more than BYTES " +
                                                      std::to_string(c.line_bytes));
    return {};
}

}  // namespace

// A keyword given twice keeps its last values and its last line. An empty text passes the loop
// untouched and ends in check_limits with "No SIZE given".
RasterConfigResult parse_raster_config(std::string_view text) {
    RasterConfig c;
    KeywordLines lines;
    Words w(text);
    // Each reason names the line of the word that made the file unusable.
    auto fail = [&](std::string why) {
        return RasterConfigResult{std::nullopt, at_line(line_of(text, w.last()), why)};
    };

    while (!w.done()) {
        const std::string_view word = w.next();
        if (is_keyword(word, "SIZE")) {
            // Both values are read before either is tested, so a bad first value is reported with
            // the line of the second.
            const auto x = w.real();
            const auto y = w.real();
            if (!x || !y || *x <= 0 || *y <= 0 || *x > kLargestSizeMm || *y > kLargestSizeMm)
                return fail("SIZE needs two sizes in mm above 0 and up to 100000");
            c.size_x = *x * 10;
            c.size_y = *y * 10;
            // Stored only after the values were accepted, so a line other than 0 also means that
            // the values are in range.
            lines.size = line_of(text, word);
        } else if (is_keyword(word, "NIBS")) {
            const auto x = w.integer<int32_t>();
            const auto y = w.integer<int32_t>();
            if (!x || !y || *x < kMinNibs || *x > kMaxNibs || *y < kMinNibs || *y > kMaxNibs)
                return fail("NIBS needs two dot counts from 4 to 32769");
            // The smallest count, 4, leaves 2 dots, so the driver's scale factor (dots_x - 1) /
            // size_x stays above zero.
            c.dots_x = static_cast<int16_t>(*x - 2);
            c.dots_y = static_cast<int16_t>(*y - 2);
            lines.nibs = line_of(text, word);
        } else if (is_keyword(word, "STRIP")) {
            const auto n = w.integer<int32_t>();
            if (!n || *n < 1 || *n > static_cast<int32_t>(kStripBufferBytes))
                return fail("STRIP needs a number of lines from 1 to 40000");
            c.strip_lines = *n;
            lines.strip = line_of(text, word);
        } else if (is_keyword(word, "BYTES")) {
            const auto n = w.integer<uint16_t>();
            if (!n || *n < 1) return fail("BYTES needs a number of bytes from 1 to 65535");
            c.line_bytes = *n;
            lines.bytes = line_of(text, word);
        } else if (is_keyword(word, "START")) {
            auto s = sequence(w);
            if (!s) return fail(sequence_error("START"));
            c.start = std::move(*s);
        } else if (is_keyword(word, "STOP")) {
            auto s = sequence(w);
            if (!s) return fail(sequence_error("STOP"));
            c.stop = std::move(*s);
        } else if (is_keyword(word, "POST")) {
            auto s = sequence(w);
            if (!s) return fail(sequence_error("POST"));
            c.post = std::move(*s);
        } else if (is_keyword(word, "PRINT")) {
            const auto p = w.integer<int16_t>();
            if (!p || *p < 1 || *p > 6) return fail("PRINT needs a port number from 1 to 6");
            // Ports are numbered from 1 in the file and from 0 in the program: PRINT 6 is stored
            // as 5. Without PRINT the field stays empty and the driver uses the port of its
            // settings.
            c.port = static_cast<int16_t>(*p - 1);
        } else if (is_keyword(word, "PRE")) {
            auto s = sequence(w);
            if (!s) return fail(sequence_error("PRE"));
            c.pre = std::move(*s);
        } else if (is_keyword(word, "SWAP")) {
            const auto k = w.integer<int16_t>();
            if (!k || *k < 0 || *k > 8) return fail("SWAP needs a value from 0 to 8");
            c.swap = *k;
            lines.swap = line_of(text, word);
        } else if (is_keyword(word, "ROLL")) {
            c.roll = true;
        } else if (is_keyword(word, "END")) {
            // Words after END are not looked at, but the checks below still run.
            break;
        }
    }
    std::string why = check_limits(c, lines);
    if (!why.empty()) return RasterConfigResult{std::nullopt, std::move(why)};
    return RasterConfigResult{std::move(c), {}};
}

}  // namespace tb
