// One small host file per record kind and the DAD records it must give
// (between the first plot size and the final page end, in dadtool's form).
#include <gtest/gtest.h>

#include <algorithm>

#include "zavi_fixture.hpp"

using namespace tb::zavi;
using namespace tb::zavi::test;

namespace {

// Checks what host records turn into by converting short host texts and comparing the resulting
// DAD records as text. The table holds the plain cases: a row's host text is put behind a common
// GLO line, passed through drawn(), and compared with the row's whole record list, so order and
// repeated attributes count as much as values. The separate tests at the end call convert() where
// the notes are needed as well, and take the records from its output with records_of(). Rows pass
// nothing to each other, so they can be added or moved freely.
struct Case {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as gtest demands.
    const char* name;
    const char* host;  // after a GLO line of a 100 x 50 mm sheet
    // The complete expected output in order; an empty list means that the host text must write
    // nothing, not even a pen or line style.
    std::vector<std::string> records;
};

// Each expected record is its type, the number of values, then the values. Host lengths in mm
// become tenths of a mm, cut off rather than rounded: LI 10 20 30 20 gives 100 200 300 200, and a
// width of 0.35 gives 3. The count for a text record covers x, y and the text length but not the
// text; that length includes the closing zero byte, so "hello world" from AS, with its line end,
// has 11 + 2 = 13. Attribute records come just before the first output that needs them and again
// only after a change, so a row that draws twice in one style lists it once.
const std::vector<Case> kCases = {
    // Lines and pens.
    {"li_defaults", "li  10 20 30 20\n", {"11 1 1", "14 2 1 0", "1 4 100 200 300 200"}},
    {"li_keeps_the_current_style", "SL  3 0.5\nLI  0 0 10 0\n", {"11 1 1", "14 2 3 5", "1 4 0 0 100 0"}},
    {"li_own_style_then_back", "LI  0 0 10 0 3 0.5\nLI  10 0 10 10\n",
     {"11 1 1", "14 2 3 5", "1 4 0 0 100 0", "14 2 1 0", "1 4 100 0 100 100"}},
    {"mo_invisible", "MO  0 0 10 10\n", {"11 1 1", "14 2 0 0", "1 4 0 0 100 100"}},
    {"pe_special_values", "PE  16\nLI  0 0 1 0\nPE  5\nLI  1 0 2 0\nPE  0\nLI  2 0 3 0\n",
     {"11 1 0", "14 2 1 0", "1 4 0 0 10 0", "11 1 5", "1 4 10 0 20 0", "11 1 1", "1 4 20 0 30 0"}},
    {"sl_type_and_width", "SL  2 0.35\nLI  0 0 1 0\nSL  3\nLI  1 0 2 0\n",
     {"11 1 1", "14 2 2 3", "1 4 0 0 10 0", "14 2 3 0", "1 4 10 0 20 0"}},
    // Rectangles and areas.
    {"sh_shading_2_outline_only", "SH  10 10 20 20 2 0\n",
     {"11 1 1", "14 2 2 0", "1 10 100 100 200 100 200 200 100 200 100 100"}},
    {"sh_shading_1_pattern_9", "SH  10 10 20 20 1 0\n",
     {"15 2 9 1", "11 1 1", "14 2 1 0", "1 10 100 100 200 100 200 200 100 200 100 100", "16 0"}},
    {"sh_shading_13_type_4", "SL  1 0.5\nSH  10 10 20 20 13 4\n",
     {"15 2 3 1", "11 1 1", "14 2 4 5", "1 10 100 100 200 100 200 200 100 200 100 100", "16 0"}},
    // A shading without a predefined pair: the outline in the record's type.
    {"sh_shading_5_outline_only", "SH  10 10 20 20 5 3\n",
     {"11 1 1", "14 2 3 0", "1 10 100 100 200 100 200 200 100 200 100 100"}},
    {"ba_default_fill", "BA  10 10 20 20 3\n",
     {"15 2 -1 3", "11 1 1", "14 2 0 0", "1 10 100 100 200 100 200 200 100 200 100 100", "16 0"}},
    {"sp_area", "SPB 5 0\nLI  0 0 10 0\nLI  10 0 0 10\nLI  0 10 0 0\nSPE\nSPX 1 1\n",
     {"15 2 5 1", "11 1 1", "14 2 1 0", "1 8 0 0 100 0 0 100 0 0", "16 0"}},
    // Arcs.
    {"cu_as_given", "CU  50 25 60 25 60 25 -1\n", {"11 1 1", "14 2 1 0", "3 7 500 250 600 250 600 250 -1"}},
    {"se_three_points", "SE  0 0 20 0 10 10\n", {"11 1 1", "14 2 1 0", "3 7 100 0 0 0 200 0 1"}},
    {"se_full_circle", "SE  0 0 0 0 10 10\n", {"11 1 1", "14 2 1 0", "3 7 50 50 0 0 0 0 1"}},
    {"se_collinear_is_a_line", "SE  0 0 20 0 10 0\n", {"11 1 1", "14 2 1 0", "1 4 0 0 200 0"}},
    {"se_too_flat_is_a_line", "SE  0 0 20 0 10 0.01\n", {"11 1 1", "14 2 1 0", "1 4 0 0 200 0"}},
    // Marks.
    {"ar_arrowhead", "AR  50 25 4 0\n", {"11 1 1", "14 2 1 0", "1 6 480 230 500 250 480 270"}},
    {"ar_size_from_text_height", "CH  4 0 0 0\nAR  50 25 0 0\n",
     {"11 1 1", "14 2 1 0", "1 6 480 230 500 250 480 270"}},
    {"do_diamond", "DO  50 25 10\n", {"11 1 1", "14 2 1 0", "1 10 500 250 450 200 500 150 550 200 500 250"}},
    {"ti_horizontal_ticks", "TI  20 0 10 5 2.5 2\n",
     {"11 1 1", "14 2 1 0", "1 4 30 100 50 100", "1 4 30 75 50 75", "1 4 30 50 50 50", "1 4 30 25 50 25",
      "1 4 30 0 50 0"}},
    {"ti_vertical_ticks", "TI  11 0 10 5 5 2\n",
     {"11 1 1", "14 2 1 0", "1 4 0 50 0 70", "1 4 50 50 50 70", "1 4 100 50 100 70"}},
    // A step of 0 or below draws the first tick only.
    {"ti_step_zero_one_tick", "TI  11 0 10 5 0 2\n", {"11 1 1", "14 2 1 0", "1 4 0 50 0 70"}},
    {"ti_negative_step_one_tick", "TI  20 0 10 5 -1 2\n", {"11 1 1", "14 2 1 0", "1 4 30 100 50 100"}},
    // Lettering.
    {"ch_and_as", "CH  3 2 0 0\nAS  5 5 hello world\n",
     {"11 1 1", "18 1 1", "12 6 30 20 0 0 0 0", "2 3 50 50 13 \"hello world\\x0a\\x00\""}},
    {"as_three_words_and_the_line_end", "AS  5 5 one  two three\n",
     {"11 1 1", "18 1 1", "12 6 30 20 0 0 0 0", "2 3 50 50 16 \"one  two three\\x0a\\x00\""}},
    {"as_without_text_is_empty", "AS  5 5\n", {"11 1 1", "18 1 1", "12 6 30 20 0 0 0 0", "2 3 50 50 1 \"\\x00\""}},
    {"ch_without_width", "CH  3 0 0 0\nAS  0 0 a\nSY  10 10 1\n",
     {"11 1 1", "18 1 1", "12 6 30 20 0 0 0 0", "2 3 0 0 3 \"a\\x0a\\x00\"", "13 4 30 30 0 0", "4 3 85 70 1"}},
    {"po_block", "CH  3 0 0 0\nPO  10 20 3 0 0\nA\nB\nC\n",
     {"11 1 1", "18 1 1", "12 6 30 20 0 0 0 0", "2 3 100 200 2 \"A\\x00\"", "2 3 100 230 2 \"B\\x00\"",
      "2 3 100 260 2 \"C\\x00\""}},
    {"po_turned_then_restored", "CH  3 2 0 0\nPO  10 20 1 45 0\nA\nAS  10 40 B\n",
     {"11 1 1", "18 1 1", "12 6 30 20 0 45 0 0", "2 3 100 200 2 \"A\\x00\"", "12 6 30 20 0 0 0 0",
      "2 3 100 400 3 \"B\\x0a\\x00\""}},
    {"po_stops_at_the_end_of_the_file", "CH  3 0 0 0\nPO  10 20 3 0 0\nA\n",
     {"11 1 1", "18 1 1", "12 6 30 20 0 0 0 0", "2 3 100 200 2 \"A\\x00\""}},
    {"po_lines_are_never_records", "PO  10 20 2 0 0\nEN\nLI  0 0 1 1\nLI  0 0 10 0\n",
     {"11 1 1", "18 1 1", "12 6 30 20 0 0 0 0", "2 3 100 200 3 \"EN\\x00\"", "2 3 100 200 12 \"LI  0 0 1 1\\x00\"",
      "14 2 1 0", "1 4 0 0 100 0"}},
    // The advance is (3, -0.000002): sin and cos of 90 x 0.0174533.
    {"ch_angle_90_advances_along_x", "CH  3 2 90 90\nPO  10.05 20.05 2 0 0\nA\nB\n",
     {"11 1 1", "18 1 1", "12 6 30 20 0 90 90 0", "2 3 100 200 2 \"A\\x00\"", "2 3 130 200 2 \"B\\x00\""}},
    {"sy_corvan", "CH  4 0 0 0\nSY  20 30 98\nAS  0 0 x\n",
     {"11 1 1", "18 1 2", "12 6 40 40 0 0 0 1", "2 3 220 260 7 \"Corvan\\x00\"", "18 1 1", "12 6 40 27 0 0 0 0",
      "2 3 0 0 3 \"x\\x0a\\x00\""}},
    {"sy_tambrix", "CH  4 0 0 0\nSY  20 30 99\n",
     {"11 1 1", "18 1 2", "12 6 40 40 0 0 0 1", "2 3 180 260 8 \"Tambrix\\x00\""}},
    {"sy_symbol", "CH  4 4 0 0\nSY  20 30 7\n", {"11 1 1", "13 4 40 40 0 0", "4 3 180 260 7"}},
    {"fo_fonts", "FO  -2\nAS  0 0 a\nFO  21\nAS  0 0 b\n",
     {"11 1 1", "18 1 2", "12 6 30 20 0 0 0 1", "2 3 0 0 3 \"a\\x0a\\x00\"", "18 1 3", "12 6 30 20 0 0 0 0",
      "2 3 0 0 3 \"b\\x0a\\x00\""}},
    // Network charts.
    {"nd_rectangle", "GLP 0 20 10 0\nND  50 25 2 0\n",
     {"11 1 1", "14 2 1 0", "1 10 400 200 600 200 600 300 400 300 400 200"}},
    {"nd_dashed_without_field_lines", "GLP 0 20 10 0\nGLH 1 0 4\nND  50 25 -2 0\n",
     {"11 1 1", "14 2 2 0", "1 10 400 200 600 200 600 300 400 300 400 200"}},
    {"nd_octagon_needs_mode_1", "GLM 1\nGLP 30 20 10 0\nCH  4 0 0 0\nND  50 25 1 0\n",
     {"11 1 1", "14 2 1 0", "1 18 360 230 640 230 650 240 650 260 640 270 360 270 350 260 350 240 360 230"}},
    {"nd_double_outline", "GLP 0 20 10 0\nND  50 25 10 0\n",
     {"11 1 1", "14 2 1 0", "1 10 400 200 600 200 600 300 400 300 400 200",
      "1 10 395 195 605 195 605 305 395 305 395 195"}},
    {"nd_ends_field_lines_diagonals", "GLP 0 20 10 0\nGLH 1 0 4\nGLV 2 1 3\nCH  3 2 0 0\nND  50 25 210 32\n",
     {"11 1 1", "14 2 1 0", "1 10 400 200 600 200 600 300 400 300 400 200", "3 7 400 250 400 200 400 300 1",
      "1 6 600 200 650 250 600 300", "1 4 400 230 480 230", "1 4 440 230 440 290", "1 4 400 300 600 200",
      "1 4 400 200 600 300", "1 10 400 195 600 195 600 305 400 305 400 195", "3 7 400 250 400 195 400 305 1",
      "1 6 600 195 655 250 600 305"}},
    {"nd_restores_the_line_style", "GLM 1\nGLP 30 20 10 0\nCH  4 0 0 0\nSL  3 0.5\nND  50 25 1 0\nLI  0 0 1 0\n",
     {"11 1 1", "14 2 1 0", "1 18 360 230 640 230 650 240 650 260 640 270 360 270 350 260 350 240 360 230",
      "14 2 3 5", "1 4 0 0 10 0"}},
    {"cn_rounded_corner", "GLP 0 0 0 2\nCN  0 0 20 0 0 10 0\n",
     {"11 1 1", "14 2 1 0", "1 4 0 0 180 0", "3 7 180 -20 180 0 200 -20 1", "1 4 200 -20 200 -100"}},
    {"cn_square_corners", "CN  0 0 20 0 0 10 0\n", {"11 1 1", "14 2 1 0", "1 6 0 0 200 0 200 -100"}},
    {"st_step_link", "ST  0 0 50 20 5 10 1\n",
     {"11 1 1", "14 2 1 0", "1 4 0 0 0 50", "3 7 50 50 0 50 50 100 1", "1 4 50 100 450 100",
      "3 7 450 150 450 100 500 150 -1", "1 4 500 150 500 200"}},
    {"st_square_and_type_kept", "ST  0 0 50 20 0.4 10 3\nLI  0 0 1 0\n",
     {"11 1 1", "14 2 3 0", "1 8 0 0 0 100 500 100 500 200", "1 4 0 0 10 0"}},
    {"ve_with_mark", "VE  10 30 10 1 4 5 2\n",
     {"11 1 1", "14 2 2 0", "1 4 100 100 100 300", "14 2 1 0", "1 6 80 220 100 180 120 220"}},
    {"ve_short_without_mark", "VE  10 10 12 -1 4 5 2\n", {"11 1 1", "14 2 2 0", "1 4 100 100 100 120"}},
    // Clipping.
    {"wi_clip_and_unclip", "WI  1 2 3 4 1\nWI  0 0 0 0 0\n", {"23 5 10 20 30 40 1", "24 0"}},
    // Ignored lines.
    {"ignored_lines", "COM   \n\nQQ  1 2 3 4\nSG  1\nSM\nHO\nXX\nGLX 1 2 3\n", {}},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as Case.
// Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Holds no state; it only makes each table row a test of its own, so one failing row does not keep
// the others from running.
class RecordFixture : public testing::TestWithParam<Case> {};

TEST_P(RecordFixture, GivesItsRecords) {
    const Case& c = GetParam();
    // The std::string is needed because a literal and a const char* cannot be joined with +.
    EXPECT_EQ(drawn(std::string("GLO 0 100 50\n") + c.host), c.records);
}

// Names the tests after their rows instead of numbering them, so a single record kind can be
// picked with a gtest filter and names survive a reordering of the table.
INSTANTIATE_TEST_SUITE_P(Zavi, RecordFixture, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The open cases: each gives its records above and a note naming its line.
TEST(ZaviRecords, OpenCasesAreNotedWithTheirLine) {
    const Conversion c = convert("GLO 0 100 50\nTI  11 0 10 5 0 2\nAS  5 5\nPO  0 0 3 0 0\nA\n");
    // Must be an ASSERT: with fewer notes, the indexing below would read past the end of the
    // vector.
    ASSERT_EQ(c.diagnostics.size(), 3u);
    EXPECT_EQ(c.diagnostics[0].line, 2);
    EXPECT_EQ(c.diagnostics[0].message, "TI record: step 0 is not positive; one tick drawn");
    EXPECT_EQ(c.diagnostics[1].line, 3);
    EXPECT_EQ(c.diagnostics[1].message, "AS record without a text; an empty text written");
    EXPECT_EQ(c.diagnostics[2].line, 4);
    EXPECT_EQ(c.diagnostics[2].message, "PO record: the file ends after 1 of its 3 text lines");
}

// From 0 to 1e9 in steps of 1e-9 would take about 1e18 ticks, so only the limit ends the loop in
// reasonable time. The 65536 ticks that are drawn span less than 0.0001 mm, far below one plot
// unit, yet each must still give its own record.
TEST(ZaviRecords, TinyStepStopsAtTheTickLimit) {
    const Conversion c = convert("GLO 0 100 50\nTI  11 0 1e9 5 1e-9 2\n");
    const std::vector<std::string> r = records_of(c.dad);
    // rfind with position 0 tests for a prefix only. The blank after the 4 belongs to it and
    // selects lines of two points; a style record such as "14 2 1 0" does not match.
    EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const std::string& l) { return l.rfind("1 4 ", 0) == 0; }),
              65536);
    // One note stands for all the ticks left out, not one for each.
    ASSERT_EQ(c.diagnostics.size(), 1u);
    EXPECT_EQ(c.diagnostics[0].message, "TI record: more than 65536 ticks; the rest are left out");
}

// The physical line has 255 + 45 = 300 characters. PO takes one text line, which ends after 255
// characters, and reading goes on from character 256 as if a new line began there.
TEST(ZaviRecords, LongTextLineGivesItsFirst255CharactersAndTheRestIsALine) {
    const std::string text(255, 'x');
    // The remainder is a valid LI record so that its being read as a line shows up as a drawn line
    // in the output.
    std::string rest = "LI  0 0 10 0";
    // Pads the 12 characters of the record with 33 blanks to 45; the trailing blanks must not
    // change how it is read.
    rest += std::string(45 - rest.size(), ' ');
    const std::vector<std::string> r = drawn("GLO 0 100 50\nPO  10 20 1 0 0\n" + text + rest + "\n");
    // Pen, font, character size, text, line style and line make six records; the ASSERT also
    // guards the indexes 3 and 5.
    ASSERT_EQ(r.size(), 6u);
    // The length is 256 because the closing zero byte is counted with the 255 characters.
    EXPECT_EQ(r[3], "2 3 100 200 256 \"" + text + "\\x00\"");
    EXPECT_EQ(r[5], "1 4 0 0 100 0");
}

}  // namespace
