// The HP-GL device configuration file: blank-separated words, keywords
// matched without regard to case over the keyword's length (so "PENS4" and
// "pensize" both count as PENS), every other word skipped, up to "END" or
// the end of the file.
//
//   PENS n              pens in the carousel (6 selects the 6-pen table)
//   PAGE mode           AUTOFEED, NOTREADY, PENDOWN or STREAM; other words: prompt
//   P1-P2 x1 y1 x2 y2   the scaling points in plotter units
//   shade n             spacing of solid fill lines in plotter units
//   HANDSHAKE mode      XONXOFF (default), QUERY, ENQACK or NONE: how the
//                       plotter paces the host (see paced_sink.hpp)
//   ANSWER-TIMEOUT s    how long a handshake answer is waited for (default 30)
//   END
//
// A value is a word that is a whole integer. Where one is missing, the
// keyword is ignored and the word in its place is read as the next word. A
// value out of its range (PENS 1..8, P1-P2 within 100 m, shade 1..4000, a
// STREAM panel of 10 mm at least, ANSWER-TIMEOUT 1..3600) or a HANDSHAKE
// word not among its modes makes the file unusable: error says why.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devices/destinations/paced_sink.hpp"

namespace tb {

enum HpglPageMode : int16_t {
    kPagePrompt = 0,
    kPagePenDown = 1,
    kPageNotReady = 2,
    kPageAutoFeed = 3,
    kPageFilePerPage = 4,
    kPageStream = 5,
};

inline constexpr int64_t kMostPens = 8;
inline constexpr int64_t kFarthestPoint = 4000000;  // plotter units, 100 m
inline constexpr int64_t kWidestShade = 4000;       // plotter units, 10 cm
inline constexpr int64_t kShortestPanel = 400;      // plotter units, 10 mm
inline constexpr int64_t kLongestAnswerTimeout = 3600;  // seconds
inline constexpr int32_t kDefaultAnswerTimeout = 30;    // seconds

struct HpglConfig {
    std::optional<int16_t> pens;
    std::optional<int16_t> page_mode;
    std::optional<std::array<int32_t, 4>> p1p2;  // P1x P1y P2x P2y
    std::optional<int32_t> shade;
    std::optional<Handshake> handshake;
    std::optional<int32_t> answer_timeout;  // seconds
    // Not empty: the file is unusable ("line N: ..."), the values unset.
    std::string error;
};

HpglConfig parse_hpgl_config(std::string_view text);

// The page mode a PAGE word names (compared without regard to case over
// eight characters, the end of the word included).
int16_t hpgl_page_mode_from_word(std::string_view word);

// The handshake a HANDSHAKE word names (without regard to case), or nullopt.
std::optional<Handshake> hpgl_handshake_from_word(std::string_view word);

}  // namespace tb
