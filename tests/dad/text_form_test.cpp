/*
 * Checks the textual form of DAD records in both directions. format_record turns a stored record
 * into one line of opcode, count, items and an optional quoted string, and assemble parses such
 * lines back into bytes. Random streams go through both and must come back unchanged, while fixed
 * cases pin the exact spelling, the accepted comments and escapes, and the message and line number
 * for bad input. Records are read raw, so computed arguments appear as their stored pairs.
 */
#include <gtest/gtest.h>

#include <random>

#include "dad/reader.hpp"
#include "dad/text_form.hpp"
#include "dad/writer.hpp"
#include "dad_fixture.hpp"

using namespace tb::dad;
using tb::dad::test::stream;

namespace {

// Uses read_raw, which needs no library context and keeps the stored pairs; evaluating them would
// lose the modes, and the dump could not be assembled again.
std::string dump_all(const std::string& bytes) {
    MemorySource src(bytes);
    RecordReader reader(src);
    Record r;
    std::string text;
    ReadStatus s;
    while ((s = reader.read_raw(r)) == ReadStatus::record) text += format_record(r) + "\n";
    // A reader error also ends the loop, so without this check a broken stream would look like a
    // merely shorter dump.
    EXPECT_EQ(s, ReadStatus::end) << reader.error().message;
    return text;
}

// A random valid record of any kind: plain or computed counts, texts of any
// bytes (NULs, quotes, backslashes, bytes above 0x7e), lengths <= 0.
void random_record(std::mt19937& rng, std::string& out) {
    // Opcodes 2 and 36 are repeated to make text records more frequent: 5 of the 25 entries carry
    // text. The list also has unassigned numbers and both ends of the 16-bit range.
    static const int16_t opcodes[] = {1, 2, 2, 2, 3, 4, 7, 11, 12, 14, 17, 21, 29, 31, 33, 35, 36, 36, 37, 45, 1000, -1, 0, 32767, -32768};
    int16_t op = opcodes[rng() % std::size(opcodes)];
    auto any = [&] { return static_cast<int32_t>(rng()); };
    auto bytes = [&](int32_t n) {
        std::string t(static_cast<size_t>(n), '\0');
        // One byte in four is a quote, backslash or NUL, the characters that need escaping and
        // would be rare among purely random bytes.
        for (auto& c : t) c = static_cast<char>(rng() % 4 == 0 ? "\"\\\0"[rng() % 3] : static_cast<char>(rng()));
        return t;
    };
    std::vector<int32_t> items;
    int16_t count;
    std::string text;
    if (op == kText || op == kTextArgument) {
        // The length is the third argument of a kText and the first of a kTextArgument.
        int len_at = op == kText ? 2 : 0;
        bool computed = rng() % 3 == 0;
        int32_t len = rng() % 5 == 0 ? -static_cast<int32_t>(rng() % 5) : static_cast<int32_t>(rng() % 300);
        if (rng() % 50 == 0) len = kMaxTextBytes;
        // Adds up to two arguments beyond the length, so the length is not always the last item
        // before the text.
        int n = len_at + 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i) items.push_back(any());
        if (computed) {
            std::vector<int32_t> pairs;
            for (int i = 0; i < n; ++i) {
                // The length's mode is 0 three times in four, which stores the text with the
                // record, and otherwise 1, which stores none.
                pairs.push_back(i == len_at ? (rng() % 4 == 0 ? 1 : 0) : static_cast<int32_t>(rng() % 12));
                pairs.push_back(i == len_at ? len : items[i]);
            }
            items = pairs;
            // Each argument became two items, so three arguments give a count of -6.
            count = static_cast<int16_t>(-n * 2);
        } else {
            items[len_at] = len;
            count = static_cast<int16_t>(n);
        }
    } else {
        int n = rng() % 10 == 0 ? kMaxItems : static_cast<int>(rng() % 30);
        for (int i = 0; i < n; ++i) items.push_back(any());
        // Other opcodes may get an odd negative count, since the raw form does not need complete
        // pairs.
        count = static_cast<int16_t>(rng() % 3 == 0 ? -n : n);
    }
    // Sized last, because the stored length depends on the opcode, the sign of the count and the
    // length's mode. encode_record refuses a text of any other size.
    text = bytes(stored_text_length(op, count, items.data()));
    ASSERT_TRUE(encode_record(out, op, count, items, text));
}

}  // namespace

