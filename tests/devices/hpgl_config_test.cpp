#include "devices/hpgl/hpgl_config.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tb {
namespace {

using P = std::array<int32_t, 4>;

struct ConfigCase {
    const char* text;
    std::optional<int16_t> pens;
    std::optional<int16_t> page_mode;
    std::optional<P> p1p2;
    std::optional<int32_t> shade;
};

TEST(HpglConfig, Grammar) {
    const ConfigCase cases[] = {
        // Keywords match without regard to case over their own length.
        {"PENS 6\nPAGE AUTOFEED\nP1-P2 80 320 10080 7520\nshade 12\nEND\n", 6, kPageAutoFeed,
         P{80, 320, 10080, 7520}, 12},
        {"pens 8 page notready p1-p2 -1 +2 3 4 SHADE 5 end", 8, kPageNotReady, P{-1, 2, 3, 4}, 5},
        {"PENSIZE 4 PAGES PenDown P1-P2S 1 2 3 4 SHADED 9", 4, kPagePenDown, P{1, 2, 3, 4}, 9},
        // Values may sit on the following lines.
        {"P1-P2\r\n 1\t2\r\n3\n4\n", std::nullopt, std::nullopt, P{1, 2, 3, 4}, std::nullopt},
        // Other words are skipped: comments are lines free of keyword prefixes.
        {"# a plotter with 6 pens\nPENS 6 # carousel\n", 6, std::nullopt, std::nullopt, std::nullopt},
        // Reading stops at END (and at any word beginning with it).
        {"PENS 6 END PENS 8", 6, std::nullopt, std::nullopt, std::nullopt},
        {"PENS 6 ENDING PENS 8", 6, std::nullopt, std::nullopt, std::nullopt},
        // The last setting wins.
        {"PENS 6 PENS 8 PAGE AUTOFEED PAGE NOTREADY", 8, kPageNotReady, std::nullopt, std::nullopt},
        // A keyword without its value is ignored; the word is read as the next one.
        {"PENS PAGE STREAM", std::nullopt, kPageStream, std::nullopt, std::nullopt},
        {"P1-P2 1 2 3 PENS 6", 6, std::nullopt, std::nullopt, std::nullopt},
        {"shade 1.5 PENS 6", 6, std::nullopt, std::nullopt, std::nullopt},
        // PAGE takes any word; unknown modes give the operator prompt.
        {"PAGE roll", std::nullopt, kPagePrompt, std::nullopt, std::nullopt},
        {"PAGE", std::nullopt, kPagePrompt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.text);
        const HpglConfig cfg = parse_hpgl_config(c.text);
        EXPECT_EQ(cfg.pens, c.pens);
        EXPECT_EQ(cfg.page_mode, c.page_mode);
        EXPECT_EQ(cfg.p1p2, c.p1p2);
        EXPECT_EQ(cfg.shade, c.shade);
    }
}

// A value out of its range makes the whole file unusable: nothing of it is
// used, and the error names the line and the range.
TEST(HpglConfig, ValuesOutOfRangeAreRefusedWithTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"PENS 0", "line 1: PENS 0 is outside 1 to 8"},
        {"PAGE AUTOFEED\nPENS 9", "line 2: PENS 9 is outside 1 to 8"},
        {"PENS 99999", "line 1: PENS 99999 is outside 1 to 8"},
        {"P1-P2 1 2 3\n\n99999999999", "line 3: P1-P2 99999999999 is outside -4000000 to 4000000"},
        {"P1-P2 -4000001 0 0 0", "line 1: P1-P2 -4000001 is outside -4000000 to 4000000"},
        {"shade 0", "line 1: shade 0 is outside 1 to 4000"},
        {"shade 4001", "line 1: shade 4001 is outside 1 to 4000"},
        // A STREAM panel (P1x - P2x) shorter than 10 mm, in either order.
        {"PAGE STREAM\nP1-P2 399 0 0 4000", "line 2: P1-P2 gives a panel of 399 plotter units; "
                                             "STREAM needs at least 400 (10 mm)"},
        {"P1-P2 0 0 1 4000 PAGE STREAM", "line 1: P1-P2 gives a panel of 1 plotter units; "
                                          "STREAM needs at least 400 (10 mm)"},
    };
    for (const auto& [text, error] : cases) {
        const HpglConfig cfg = parse_hpgl_config(text);
        EXPECT_EQ(cfg.error, error) << text;
        EXPECT_FALSE(cfg.pens || cfg.page_mode || cfg.p1p2 || cfg.shade) << text;
    }
    // The ends of the ranges are taken; short panels outside STREAM are not checked.
    const HpglConfig ends = parse_hpgl_config("PENS 8 P1-P2 -4000000 0 4000000 1 shade 4000 PENS 1 shade 1");
    EXPECT_EQ(ends.error, "");
    EXPECT_EQ(ends.pens, 1);
    EXPECT_EQ(ends.shade, 1);
    EXPECT_EQ(ends.p1p2, (P{-4000000, 0, 4000000, 1}));
    EXPECT_EQ(parse_hpgl_config("PAGE STREAM P1-P2 400 0 0 4000").error, "");
}

