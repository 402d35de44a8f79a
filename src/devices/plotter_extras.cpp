/*
 * Reads the optional pen plotter words out of a configuration text in a single pass from left to
 * right. One index, shared by the main loop and the number helpers, moves over the words; a helper
 * steps past a word only if it is a number. Unknown words are skipped, a repeated keyword
 * overrides the earlier value, and the first error ends the pass.
 */
#include "devices/plotter_extras.hpp"

#include <strings.h>

#include "devices/config_words.hpp"

namespace tb {

namespace {

bool is_word(std::string_view word, std::string_view keyword) {
    // The sizes are compared first because a string_view need not end in a null, and so that PEN
    // does not match PEN-CHANGE.
    return word.size() == keyword.size() && ::strncasecmp(word.data(), keyword.data(), word.size()) == 0;
}

}  // namespace

PlotterExtras parse_plotter_extras(std::string_view text, bool per_pen) {
    PlotterExtras x;
    const auto words = split_words(text);
    std::size_t i = 0;
    // The next word as a number within LOW..HIGH (read by PARSE): false when
    // it is none (it is then read as a keyword) or out of range (an error).
    auto next_value = [&](auto& out, std::string_view keyword, auto low, auto high, auto parse) {
        if (i >= words.size()) return false;
        const auto v = parse(words[i]);
        if (!v) return false;
        // The number is used up even when out of range, so words[i - 1] is the word the error
        // shows.
        ++i;
        if (*v < low || *v > high) {
            if (x.error.empty()) x.error = out_of_range(text, words[i - 1], keyword, low, high);
            return false;
        }
        out = *v;
        return true;
    };
    auto next_real = [&](std::optional<double>& out, std::string_view keyword, double low, double high) {
        return next_value(out, keyword, low, high, whole_real);
    };
    auto next_integer = [&](std::optional<int>& out, std::string_view keyword, int low, int high) {
        return next_value(out, keyword, low, high, whole_integer<int>);
    };
    while (i < words.size() && x.error.empty()) {
        const std::string_view w = words[i++];
        if (is_keyword(w, "END")) break;
        if (is_word(w, "OPTIMIZE")) {
            if (i < words.size() && is_word(words[i], "ON")) {
                x.optimize = true;
                ++i;
            } else if (i < words.size() && is_word(words[i], "OFF")) {
                x.optimize = false;
                ++i;
            } else {
                x.error = "line " + std::to_string(line_of(text, w)) + ": OPTIMIZE takes ON or OFF";
            }
        } else if (is_word(w, "SPEED")) {
            next_real(x.speed, "SPEED", kSlowestSpeed, kFastestSpeed);
        } else if (is_word(w, "ACCELERATION")) {
            next_real(x.acceleration, "ACCELERATION", kGentlestAcceleration, kHardestAcceleration);
        } else if (is_word(w, "PEN-CHANGE")) {
            next_real(x.pen_change, "PEN-CHANGE", 0, kLongestPenChange);
        } else if (per_pen && is_word(w, "PEN")) {
            std::optional<int> pen;
            // Without a number after PEN the word there is read next as a keyword; after a range
            // error the loop ends.
            if (!next_integer(pen, "PEN", 1, kCarouselPens)) continue;
            PenMotion& m = x.pens[static_cast<std::size_t>(*pen)];
            // A pen's SPEED and FORCE follow it on its line: a SPEED on the
            // next line is the plotter's own.
            const int pen_line = line_of(text, w);
            // PEN 3 SPEED 20 FORCE 50 with SPEED 40 on the line below sets pens[3] to 20 and 50,
            // and the plotter's own speed to 40.
            const auto on_pen_line = [&] { return i < words.size() && line_of(text, words[i]) == pen_line; };
            for (;;) {
                if (on_pen_line() && is_word(words[i], "SPEED")) {
                    ++i;
                    if (!next_real(m.speed, "PEN SPEED", kSlowestSpeed, kFastestSpeed)) break;
                } else if (on_pen_line() && is_word(words[i], "FORCE")) {
                    ++i;
                    if (!next_integer(m.force, "PEN FORCE", kLightestForce, kHeaviestForce)) break;
                } else {
                    break;
                }
            }
        }
    }
    if (!x.error.empty()) {
        // Values read before the error are left behind, so a caller cannot use half a file.
        PlotterExtras failed;
        failed.error = x.error;
        return failed;
    }
    return x;
}

}  // namespace tb