TEST(TextForm, DumpThenAssembleReproducesRandomFilesByteForByte) {
    std::mt19937 rng(20240601);
    for (int file = 0; file < 200; ++file) {
        std::string bytes;
        // Zero records is possible, so an empty stream makes the round trip too.
        int records = static_cast<int>(rng() % 40);
        for (int i = 0; i < records; ++i) random_record(rng, bytes);
        std::string text = dump_all(bytes);
        std::string back;
        AssembleError err;
        ASSERT_TRUE(assemble(text, back, err)) << "line " << err.line << ": " << err.message;
        ASSERT_EQ(back, bytes) << "file " << file;
    }
}

TEST(TextForm, PrintsStoredItemsAndEscapedBytes) {
    // The first text holds both neighbours of the printable limit: ~ is printed as it is and 0x7f
    // becomes an escape. Records that store no text get no quoted string at all, not an empty one.
    std::string bytes = stream({
        {kText, 3, {10, -20, 8}, std::string("A\"\\\x01\x7f\xff~\0", 8)},
        {kText, -6, {0, 1, 3, 2, 1, 1}, ""},  // stored pairs, not evaluated
        {kTextArgument, 1, {0}, ""},
        {kPen, 0, {}, ""},
    });
    EXPECT_EQ(dump_all(bytes),
              "2 3 10 -20 8 \"A\\\"\\\\\\x01\\x7f\\xff~\\x00\"\n"
              "2 -6 0 1 3 2 1 1\n"
              "36 1 0\n"
              "11 0\n");
}

TEST(TextForm, AssemblesCommentsBlankLinesAndHexEscapes) {
    std::string out;
    AssembleError err;
    // Covers a line of only blanks with a carriage return, a comment behind a record, and a #
    // inside quotes, which is text and starts no comment. The first string is three bytes: a, the
    // escaped 0x41 and a NUL.
    ASSERT_TRUE(assemble("# a comment\n\n  \t\r\n1000 2 0 0   # spool\r\n2 3 5 6 3 \"a\\x41\\x00\"\n"
                         "36 1 4 \"#\\\"\\\\\\x00\"\n",
                         out, err))
        << err.message;
    EXPECT_EQ(out, stream({{kSpoolHeader, 2, {0, 0}, ""},
                           {kText, 3, {5, 6, 3}, std::string("a\x41", 2) + '\0'},
                           {kTextArgument, 1, {4}, std::string("#\"\\\0", 4)}}));
}

TEST(TextForm, BadLinesNameTheLineAndLeaveNoOutput) {
    // Too large numbers fail in two ways: 2147483648 is parsed and then refused as a 32-bit item,
    // while the twenty-digit number is already refused as a number. Length 2003 reports the limit
    // even though its string is absent as well.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"11", "a record needs an opcode and a count"},
        {"11 2 1", "count 2 but 1 items"},
        {"11 1 1 2", "count 1 but 2 items"},
        {"11 x", "'x' is not a decimal number"},
        {"11 1 +1", "'+1' is not a decimal number"},
        {"11 1 1.5", "'1.5' is not a decimal number"},
        {"40000 0", "opcode 40000 is out of range"},
        {"1 -32769", "count -32769 is out of range"},
        {"1 401", "count 401 exceeds 400 items"},
        {"11 1 2147483648", "item 2147483648 is out of range"},
        {"11 1 99999999999999999999", "number 99999999999999999999 is out of range"},
        {"2 3 0 0 3 \"AB\"", "the record stores 3 text bytes but the string has 2"},
        {"2 3 0 0 3", "the record stores 3 text bytes but has no string"},
        {"2 3 0 0 -1 \"A\"", "the record stores 0 text bytes but the string has 1"},
        {"11 1 1 \"A\"", "opcode 11 carries no text"},
        {"2 3 0 0 2 \"A", "unterminated string"},
        {"2 3 0 0 2 \"A\\n\"", "bad escape in string (use \\\\, \\\" or \\xHH)"},
        {"2 3 0 0 2 \"A\\x4\"", "bad escape in string (use \\\\, \\\" or \\xHH)"},
        {"2 3 0 0 2 \"A\tB\"", "byte 0x09 in a string must be written \\x09"},
        {"2 3 0 0 2 \"AB\" 7", "nothing but a comment may follow the string"},
        {"2 3 0 0 2003", "text length 2003 exceeds 2002 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string out = "keep";
        AssembleError err;
        // The bad line is the fourth, after a comment, a valid record and a blank line. This shows
        // that skipped lines are counted, and that the record parsed before the failure does not
        // reach the output.
        EXPECT_FALSE(assemble(std::string("# header\n11 1 2\n\n") + c.line + "\n17 1 1\n", out, err));
        EXPECT_EQ(err.line, 4);
        EXPECT_EQ(err.message, c.message);
        EXPECT_EQ(out, "keep");
    }
}
