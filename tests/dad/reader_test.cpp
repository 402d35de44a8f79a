/*
 * Checks how DAD records are decoded from memory and from files. Byte streams are built with the
 * fixture's encoder, wrapped in a MemorySource or FileSource, and pulled through a RecordReader.
 * read_raw hands back the stored items, while read also evaluates computed arguments and fetches
 * table texts through an optional RecordContext, played here by FakeLibrary. Expected offsets are
 * worked out by hand from the layout: a 4-byte header, 4 bytes per item, then unpadded text. The
 * file tests write into the current directory and compare the result with the same bytes in
 * memory.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <random>

#include "common/le.hpp"
#include "dad/opcodes.hpp"
#include "dad/reader.hpp"
#include "dad_fixture.hpp"
#include "support/files.hpp"

using namespace tb::dad;
using tb::dad::test::Rec;
using tb::dad::test::stream;

namespace {

// Copies by length rather than up to a NUL, so embedded and trailing NULs take part in the
// comparisons.
std::string text_of(const Record& r) { return std::string(r.text_bytes()); }

using tb::test::write_file;

// A stand-in for the library machine: origin (100, 200), a few local
// registers and a text table.
class FakeLibrary : public RecordContext {
public:
    // The values steer the text tests: register 1 holds -3, which as a text length selects table
    // entry 3, and register 2 holds 7, a positive length for which a computed record has no stored
    // bytes.
    std::map<int32_t, int32_t> locals{{1, -3}, {2, 7}, {3, 0}};
    // The explicit lengths count the trailing NUL as part of each entry; built from a plain
    // literal, the strings would lose it and the expected texts would not match.
    std::vector<std::string> texts{std::string("ZERO\0", 5), std::string("ONE\0", 4), std::string("TWO\0", 4),
                                   std::string("THREE\0", 6)};
    // Counts failed lookups too, so a test can prove that the reader never asked for a text at
    // all.
    int text_lookups = 0;

    // Modes X and Y add the origin, so value 5 gives 105 or 205. An unknown mode and an unknown
    // register both fall out of the switch to the shared error below, which names the mode, not
    // the register.
    bool evaluate(int32_t m, int32_t v, int32_t& result, std::string& error) override {
        switch (m) {
            case mode::kValue: result = v; return true;
            case mode::kValueX: result = v + 100; return true;
            case mode::kValueY: result = v + 200; return true;
            case mode::kLocal:
                // The check comes before the subscript because operator[] on a map would insert a
                // zero for a missing register and turn the error into a valid value.
                if (!locals.count(v)) break;
                result = locals[v];
                return true;
        }
        error = "no register for mode " + std::to_string(m);
        return false;
    }
    bool text_entry(int32_t index, std::string_view& text, std::string& error) override {
        // Counted before the range check, so a refused index is recorded as well.
        ++text_lookups;
        if (index < 0 || index >= static_cast<int32_t>(texts.size())) {
            error = "no text table entry " + std::to_string(index);
            return false;
        }
        // Hands out a view into texts, which stays valid only while that vector and its string are
        // left unchanged.
        text = texts[index];
        return true;
    }
};

// Every opcode's layout, as the converter, the library and tb-vaze write it.
const std::vector<Rec>& layout_table() {
    // Built once on first use and shared by the writing and the checking side, so both walk the
    // same order. Items are listed as stored: a negative count gives the number of items in (mode,
    // value) pairs, so -6 comes with six items that form three arguments.
    static const std::vector<Rec> table = {
        {kSpoolHeader, 23, std::vector<int32_t>(23, 0), ""},
        {kPageStart, 1, {1}, ""},
        {kPlotSize, 2, {4000, 2800}, ""},
        {kPolyline, 6, {0, 0, 10, 10, 20, -5}, ""},
        {kText, 3, {100, 200, 5}, std::string("ABCD\0", 5)},
        {kText, 3, {1, 2, 3}, std::string("a\0b", 3)},  // any bytes, no NUL at the end
        {kText, 3, {1, 2, 1}, std::string("\xff", 1)},
        {kArc, 7, {50, 50, 60, 50, 60, 50, -1}, ""},
        {kSymbol, 3, {10, 10, 4}, ""},
        {5, 0, {}, ""},
        {kFilledBox, 4, {0, 0, 100, 100}, ""},
        {kRectangle, 4, {0, 0, 4000, 2800}, ""},
        {kPen, 1, {3}, ""},
        {kTextAttributes, 6, {40, 30, 5, 90, 0, 1}, ""},
        {kSymbolAttributes, 4, {30, 30, 0, 0}, ""},
        {kLineStyle, 2, {2, 5}, ""},
        {kAreaStart, 2, {9, -1}, ""},
        {kAreaEnd, 0, {}, ""},
        {kFont, 1, {2}, ""},
        {kClip, 5, {10, 10, 500, 500, 0}, ""},
        {kUnclip, 0, {}, ""},
        {kLibraryHeader, 6, {4096, 400, 8, 4, 8, 16}, ""},
        {kSubroutineEntry, 1, {3}, ""},
        {kPush, 3, {10, 20, 30}, ""},
        {kTextArgument, 1, {4}, std::string("ABC\0", 4)},
        {kTextArgument, -2, {0, 3}, std::string("XY\0", 3)},
        {kCall, 3, {3, 100, 200}, ""},
        {kJumpIf, 4, {2, 4, 5, 5}, ""},
        {kSet, 2, {1, -7}, ""},
        {kAdd, 2, {1, 2}, ""},
        {kSubtract, 2, {1, 2}, ""},
        {kMultiply, 2, {1, 2}, ""},
        {kDivide, 2, {1, 2}, ""},
        {kLabel, 1, {4}, ""},
        {kReturn, 0, {}, ""},
        {kText, -6, {0, 1, 0, 2, 0, 4}, std::string("abc\0", 4)},  // computed, plain length: stored
        {kText, -6, {3, 1, 6, 2, 1, 1}, ""},                        // length from a register: none stored
        {kText, 3, {5, 5, -2}, ""},                                 // text table entry 2
        {-7, 2, {1, 2}, ""},
        {kSpoolHeader, 5, {1, 2, 3, 4, 5}, ""},
        {kPageEnd, 1, {0}, ""},
        {kPageEnd, 1, {1}, ""},
    };
    return table;
}

// Reads the whole table through one source and keeps its own running offset, so a record that
// consumes too much or too little is caught at that record and not at some later one. The ASSERT
// lines return from this helper only, not from the test that called it.
void expect_raw_table(ByteSource& src) {
    RecordReader reader(src);
    Record r;
    uint64_t offset = 0;
    for (const Rec& want : layout_table()) {
        SCOPED_TRACE("opcode " + std::to_string(want.opcode) + " count " + std::to_string(want.count));
        ASSERT_EQ(reader.read_raw(r), ReadStatus::record) << reader.error().message;
        EXPECT_EQ(r.offset, offset);
        EXPECT_EQ(r.opcode, want.opcode);
        EXPECT_EQ(r.raw_count, want.count);
        EXPECT_EQ(std::vector<int32_t>(r.arguments().begin(), r.arguments().end()), want.items);
        EXPECT_EQ(text_of(r), want.text);
        // A text record with three items and five bytes moves the offset by 4 + 12 + 5 = 21;
        // nothing is rounded up to a multiple of four.
        offset += 4 + 4 * want.items.size() + want.text.size();
        // The source must report the logical position after the record, even when a file source
        // has already buffered bytes beyond it.
        EXPECT_EQ(src.tell(), offset);
    }
    EXPECT_EQ(reader.read_raw(r), ReadStatus::end);
    EXPECT_EQ(reader.read_raw(r), ReadStatus::end);  // stays at the end
}

}  // namespace

// Pins the bytes themselves, which a write-then-read test cannot do: an encoder and a reader that
// shared a wrong byte order would still agree with each other.
TEST(RecordLayout, TextBytesFollowUnpadded) {
    std::string bytes = stream({{kText, 3, {1, 2, 5}, std::string("ABCD\0", 5)}, {kPen, 1, {2}, ""}});
    // The length argument is needed because the second byte is already a NUL. ABCD has to start a
    // new literal, since its letters are hex digits and would be swallowed by the \x00 before
    // them. The pen record begins at byte 21, directly after the text.
    const std::string want("\x02\x00\x03\x00"
                           "\x01\x00\x00\x00\x02\x00\x00\x00\x05\x00\x00\x00"
                           "ABCD\x00"
                           "\x0b\x00\x01\x00\x02\x00\x00\x00",
                           4 + 12 + 5 + 8);
    EXPECT_EQ(bytes, want);
}

TEST(RecordLayout, EveryOpcodeReadsBackFromMemoryAndFile) {
    std::string bytes;
    for (const Rec& r : layout_table()) tb::dad::test::append(bytes, r);
    // The same check runs on both kinds of source, so a difference between them shows up as a
    // failure in just one of the two runs.
    MemorySource mem(bytes);
    expect_raw_table(mem);

    write_file("table.dad", bytes);
    FileSource file;
    ASSERT_TRUE(file.open("table.dad"));
    expect_raw_table(file);
}

TEST(RecordReader, EvaluatesComputedArgumentsThroughTheContext) {
    FakeLibrary lib;
    // A negative count makes the items (mode, value) pairs, and an odd item left over is dropped:
    // -5 gives two arguments. For kText a length of zero or less names a table entry by its
    // negated value, so -3 fetches entry 3. For kTextArgument a length of 0 is simply an empty
    // text, with no lookup.
    std::string bytes = stream({
        {kPolyline, -4, {0, 10, 3, 5}, ""},                            // 10, 105
        {kPolyline, -5, {6, 1, 1, 2, 99}, ""},                         // odd item ignored: 201, 7
        {kText, -6, {3, 1, 6, 2, 1, 1}, ""},                           // L = local 1 = -3
        {kText, 3, {1, 2, 0}, ""},                                     // entry 0
        {kText, -6, {0, 1, 0, 2, 0, 5}, std::string("ABCD\0", 5)},     // stored bytes
        {kTextArgument, -2, {0, 4}, std::string("ABC\0", 4)},
        {kTextArgument, 1, {0}, ""},                                   // empty text argument
        {kPen, 1, {4}, ""},
    });
    MemorySource src(bytes);
    RecordReader reader(src, &lib);
    Record r;
    // count is the number of evaluated arguments while raw_count stays as stored, so the first
    // record has 2 against -4. Its pairs (0, 10) and (3, 5) become 10 and 5 + 100.
    struct Want {
        int16_t opcode, count, raw_count;
        std::vector<int32_t> args;
        std::string text;
    } wants[] = {
        {kPolyline, 2, -4, {10, 105}, ""},
        {kPolyline, 2, -5, {201, 7}, ""},
        {kText, 3, -6, {101, 202, -3}, std::string("THREE\0", 6)},
        {kText, 3, 3, {1, 2, 0}, std::string("ZERO\0", 5)},
        {kText, 3, -6, {1, 2, 5}, std::string("ABCD\0", 5)},
        {kTextArgument, 1, -2, {4}, std::string("ABC\0", 4)},
        {kTextArgument, 1, 1, {0}, ""},
        {kPen, 1, 1, {4}, ""},
    };
    for (const Want& w : wants) {
        ASSERT_EQ(reader.read(r), ReadStatus::record) << reader.error().message;
        EXPECT_EQ(r.opcode, w.opcode);
        EXPECT_EQ(r.count, w.count);
        EXPECT_EQ(r.raw_count, w.raw_count);
        EXPECT_EQ(std::vector<int32_t>(r.arguments().begin(), r.arguments().end()), w.args);
        EXPECT_EQ(text_of(r), w.text);
        // A NUL sits just behind the text for every record here, including those without text, and
        // is not counted in text_length.
        EXPECT_EQ(r.text[r.text_length], '\0');
    }
    EXPECT_EQ(reader.read(r), ReadStatus::end);
}

// Without a context the X and Y modes still evaluate, with nothing added: pairs (0, 1), (3, 2),
// (6, 3) give 1, 2, 3. Registers and table texts have no such fallback and must end in an error.
TEST(RecordReader, WithoutContextOnlyPlainModesEvaluate) {
    std::string bytes = stream({{kPolyline, -6, {0, 1, 3, 2, 6, 3}, ""}});
    MemorySource src(bytes);
    RecordReader reader(src);
    Record r;
    ASSERT_EQ(reader.read(r), ReadStatus::record);
    EXPECT_EQ(std::vector<int32_t>(r.arguments().begin(), r.arguments().end()), (std::vector<int32_t>{1, 2, 3}));

    // The messages count arguments from 1, so the pair (1, 2) in second place is argument 2. In
    // the computed length case, register 2 yields 7, but bytes are stored only when the length is
    // a plain value, so there is nothing to read.
    struct Case {
        const char* name;
        Rec rec;
        bool with_context;
        const char* message;
    } cases[] = {
        {"register mode", {kPolyline, -4, {0, 1, 1, 2}, ""}, false, "argument 2 has mode 1, which needs the library"},
        {"text table", {kText, 3, {1, 2, -1}, ""}, false, "text table entry 1 needs the library"},
        {"context refuses mode", {kPolyline, -2, {9, 1}, ""}, true, "argument 1: no register for mode 9"},
        {"missing entry", {kText, 3, {1, 2, -9}, ""}, true, "no text table entry 9"},
        {"computed positive length", {kText, -6, {0, 1, 0, 2, 1, 2}, ""}, true, "text length 7 is computed but no text is stored"},
        {"negative text argument", {kTextArgument, 1, {-1}, ""}, true, "text argument length -1 is negative"},
    };
    FakeLibrary lib;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading pen record takes 4 + 4 = 8 bytes, which puts the failing record at byte 8.
        // An error reported at offset 0 would therefore be noticed.
        std::string b = stream({{kPen, 1, {1}, ""}, c.rec});
        MemorySource s(b);
        RecordReader rd(s, c.with_context ? &lib : nullptr);
        ASSERT_EQ(rd.read(r), ReadStatus::record);
        ASSERT_EQ(rd.read(r), ReadStatus::error);
        EXPECT_EQ(rd.error().offset, 8u);
        EXPECT_EQ(rd.error().message, std::string("record at byte 8: ") + c.message);
    }
}

TEST(RecordReader, EveryCutOfAStreamEndsCleanlyOrNamesTheCutRecord) {
    std::string bytes = stream({{kPen, 1, {2}, ""},
                                {kText, 3, {1, 2, 5}, std::string("ABCD\0", 5)},
                                {kUnclip, 0, {}, ""},
                                {kPolyline, 4, {1, 2, 3, 4}, ""}});
    // Record starts, with the stream's end as the last entry: the pen ends at 8, the text adds 4 +
    // 12 + 5 = 21, the unclip 4 and the polyline 4 + 16 = 20.
    const uint64_t starts[] = {0, 8, 29, 33, 53};
    Record r;
    // Runs up to and including the full size, so the uncut stream is tested too.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        MemorySource src(std::string_view(bytes).substr(0, cut));
        RecordReader reader(src);
        // Becomes the number of records that fit completely, and also the index of the start where
        // reading must stop. A cut at 30 gives 2; starts[2] is 29, so the third record is
        // truncated. A cut at 29 falls on that start and must be a normal end.
        size_t whole = 0;
        while (whole + 1 < std::size(starts) && starts[whole + 1] <= cut) ++whole;
        for (size_t i = 0; i < whole; ++i) ASSERT_EQ(reader.read(r), ReadStatus::record);
        if (starts[whole] == cut) {
            EXPECT_EQ(reader.read(r), ReadStatus::end);
        } else {
            ASSERT_EQ(reader.read(r), ReadStatus::error);
            EXPECT_EQ(reader.error().offset, starts[whole]);
            EXPECT_NE(reader.error().message.find("truncated"), std::string::npos) << reader.error().message;
        }
    }
}

TEST(RecordReader, RefusesRecordsBeyondTheLimits) {
    // Assembles records by hand because the checked encoder refuses the oversized ones, so the
    // fixture's stream could not produce them.
    auto raw = [](int16_t opcode, int16_t count, int32_t first_items_value, size_t items, size_t extra) {
        std::string b;
        tb::append_le16(b, opcode);
        tb::append_le16(b, count);
        // The value goes into items 0 and 2 because the text length is the first item of a
        // kTextArgument and the third of a kText; one helper then serves both.
        for (size_t i = 0; i < items; ++i) tb::append_le32(b, i == 2 || i == 0 ? first_items_value : 0);
        b.append(extra, 'x');
        return b;
    };
    // Two cases supply no data behind the oversized number: count -32768 has no items and length
    // 0x7fffffff has no text. Expecting the limit message rather than a truncation means the
    // limits are tested before the data is read. The first also checks the negation, as 32768 does
    // not fit in 16 bits.
    struct Case {
        std::string bytes;
        bool ok;
        const char* message;
    } cases[] = {
        {raw(kPolyline, 400, 0, 400, 0), true, ""},
        {raw(kPolyline, -400, 0, 400, 0), true, ""},
        {raw(kPolyline, 401, 0, 401, 0), false, "opcode 1 has 401 items, more than 400"},
        {raw(kPolyline, -402, 0, 402, 0), false, "opcode 1 has 402 items, more than 400"},
        {raw(kPolyline, -32768, 0, 0, 0), false, "opcode 1 has 32768 items, more than 400"},
        {raw(kText, 3, 2002, 3, 2002), true, ""},
        {raw(kText, 3, 2003, 3, 2003), false, "opcode 2 has 2003 text bytes, more than 2002"},
        {raw(kTextArgument, 1, 2003, 1, 2003), false, "opcode 36 has 2003 text bytes, more than 2002"},
        {raw(kText, 3, 0x7fffffff, 3, 0), false, "opcode 2 has 2147483647 text bytes, more than 2002"},
    };
    Record r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string b = stream({{kPen, 1, {1}, ""}}) + c.bytes;
        MemorySource src(b);
        RecordReader reader(src);
        ASSERT_EQ(reader.read_raw(r), ReadStatus::record);
        if (c.ok) {
            ASSERT_EQ(reader.read_raw(r), ReadStatus::record) << reader.error().message;
            // Reaching the end shows that a record at the limit was consumed to its last byte.
            EXPECT_EQ(reader.read_raw(r), ReadStatus::end);
        } else {
            ASSERT_EQ(reader.read_raw(r), ReadStatus::error);
            EXPECT_EQ(reader.error().message, std::string("record at byte 8: ") + c.message);
        }
    }
}

TEST(RecordReader, ClipHiddenTurnsPrimitivesIntoSkippedRecords) {
    FakeLibrary lib;
    std::string bytes = stream({
        {kPolyline, 4, {1, 2, 3, 4}, ""},
        {kText, 3, {1, 2, 3}, std::string("AB\0", 3)},
        {kText, 3, {1, 2, -1}, ""},  // no text table lookup for a dropped text
        {0, 0, {}, ""},
        {-3, 0, {}, ""},
        {10, 0, {}, ""},
        {kPen, 1, {2}, ""},
        {kLineStyle, 2, {1, 0}, ""},
        {kPageStart, 1, {2}, ""},
        {kCall, 3, {1, 0, 0}, ""},
        {kPageEnd, 1, {1}, ""},
    });
    // Records hidden by the clip come back with opcode 1000, the spool header's number, instead of
    // being left out, so the caller still gets one record per stored record. Here that hits
    // opcodes 10 and below, zero and negatives included; attributes, page records and calls keep
    // their opcode.
    const int16_t want[] = {1000, 1000, 1000, 1000, 1000, 1000, kPen, kLineStyle, kPageStart, kCall, kPageEnd};
    MemorySource src(bytes);
    RecordReader reader(src, &lib);
    reader.set_clip_hidden(true);
    Record r;
    for (int16_t op : want) {
        ASSERT_EQ(reader.read(r), ReadStatus::record) << reader.error().message;
        EXPECT_EQ(r.opcode, op);
    }
    // The third record would need entry 1 if it were visible, so a zero count shows that hiding is
    // decided before the lookup.
    EXPECT_EQ(lib.text_lookups, 0);
    EXPECT_EQ(reader.read(r), ReadStatus::end);

    // Visible again: the same records come back as they are.
    ASSERT_TRUE(src.seek(0));
    // The flag belongs to the reader and not to the source, so going back to byte 0 does not reset
    // it.
    reader.set_clip_hidden(false);
    ASSERT_EQ(reader.read(r), ReadStatus::record);
    EXPECT_EQ(r.opcode, kPolyline);
}

TEST(RecordReader, FindStopsAtTheRecordOrAtTheFinalPageEnd) {
    std::string bytes = stream({
        {kSpoolHeader, 23, std::vector<int32_t>(23, 0), ""},
        {kPageStart, 1, {1}, ""},
        {kText, 3, {0, 0, 2}, std::string("A\0", 2)},
        {kPlotSize, 2, {4000, 2800}, ""},
        {kPageEnd, 1, {0}, ""},
        {kPageStart, 1, {2}, ""},
        {kPageEnd, 1, {1}, ""},
        {kPageStart, 1, {3}, ""},  // after the end of the plot: never found
    });
    // The spool header takes 4 + 23 * 4 = 96 bytes, the page start 8 and the text 4 + 12 + 2 = 18,
    // so the plot size is at 122. It takes 12 bytes and the page end 8, giving 142 for page 2 and
    // 150 for the final page end.
    const uint64_t plot_size_at = 96 + 8 + 18, second_page_at = plot_size_at + 12 + 8, final_at = second_page_at + 8;

    for (bool from_file : {false, true}) {
        SCOPED_TRACE(from_file ? "file" : "memory");
        MemorySource mem(bytes);
        write_file("find.dad", bytes);
        FileSource file;
        ASSERT_TRUE(file.open("find.dad"));
        // The cast gives both branches of the conditional a common type; FileSource and
        // MemorySource lvalues do not convert to each other.
        ByteSource& src = from_file ? static_cast<ByteSource&>(file) : mem;
        RecordReader reader(src);
        reader.set_clip_hidden(true);  // find looks past the clip state
        Record r;

        ASSERT_EQ(reader.find(kPlotSize, r), FindStatus::found);
        EXPECT_EQ(r.args[0], 4000);
        EXPECT_EQ(r.offset, plot_size_at);
        // A successful find leaves the source at the start of the record, not behind it, so the
        // next read returns the same record.
        EXPECT_EQ(src.tell(), plot_size_at);
        ASSERT_EQ(reader.read(r), ReadStatus::record);  // the found record again
        EXPECT_EQ(r.opcode, kPlotSize);

        // The page end with argument 0 lies between here and page 2 and must not stop the search;
        // only the final form, with argument 1, does.
        ASSERT_EQ(reader.find(kPageStart, r), FindStatus::found);
        EXPECT_EQ(r.args[0], 2);
        EXPECT_EQ(src.tell(), second_page_at);
        // Steps over the record just found, because the next search would otherwise start on it
        // and find page 2 again.
        ASSERT_EQ(reader.read(r), ReadStatus::record);

        EXPECT_EQ(reader.find(kPageStart, r), FindStatus::not_found);
        // The search stops behind the final page end, at byte 158, and does not look at page 3.
        EXPECT_EQ(src.tell(), final_at + 8);

        ASSERT_TRUE(src.seek(0));
        EXPECT_EQ(reader.find(kText, r), FindStatus::found);
        EXPECT_EQ(text_of(r), std::string("A\0", 2));
        EXPECT_EQ(r.opcode, kText);

        // Starting beyond the final page end is allowed: the stop applies to a final page end met
        // on the way, not to the position in the stream.
        ASSERT_TRUE(src.seek(final_at + 8));
        EXPECT_EQ(reader.find(kPageStart, r), FindStatus::found);  // past the end: page 3
        EXPECT_EQ(reader.find(kPlotSize, r), FindStatus::not_found);  // end of data
    }

    // Ends ten bytes into the text record that starts at 96 + 8 = 104. A broken record during a
    // search has to be an error and not a plain not_found.
    std::string cut = bytes.substr(0, 96 + 8 + 10);
    MemorySource src(cut);
    RecordReader reader(src);
    Record r;
    EXPECT_EQ(reader.find(kPlotSize, r), FindStatus::error);
    EXPECT_EQ(reader.error().offset, 104u);
}

TEST(RecordReader, FinalPageEndInBothForms) {
    Record r;
    r.opcode = kPageEnd;
    // Equal counts describe a plain record, whose value is the first argument.
    r.raw_count = r.count = 1;
    r.args[0] = 1;
    EXPECT_TRUE(is_final_page_end(r));
    r.args[0] = 0;
    EXPECT_FALSE(is_final_page_end(r));
    // The value moves to args[1] because args[0] holds the mode. Once evaluated, the record still
    // has raw_count -2 but count 1, and its value is back in args[0]; looking at raw_count alone
    // would confuse the two forms.
    r.raw_count = -2, r.count = 2, r.args[0] = 0, r.args[1] = 1;  // stored (mode 0, 1)
    EXPECT_TRUE(is_final_page_end(r));
    r.count = 1, r.args[0] = 1;  // evaluated
    EXPECT_TRUE(is_final_page_end(r));
    r.opcode = kPageStart;
    EXPECT_FALSE(is_final_page_end(r));
}

// A file much larger than the source's buffer reads exactly as the same bytes
// in memory, records straddling every refill, and seeks back far behind the
// buffer land on the same records.
TEST(FileSource, LargeFileMatchesMemoryAcrossRefillsAndSeeks) {
    // A fixed seed gives the same stream on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    std::string bytes;
    std::vector<uint64_t> starts;
    while (bytes.size() < 5 * FileSource::kBufferSize) {
        starts.push_back(bytes.size());
        // Gives 0 to 400 items, up to the limit, so a polyline takes between 4 and 1604 bytes and
        // the buffer's edges fall at varying places inside records.
        int n = static_cast<int>(rng() % 401);
        std::vector<int32_t> items(n);
        for (auto& v : items) v = static_cast<int32_t>(rng());
        if (rng() % 4 == 0) {
            int len = static_cast<int>(rng() % 2003);
            std::string text(len, '\0');
            for (auto& c : text) c = static_cast<char>(rng());
            tb::dad::test::append(bytes, {kText, 3, {1, 2, len}, text});
        } else {
            tb::dad::test::append(bytes, {kPolyline, static_cast<int16_t>(n), items, ""});
        }
    }
    write_file("large.dad", bytes);
    FileSource file;
    ASSERT_TRUE(file.open("large.dad"));
    MemorySource mem(bytes);
    RecordReader fr(file), mr(mem);
    Record a, b;
    // Both readers advance in step, and ASSERT stops at the first difference, since every later
    // record would be misplaced too.
    for (uint64_t start : starts) {
        ASSERT_EQ(fr.read(a), ReadStatus::record) << fr.error().message;
        ASSERT_EQ(mr.read(b), ReadStatus::record);
        ASSERT_EQ(a.offset, start);
        ASSERT_EQ(a.opcode, b.opcode);
        ASSERT_EQ(std::vector<int32_t>(a.arguments().begin(), a.arguments().end()),
                  std::vector<int32_t>(b.arguments().begin(), b.arguments().end()));
        ASSERT_EQ(text_of(a), text_of(b));
    }
    EXPECT_EQ(fr.read(a), ReadStatus::end);

    // The file source is at its end here, so the first seek goes back over almost the whole file.
    // The others move forward, back to the very first record, and on to the last.
    for (size_t i : {size_t{3}, starts.size() / 2, size_t{0}, starts.size() - 1}) {
        ASSERT_TRUE(file.seek(starts[i]));
        ASSERT_TRUE(mem.seek(starts[i]));
        ASSERT_EQ(fr.read(a), ReadStatus::record);
        ASSERT_EQ(mr.read(b), ReadStatus::record);
        EXPECT_EQ(a.offset, starts[i]);
        EXPECT_EQ(a.raw_count, b.raw_count);
        EXPECT_EQ(text_of(a), text_of(b));
    }
    // One byte past the end is refused, while the end itself is a valid position from which a read
    // reports the end.
    EXPECT_FALSE(file.seek(bytes.size() + 1));
    EXPECT_FALSE(mem.seek(bytes.size() + 1));
    EXPECT_TRUE(file.seek(bytes.size()));
    EXPECT_EQ(fr.read(a), ReadStatus::end);
}

TEST(FileSource, ReadsFromAnOpenDescriptorAndReportsMissingFiles) {
    std::string bytes = stream({{kPen, 1, {2}, ""}, {kPen, 1, {3}, ""}});
    write_file("fd.dad", bytes);
    int fd = ::open("fd.dad", O_RDONLY);
    ASSERT_GE(fd, 0);
    // Moves the descriptor to the second pen record before the source sees it.
    ASSERT_EQ(::lseek(fd, 8, SEEK_SET), 8);
    {
        // The source starts at the descriptor's current position, and offsets still count from the
        // start of the file, hence 8. The inner scope destroys the source before the descriptor is
        // closed below.
        FileSource src(fd);
        RecordReader reader(src);
        Record r;
        ASSERT_EQ(reader.read(r), ReadStatus::record);
        EXPECT_EQ(r.offset, 8u);
        EXPECT_EQ(r.args[0], 3);
    }
    EXPECT_EQ(::close(fd), 0);  // still open: the source did not own it

    FileSource missing;
    EXPECT_FALSE(missing.open("no-such.dad"));
    EXPECT_NE(missing.io_error().find("no-such.dad"), std::string::npos);

    // A directory left by an earlier run is accepted, so the test can be repeated in the same
    // place.
    ASSERT_TRUE(::mkdir("dir.dad", 0755) == 0 || errno == EEXIST);
    FileSource directory;
    // POSIX lets a directory be opened read-only and fails only the later reads, so open has to
    // refuse it itself and leave the source closed.
    EXPECT_FALSE(directory.open("dir.dad"));
    EXPECT_FALSE(directory.is_open());
    EXPECT_NE(directory.io_error().find("dir.dad"), std::string::npos);
}