TEST(HpglConfig, HandshakeAndAnswerTimeout) {
    struct Case {
        const char* text;
        std::optional<Handshake> handshake;
        std::optional<int32_t> timeout;
        const char* error;
    };
    const Case cases[] = {
        {"PENS 6", std::nullopt, std::nullopt, ""},
        {"HANDSHAKE query ANSWER-TIMEOUT 5", Handshake::Query, 5, ""},
        {"handshake ENQACK", Handshake::EnqAck, std::nullopt, ""},
        {"HANDSHAKE XonXoff answer-timeout 3600", Handshake::XonXoff, 3600, ""},
        {"HANDSHAKE NONE ANSWER-TIMEOUT 1", Handshake::None, 1, ""},
        {"PENS 6\nHANDSHAKE ENQ", std::nullopt, std::nullopt,
         "line 2: HANDSHAKE ENQ is none of XONXOFF, QUERY, ENQACK and NONE"},
        {"ANSWER-TIMEOUT 0", std::nullopt, std::nullopt, "line 1: ANSWER-TIMEOUT 0 is outside 1 to 3600"},
        {"HANDSHAKE QUERY\nANSWER-TIMEOUT 3601", std::nullopt, std::nullopt,
         "line 2: ANSWER-TIMEOUT 3601 is outside 1 to 3600"},
    };
    for (const Case& c : cases) {
        const HpglConfig cfg = parse_hpgl_config(c.text);
        EXPECT_EQ(cfg.handshake, c.handshake) << c.text;
        EXPECT_EQ(cfg.answer_timeout, c.timeout) << c.text;
        EXPECT_EQ(cfg.error, c.error) << c.text;
    }
}

TEST(HpglConfig, PageWordsCompareOverEightCharacters) {
    struct Case {
        const char* word;
        int16_t mode;
    };
    for (const Case& c : {Case{"AUTOFEED", kPageAutoFeed}, Case{"autofeeder", kPageAutoFeed},
                          Case{"NotReady", kPageNotReady}, Case{"PENDOWN", kPagePenDown},
                          Case{"PENDOWNS", kPagePrompt}, Case{"PENDOW", kPagePrompt}, Case{"stream", kPageStream},
                          Case{"STREAMS", kPagePrompt}, Case{"AUTO", kPagePrompt}})
        EXPECT_EQ(hpgl_page_mode_from_word(c.word), c.mode) << c.word;
}

}  // namespace
}  // namespace tb

namespace tb {
namespace {

std::string example_text() {
    std::ifstream in(std::string(TB_SOURCE_DIR) + "/data/dist/tb-hpgl.exa", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HpglConfig, TheDistributedExampleSetsWhatItSaysAndItsRemarksAreSkipped) {
    const std::string text = example_text();
    ASSERT_FALSE(text.empty());
    const HpglConfig cfg = parse_hpgl_config(text);
    EXPECT_EQ(cfg.pens, 8);
    EXPECT_EQ(cfg.page_mode, kPageNotReady);
    EXPECT_EQ(cfg.p1p2, (P{603, 521, 10603, 7721}));
    EXPECT_EQ(cfg.shade, 10);

    // No word of a remark acts as a keyword: a setting after it still counts.
    std::istringstream lines(text);
    int remarks = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '#') continue;
        ++remarks;
        const HpglConfig after = parse_hpgl_config(line + "\nshade 77\n");
        EXPECT_FALSE(after.pens || after.page_mode || after.p1p2) << line;
        EXPECT_EQ(after.shade, 77) << line;
    }
    EXPECT_GT(remarks, 10);
}

}  // namespace
}  // namespace tb
