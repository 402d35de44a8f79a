// Host lines, fields and the look-ahead searches.
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "zavi/field_scan.hpp"
#include "zavi/host_text.hpp"

using namespace tb::zavi;

namespace {

TEST(ZaviFieldScan, ReadsLikeTheScanFormats) {
    FieldScan f("  12.5 -3 1e2 .5 word 7x");
    EXPECT_EQ(f.integer(), 12);  // %d stops at the point...
    EXPECT_DOUBLE_EQ(f.real(), 0.5);  // ...and %lf takes it up
    EXPECT_DOUBLE_EQ(f.real(), -3);
    EXPECT_DOUBLE_EQ(f.real(), 100);
    EXPECT_DOUBLE_EQ(f.real(), 0.5);
    EXPECT_EQ(f.word(), "word");
    EXPECT_EQ(f.integer(), 7);
    EXPECT_FALSE(f.malformed() || f.missing());
    EXPECT_EQ(f.integer(), 0);  // "x"
    EXPECT_TRUE(f.malformed());
    EXPECT_EQ(f.failed_field(), 8);
    EXPECT_DOUBLE_EQ(f.real(), 0);  // nothing after a failed field is read
    EXPECT_EQ(f.converted(), 7);

    // As sscanf reads them: %d narrowed from a saturated long, an exponent
    // without digits taken up with the number.
    FieldScan g("99999999999 -99999999999 1e 2");
    EXPECT_EQ(g.integer(), 1215752191);
    EXPECT_EQ(g.integer(), -1215752191);
    EXPECT_DOUBLE_EQ(g.real(), 1);
    EXPECT_EQ(g.word(), "2");
    EXPECT_EQ(g.integer(), 0);
    EXPECT_TRUE(g.missing());
    for (const char* bad : {"-", ".", "+.e1", "e5"}) {
        FieldScan h(bad);
        h.real();
        EXPECT_TRUE(h.malformed()) << bad;
    }
}

TEST(ZaviFieldScan, PaddedLinesAndRecordFields) {
    EXPECT_EQ(padded_line("LI  1 2\n"), "LI  1 2 0 0 0 0 0\n");
    EXPECT_EQ(padded_line("LI"), "LI 0 0 0 0 0\n");
    FieldScan f = record_fields("LI  10 20");
    EXPECT_DOUBLE_EQ(f.real(), 10);
    EXPECT_EQ(record_fields("LI").converted(), 0);
    EXPECT_TRUE(begins_with_nocase("glh 1", "GLH"));
    EXPECT_FALSE(begins_with_nocase("G", "GL"));
}

TEST(ZaviHostText, LinesPiecesAndPositions) {
    HostText h(std::string(300, 'a') + "\nb\r\nc\rd\n" + std::string(254, 'e') + "\nlast");
    std::string line;
    ASSERT_TRUE(h.read_line(line));
    EXPECT_EQ(line, std::string(255, 'a'));
    EXPECT_EQ(h.last_line(), 1);
    ASSERT_TRUE(h.read_line(line));
    EXPECT_EQ(line, std::string(45, 'a') + "\n");
    EXPECT_EQ(h.last_line(), 1);
    const HostPosition at_b = h.tell();
    ASSERT_TRUE(h.read_line(line));
    EXPECT_EQ(line, "b\n");
    EXPECT_EQ(h.last_line(), 2);
    ASSERT_TRUE(h.read_line(line));
    EXPECT_EQ(line, "c\rd\n");  // a lone CR is part of the line
    ASSERT_TRUE(h.read_line(line));
    EXPECT_EQ(line.size(), 255u);  // 254 characters and the line end fit
    ASSERT_TRUE(h.read_line(line));
    EXPECT_EQ(line, "last");
    EXPECT_EQ(h.last_line(), 5);
    EXPECT_FALSE(h.read_line(line));
    h.seek(at_b);
    ASSERT_TRUE(h.read_line(line));
    EXPECT_EQ(line, "b\n");
    EXPECT_EQ(h.last_line(), 2);
}

// 255 characters with the line feed are one line; one more character, and
// the LF (or the last character and the LF) come as a line of their own.
TEST(ZaviHostText, LinesAtTheLengthLimit) {
    struct Case {
        std::size_t length;  // characters before the LF
        std::vector<std::string> lines;
    } cases[] = {
        {254, {std::string(254, 'a') + "\n", "next\n"}},
        {255, {std::string(255, 'a'), "\n", "next\n"}},
        {256, {std::string(255, 'a'), "a\n", "next\n"}},
    };
    for (const Case& c : cases) {
        for (const char* end : {"\n", "\r\n"}) {
            SCOPED_TRACE(std::to_string(c.length) + (end[0] == '\r' ? " CR LF" : " LF"));
            HostText h(std::string(c.length, 'a') + end + "next" + end);
            std::vector<std::string> got;
            std::string line;
            while (h.read_line(line)) got.push_back(line);
            EXPECT_EQ(got, c.lines);
        }
    }
}

// A line is its text up to its first NUL, wherever the NUL lies (inside or
// past the first eight bytes, in the first or the second piece of a long
// line); the line still ends at its line feed, and the next line follows.
TEST(ZaviHostText, LineEndsAtItsFirstNul) {
    for (std::size_t at : {0u, 1u, 7u, 8u, 9u, 16u, 200u, 254u, 260u}) {
        SCOPED_TRACE(at);
        std::string text(270, 'x');
        text[at] = '\0';
        text += "\nnext\n";
        HostText h(text);
        std::string line;
        ASSERT_TRUE(h.read_line(line));
        EXPECT_EQ(line, std::string(std::min<std::size_t>(at, 255), 'x'));
        ASSERT_TRUE(h.read_line(line));  // the rest of the long line, a piece of its own
        EXPECT_EQ(line, at >= 255 ? std::string(at - 255, 'x') : std::string(15, 'x') + "\n");
        ASSERT_TRUE(h.read_line(line));
        EXPECT_EQ(line, "next\n");
    }
}

TEST(ZaviHostText, LookAheadSearches) {
    HostText h("LI  0 0 1 1\nPO  0 0 2\nGLO 1 2 3\nPA  3\nglo 0 100 50\nPA  2\nLI  x\nEOF\nPA  2\n");
    std::string line;
    h.read_line(line);
    const HostPosition start = h.tell();
    // The text lines of the PO record are skipped: "GLO 1 2 3" is text.
    const std::optional<SheetSize> sheet = sheet_lookahead(h);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width, 100);
    EXPECT_EQ(sheet->height, 50);
    EXPECT_EQ(h.tell().offset, start.offset);
    // Page search: found, the file stays after its line.
    EXPECT_TRUE(page_search(h, 2));
    h.read_line(line);
    EXPECT_EQ(line, "LI  x\n");
    // Not found: the position is restored.
    const HostPosition here = h.tell();
    EXPECT_FALSE(page_search(h, 7));
    EXPECT_EQ(h.tell().offset, here.offset);
    skip_to_end_of_drawing(h);
    h.read_line(line);
    EXPECT_EQ(line, "PA  2\n");
    // No GLO line: the file is left at its end.
    EXPECT_FALSE(sheet_lookahead(h));
    EXPECT_TRUE(h.at_end());
}

