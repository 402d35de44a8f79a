/*
 * Reads an HP-GL configuration in one pass over its words, each keyword taking its values from the
 * words after it. A setting the text does not give stays unset, and a repeated one keeps the last
 * value accepted. The first error ends the pass, and the result then holds the message alone. The
 * check that needs two settings together waits until the pass is over, so their order in the file
 * does not matter.
 */
#include "devices/hpgl/hpgl_config.hpp"

#include <cstdlib>

#include "devices/config_words.hpp"

namespace tb {

int16_t hpgl_page_mode_from_word(std::string_view word) {
    if (equal_over(word, "AUTOFEED", 8)) return kPageAutoFeed;
    if (equal_over(word, "NOTREADY", 8)) return kPageNotReady;
    if (equal_over(word, "PENDOWN", 8)) return kPagePenDown;
    if (equal_over(word, "STREAM", 8)) return kPageStream;
    // An unknown word means the prompt and is no error, unlike an unknown HANDSHAKE word.
    return kPagePrompt;
}

std::optional<Handshake> hpgl_handshake_from_word(std::string_view word) {
    if (equal_over(word, "XONXOFF", 8)) return Handshake::XonXoff;
    if (equal_over(word, "QUERY", 8)) return Handshake::Query;
    if (equal_over(word, "ENQACK", 8)) return Handshake::EnqAck;
    if (equal_over(word, "NONE", 8)) return Handshake::None;
    return std::nullopt;
}

HpglConfig parse_hpgl_config(std::string_view text) {
    HpglConfig cfg;
    const auto words = split_words(text);
    std::size_t i = 0;
    // The next word as an integer within LOW..HIGH; a word that is no
    // integer is left to be read as a keyword, one out of range is an error.
    auto next_integer = [&](std::optional<int64_t>& out, std::string_view keyword, int64_t low, int64_t high) {
        out.reset();
        if (i >= words.size()) return false;
        out = whole_integer<int64_t>(words[i]);
        // The index has not moved, so the main loop meets this word again as a possible keyword:
        // "PENS shade 20" leaves the pens unset and sets shade to 20.
        if (!out) return false;
        if (*out < low || *out > high) {
            if (cfg.error.empty())
                cfg.error = out_of_range(text, words[i], keyword, static_cast<double>(low), static_cast<double>(high));
            out.reset();
        }
        ++i;
        return out.has_value();
    };
    std::string_view p1p2_word;
    while (i < words.size() && cfg.error.empty()) {
        const std::string_view w = words[i++];
        std::optional<int64_t> v;
        if (is_keyword(w, "PENS")) {
            if (next_integer(v, "PENS", 1, kMostPens)) cfg.pens = static_cast<int16_t>(*v);
        } else if (is_keyword(w, "PAGE")) {
            cfg.page_mode = i < words.size() ? hpgl_page_mode_from_word(words[i++]) : int16_t{kPagePrompt};
        } else if (is_keyword(w, "P1-P2")) {
            std::array<int32_t, 4> p{};
            // The points are set only when all four numbers are there, but those read before a gap
            // stay consumed. In "P1-P2 0 0 1000 END" the points remain as they were and END ends
            // the file.
            bool all = true;
            for (auto& c : p) {
                if (!next_integer(v, "P1-P2", -kFarthestPoint, kFarthestPoint)) {
                    all = false;
                    break;
                }
                c = static_cast<int32_t>(*v);
            }
            if (all) {
                cfg.p1p2 = p;
                p1p2_word = w;
            }
        } else if (is_keyword(w, "shade")) {
            if (next_integer(v, "shade", 1, kWidestShade)) cfg.shade = static_cast<int32_t>(*v);
        } else if (is_keyword(w, "HANDSHAKE")) {
            if (i >= words.size()) break;
            const std::string_view mode = words[i++];
            if (auto h = hpgl_handshake_from_word(mode))
                cfg.handshake = *h;
            else
                cfg.error = "line " + std::to_string(line_of(text, mode)) + ": HANDSHAKE " + std::string(mode) +
                            " is none of XONXOFF, QUERY, ENQACK and NONE";
        } else if (is_keyword(w, "ANSWER-TIMEOUT")) {
            if (next_integer(v, "ANSWER-TIMEOUT", 1, kLongestAnswerTimeout))
                cfg.answer_timeout = static_cast<int32_t>(*v);
        } else if (is_keyword(w, "END")) {
            break;
        }
    }
    // A long-axis panel runs from P2x to P1x: too short a panel would cut
    // the plot into millions of panels.
    if (cfg.error.empty() && cfg.page_mode == kPageStream && cfg.p1p2) {
        // Only the x values of P1 and P2 count: 0 and 300 give a panel of 300, below the least of
        // 400, and are refused, while 0 and 400 pass.
        const int64_t panel = std::abs(int64_t{(*cfg.p1p2)[0]} - (*cfg.p1p2)[2]);
        // No panel at all is the long-axis set-up's own refusal.
        if (panel > 0 && panel < kShortestPanel)
            cfg.error = "line " + std::to_string(line_of(text, p1p2_word)) + ": P1-P2 gives a panel of " +
                        std::to_string(panel) + " plotter units; STREAM needs at least " +
                        std::to_string(kShortestPanel) + " (10 mm)";
    }
    if (!cfg.error.empty()) {
        // Starting from a fresh config drops the values read before the error, so the caller is
        // not handed half a file.
        HpglConfig refused;
        refused.error = cfg.error;
        cfg = refused;
    }
    return cfg;
}

}  // namespace tb
