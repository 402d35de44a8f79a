/*
 * Checks that the writer accepts only records the reader can take back, and that accepted ones
 * survive a round trip. encode_record and RecordWriter share the same limits and append to a
 * string, while a RecordWriter can also write to a stdio file. A refused record adds no bytes and
 * leaves the writer usable.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "dad/reader.hpp"
#include "dad/writer.hpp"

using namespace tb::dad;

TEST(RecordWriter, RefusesRecordsAReaderCouldNotTakeBack) {
    // One item more than a record may hold.
    std::vector<int32_t> many(401, 0);
    struct Case {
        const char* name;
        int16_t opcode, count;
        std::vector<int32_t> items;
        std::string text;
        const char* message;
    } cases[] = {
        {"too many items", kPolyline, 401, many, "", "opcode 1: count 401 exceeds 400 items"},
        {"count -32768", kPolyline, -32768, {}, "", "opcode 1: count -32768 exceeds 400 items"},
        {"count and items differ", kPen, 2, {1}, "", "opcode 11: count 2 but 1 items"},
        {"text shorter than L", kText, 3, {0, 0, 5}, "ABCD", "opcode 2: the record stores 5 text bytes but 4 are given"},
        {"text for L <= 0", kText, 3, {0, 0, -1}, "A", "opcode 2: the record stores 0 text bytes but 1 are given"},
        {"text on another opcode", kPen, 1, {1}, "A", "opcode 11: the record stores 0 text bytes but 1 are given"},
        {"text over the limit", kTextArgument, 1, {2003}, std::string(2003, 'x'),
         "opcode 36: text length 2003 exceeds 2002 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset content shows that a refusal neither clears the output nor leaves a partly
        // written header in it.
        std::string out = "keep", why;
        EXPECT_FALSE(encode_record(out, c.opcode, c.count, c.items, c.text, &why));
        EXPECT_EQ(why, c.message);
        EXPECT_EQ(out, "keep");
    }

    std::string out;
    RecordWriter w(out);
    EXPECT_FALSE(w.write(kPolyline, many));
    // write_text adds the terminating NUL to the stored length, so the longest text it takes is
    // 2001 characters.
    EXPECT_FALSE(w.write_text(0, 0, std::string(2002, 'x')));  // 2003 with its NUL
    EXPECT_TRUE(w.write_text(0, 0, std::string(2001, 'x')));
    EXPECT_EQ(w.bytes_written(), out.size());
    // Header, three items and the text with its NUL. The two refusals above must not have added to
    // the size or to the counter.
    EXPECT_EQ(out.size(), 4u + 12 + 2002);
}

TEST(RecordWriter, WritesWhatTheReaderReadsAsStored) {
    std::string out;
    RecordWriter w(out);
    ASSERT_TRUE(w.write(kPageStart, {1}));
    ASSERT_TRUE(w.write_text(10, 20, "ABCD"));
    // The pairs have modes 0, 3 and 1. The length, the third pair, comes from a register, so no
    // text is stored or passed.
    const int32_t pairs[] = {0, 1, 3, 2, 1, 1};
    ASSERT_TRUE(w.write_computed(kText, pairs));
    ASSERT_TRUE(w.write(kTextArgument, {3}, std::string("AB\0", 3)));
    ASSERT_TRUE(w.write(kAreaEnd, {}));

    // Copying every record through read_raw and write(Record) gives the same bytes.
    MemorySource src(out);
    RecordReader reader(src);
    Record r;
    std::string copy;
    RecordWriter cw(copy);
    while (reader.read_raw(r) == ReadStatus::record) ASSERT_TRUE(cw.write(r)) << cw.error();
    EXPECT_EQ(copy, out);

    // The text record carries L = 5 and the NUL.
    ASSERT_TRUE(src.seek(8));
    ASSERT_EQ(reader.read(r), ReadStatus::record);
    EXPECT_EQ(r.args[2], 5);
    EXPECT_EQ(r.text_bytes(), std::string_view("ABCD\0", 5));

    // An evaluated computed record no longer holds its stored items.
    std::string one;
    // Evaluation turns the pairs (0, 1) and (0, 2) into the arguments 1 and 2, while raw_count
    // stays -4. The modes are gone, so write has to refuse the record instead of storing two items
    // under a count of four.
    ASSERT_TRUE(encode_record(one, kPolyline, -4, std::vector<int32_t>{0, 1, 0, 2}, ""));
    MemorySource s2(one);
    RecordReader r2(s2);
    ASSERT_EQ(r2.read(r), ReadStatus::record);
    RecordWriter w2(copy);
    EXPECT_FALSE(w2.write(r));
    EXPECT_NE(w2.error().find("evaluated"), std::string::npos);
}

TEST(RecordWriter, FileOutputMatchesStringOutput) {
    std::string expected;
    RecordWriter sw(expected);
    std::FILE* f = std::fopen("writer.dad", "wb");
    ASSERT_NE(f, nullptr);
    RecordWriter fw(f);
    // Both writers get the same calls, including one refusal in the middle, so the sizes and bytes
    // can be compared directly.
    for (RecordWriter* w : {&sw, &fw}) {
        ASSERT_TRUE(w->write(kSpoolHeader, std::vector<int32_t>(23, 0)));
        ASSERT_TRUE(w->write_text(1, 2, "x"));
        EXPECT_FALSE(w->write(kPen, {1}, "junk"));  // refused, nothing written
        ASSERT_TRUE(w->write(kPageEnd, {1}));
    }
    EXPECT_EQ(fw.bytes_written(), expected.size());
    // Closing flushes stdio's buffer; reading the file before that could miss the last bytes.
    std::fclose(f);
    std::FILE* in = std::fopen("writer.dad", "rb");
    // The expected output is 96 + 18 + 8 = 122 bytes, so the larger buffer would also reveal
    // surplus bytes at the end. The string is then cut to what fread returned.
    std::string got(200, '\0');
    got.resize(std::fread(got.data(), 1, got.size(), in));
    std::fclose(in);
    EXPECT_EQ(got, expected);
}