// A file is read through a buffer of its own: lines, CR LF pairs and
// positions that straddle the buffer's edges read as they do from memory.
TEST(ZaviHostText, FileReadsAsMemoryAcrossBufferEdges) {
    std::string text;
    for (int i = 0; text.size() < 300000; ++i) {
        text += "LI  " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 7 % 300), 'x');
        text += i % 3 == 0 ? "\r\n" : (i % 5 == 0 ? "\r" : "\n");
    }
    std::ofstream("edges.tbx", std::ios::binary) << text;
    const int fd = ::open("edges.tbx", O_RDONLY);
    ASSERT_GE(fd, 0);
    HostText from_file(fd), from_memory(text);
    std::string a, b;
    std::vector<HostPosition> marks;
    long lines = 0;
    while (from_memory.read_line(b)) {
        ASSERT_TRUE(from_file.read_line(a)) << "line " << lines;
        ASSERT_EQ(a, b) << "line " << lines;
        ASSERT_EQ(from_file.last_line(), from_memory.last_line());
        if (++lines % 97 == 0) marks.push_back(from_file.tell());
    }
    EXPECT_FALSE(from_file.read_line(a));
    EXPECT_TRUE(from_file.io_error().empty());
    // Going back to noted places, as the look-aheads do.
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        from_file.seek(*it);
        from_memory.seek(*it);
        from_file.read_line(a);
        from_memory.read_line(b);
        ASSERT_EQ(a, b) << "at " << it->offset;
        EXPECT_EQ(from_file.last_line(), it->line);
    }
    ::close(fd);
}

}  // namespace
