// The raster printer's configuration file: values, keyword matching, the
// shipped files, and the files that are refused with the reason.
#include "devices/raster/raster_config.hpp"

#include <gtest/gtest.h>

#include "devices/device_test_support.hpp"

namespace tb {
namespace {

const std::string kBase = "SIZE 16 12 NIBS 18 16 STRIP 8 BYTES 2 ";

TEST(RasterConfig, ReadsEveryKeyword) {
    // The mixed case, the plural STRIPS, the plus sign and the line breaks between keywords are
    // deliberate: they show how loosely the words may be written.
    const auto r = parse_raster_config(
        "size 280.5 +195 Nibs 3307 2304 STRIPS 128 bytes 288\n"
        "START 3 27 69 0  STOP 1 12  POST 2 13 10  PRINT 6  PRE 0  SWAP 8  ROLL\n"
        "remark words are skipped END SWAP 3");
    // Stops the test here on failure, because the next line dereferences the result.
    ASSERT_TRUE(r.config) << r.error;
    const RasterConfig& c = *r.config;
    // Sizes are given in mm and kept in tenths: 280.5 becomes 2805.
    EXPECT_DOUBLE_EQ(c.size_x, 2805);
    EXPECT_DOUBLE_EQ(c.size_y, 1950);
    // Two less than the NIBS value: 3307 gives 3305, and 2304 below gives 2302.
    EXPECT_EQ(c.dots_x, 3305);
    EXPECT_EQ(c.dots_y, 2302);
    EXPECT_EQ(c.strip_lines, 128);
    EXPECT_EQ(c.line_bytes, 288);
    // The leading 3 in START is the count of values that follow and is not part of the sequence.
    EXPECT_EQ(c.start, (std::vector<uint8_t>{27, 69, 0}));
    EXPECT_EQ(c.stop, (std::vector<uint8_t>{12}));
    EXPECT_EQ(c.post, (std::vector<uint8_t>{13, 10}));
    EXPECT_TRUE(c.pre.empty());
    // PRINT counts ports from 1 but the stored index counts from 0, so 6 becomes 5.
    EXPECT_EQ(c.port, 5);
    EXPECT_EQ(c.swap, 8);  // the SWAP after END is not read
    EXPECT_TRUE(c.roll);
    // SWAP 8 packs 8 raster lines into one output line, which therefore carries 8 times the 288
    // bytes of a single line.
    EXPECT_EQ(c.group_lines(), 8);
    EXPECT_EQ(c.data_bytes(), 8u * 288);
}

TEST(RasterConfig, DefaultsWithoutTheOptionalKeys) {
    const auto r = parse_raster_config(kBase);
    ASSERT_TRUE(r.config) << r.error;
    EXPECT_TRUE(r.config->start.empty() && r.config->stop.empty() && r.config->pre.empty() && r.config->post.empty());
    EXPECT_EQ(r.config->swap, 0);
    EXPECT_FALSE(r.config->port);
    EXPECT_FALSE(r.config->roll);
    // Without SWAP an output line is one raster line, so its size is just BYTES.
    EXPECT_EQ(r.config->data_bytes(), 2u);
}

TEST(RasterConfig, RefusesFilesItCannotUse) {
    // Each entry pairs a text with the exact message expected. A bad value is reported ahead of
    // missing keywords: the NIBS 18 3 case also lacks STRIP and BYTES. The strip limit is strict:
    // 20000 lines of 2 bytes make exactly 40000 and are refused, while 19999 lines, 39998 bytes,
    // are accepted below.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"NIBS 18 16 STRIP 8 BYTES 2", "No SIZE given"},
        {"SIZE 16 12 STRIP 8 BYTES 2", "No NIBS given"},
        {"SIZE 16 12 NIBS 18 16 BYTES 2", "No STRIP given"},
        {"SIZE 16 12 NIBS 18 16 STRIP 8", "No BYTES given"},
        {"SIZE 16 NIBS 18 16 STRIP 8 BYTES 2", "line 1: SIZE needs two sizes in mm above 0 and up to 100000"},
        {"SIZE 16 0 " + kBase, "line 1: SIZE needs two sizes in mm above 0 and up to 100000"},
        {"NIBS 18 3 " + kBase.substr(0, 11), "line 1: NIBS needs two dot counts from 4 to 32769"},
        {kBase + "NIBS 32770 18", "line 1: NIBS needs two dot counts from 4 to 32769"},
        {kBase + "STRIP 0", "line 1: STRIP needs a number of lines from 1 to 40000"},
        {kBase + "BYTES 65536", "line 1: BYTES needs a number of bytes from 1 to 65535"},
        {kBase + "START 100", "line 1: START needs a count up to 99 and that many byte values 0 to 255"},
        {kBase + "STOP 2 27 256", "line 1: STOP needs a count up to 99 and that many byte values 0 to 255"},
        {kBase + "PRE 2 27", "line 1: PRE needs a count up to 99 and that many byte values 0 to 255"},
        {kBase + "POST -1", "line 1: POST needs a count up to 99 and that many byte values 0 to 255"},
        {kBase + "PRINT 7", "line 1: PRINT needs a port number from 1 to 6"},
        {kBase + "SWAP 9", "line 1: SWAP needs a value from 0 to 8"},
        {kBase + "SWAP 6", "line 1: STRIP must be a multiple of 6 with SWAP 6"},
        {kBase + "STRIP 20000", "line 1: STRIP 20000 with BYTES 2 does not fit the strip buffer of 40000 bytes"},
        {kBase + "BYTES 1", "line 1: NIBS 16 across needs more than BYTES 1"},
        // The line of the later of the two keywords that clash.
        {"SIZE 16 12\nNIBS 18 16\nSTRIP 20000\nBYTES 2\n", "line 4: STRIP 20000 with BYTES 2 does not fit the strip buffer of 40000 bytes"},
        {"SIZE 16 12\nNIBS 18 16\nBYTES 2\nSTRIP 20000\nEND\n", "line 4: STRIP 20000 with BYTES 2 does not fit the strip buffer of 40000 bytes"},
        {"SIZE 16 12 NIBS 18 16\nSTRIP 8\n\nSWAP 6\nBYTES 2", "line 4: STRIP must be a multiple of 6 with SWAP 6"},
        {kBase + "\nROLL\n\nSIZE 1e6 10", "line 4: SIZE needs two sizes in mm above 0 and up to 100000"},
        {kBase + "\nSTRIP 40001", "line 2: STRIP needs a number of lines from 1 to 40000"},
    };
    for (const auto& [text, why] : cases) {
        const auto r = parse_raster_config(text);
        EXPECT_FALSE(r.config) << text;
        // The whole message is compared, so rewording one in the parser means changing the table
        // too.
        EXPECT_EQ(r.error, why) << text;
    }
    // The largest strip that fits, and a sequence of 99 bytes, are taken.
    EXPECT_TRUE(parse_raster_config(kBase + "STRIP 19999").config);
    // Both limits at once: the highest count, 99, with every value at the byte maximum of 255.
    std::string seq = "PRE 99";
    for (int i = 0; i < 99; ++i) seq += " 255";
    EXPECT_TRUE(parse_raster_config(kBase + seq).config);
}

TEST(RasterConfig, ShippedFilesAreValid) {
    for (const char* name : {"tb-prpl.cfg", "tb-prpl.six"}) {
        const auto r = parse_raster_config(test::read_file(std::string(TB_SOURCE_DIR) + "/data/dist/" + name));
        ASSERT_TRUE(r.config) << name << ": " << r.error;
        EXPECT_GT(r.config->dots_x, 100) << name;
    }
}

}  // namespace
}  // namespace tb
