// The raster printer's device configuration file (tb-prpl.cfg): blank-
// separated words, keywords matched without regard to case over the
// keyword's length, every other word skipped, up to "END" or the end of
// the file.
//
//   SIZE x y          mm covered by the dots along the paper feed and across
//   NIBS x y          dots along the feed and across (two kept in hand)
//   STRIP n           raster lines per strip
//   BYTES n           bytes per raster line
//   START n b1 .. bn  sent once per page before the first line
//   STOP n b1 .. bn   sent after the last line of a page
//   POST n b1 .. bn   sent after every output line
//   PRINT p           port 1..6 (lpt1..lpt3, com1, com2, file)
//   PRE n b1 .. bn    sent before every output line
//   SWAP k            0 lines as they are, 6 sixel, 1..8 columns of k lines
//   ROLL              roll paper
//   END
//
// SIZE, NIBS, STRIP and BYTES must be given. A value that is missing or
// not a number, or a set of values the strip buffer cannot hold, makes the
// file unusable: the parser says why.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

// The strip buffer: (strip_lines + 1) raster lines must fit in it.
inline constexpr std::size_t kStripBufferBytes = 40000;
inline constexpr std::size_t kMaxSequenceBytes = 99;
inline constexpr int16_t kSwapSixel = 6;

struct RasterConfig {
    int16_t dots_x = 0, dots_y = 0;  // the given values minus 2
    double size_x = 0, size_y = 0;   // plot units (mm x 10)
    int32_t strip_lines = 0;
    uint16_t line_bytes = 0;
    std::vector<uint8_t> start, stop, pre, post;
    int16_t swap = 0;
    std::optional<int16_t> port;  // 0..5 when PRINT was given
    bool roll = false;

    // Raster lines that make one output line: 6 for sixel, k for columns
    // of k lines, else 1.
    int group_lines() const { return swap > 0 ? swap : 1; }
    // Data bytes of one output line.
    std::size_t data_bytes() const { return swap > 0 ? std::size_t{8} * line_bytes : line_bytes; }
};

struct RasterConfigResult {
    std::optional<RasterConfig> config;
    std::string error;  // why the file is unusable, one line without "\n"
};

RasterConfigResult parse_raster_config(std::string_view text);

}  // namespace tb
