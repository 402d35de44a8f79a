/*
 * Checks how the plotter table's text, a count followed by one line per plotter, is read into a
 * PlotterTable, searched and written back. parse_plotter_table fills a whole table, from which
 * select_plotter picks a plotter numbered from 1, while parse_plotter_entry goes straight from the
 * text to one entry. Both lookups fall back to plotter 1 when the number is out of range, and
 * their result says so. Tables and entries are input as well as output, because numbers a line
 * does not supply keep their old values; that is why some tests fill them with odd values first.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/config_reader.hpp"
#include "config/plotter_table.hpp"

using namespace tb;

namespace {

// EXPECT rather than ASSERT, because ASSERT macros need a function returning void. After a failed
// parse the caller still gets a table and its own checks run on.
PlotterTable parse_ok(std::string_view text) {
    PlotterTable t;
    LoadResult r = parse_plotter_table(text, t);
    EXPECT_EQ(r.status, LoadStatus::Loaded) << r.error;
    return t;
}

PlotterEntry entry(int16_t type, int16_t port, int16_t paper, std::string name) {
    return PlotterEntry{type, port, paper, std::move(name)};
}

}  // namespace

TEST(PlotterTableRead, EntriesAndTheirNames) {
    PlotterTable t = parse_ok("4\n0 -1 0\n3 0 103 calcomp.cfg\n2 5 0 None\n1 -1 0\r\n");
    ASSERT_EQ(t.count, 4);
    // The four leading blanks mark an entry without a file name. A name read from a line has no
    // leading blanks, so a file really called None stays distinct from the mark.
    EXPECT_EQ(t.entries[0], entry(0, -1, 0, "    None"));
    EXPECT_EQ(t.entries[1], entry(3, 0, 103, "calcomp.cfg"));
    EXPECT_EQ(t.entries[2], entry(2, 5, 0, "None"));  // an ordinary name
    EXPECT_EQ(t.entries[3], entry(1, -1, 0, "    None"));  // CR LF line end

    PlotterSelection s;
    EXPECT_TRUE(select_plotter(t, 2, s));
    EXPECT_EQ(s.plotter_number, 2);
    EXPECT_EQ(s.device_type, 3);
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.roll, 1);
    // Paper 103 comes apart into roll 1 and paper index 3.
    EXPECT_EQ(s.paper_index, 3);
}

TEST(PlotterTableRead, FieldsAreScannedLikeScanf) {
    // Fields need no blank between them when a number ends at a non-digit.
    PlotterTable t = parse_ok("3\n  2\t4  0   tb-hpgl.cfg  extra\n1-2-3x\n+5 +0 -0\n");
    // Blanks and tabs before a field are skipped, and the name ends at the next blank, so the word
    // after it is dropped.
    EXPECT_EQ(t.entries[0], entry(2, 4, 0, "tb-hpgl.cfg"));
    // In 1-2-3x each minus sign ends one number and starts the next, and x ends the third: 1, -2,
    // -3, then the name x.
    EXPECT_EQ(t.entries[1], entry(1, -2, -3, "x"));
    EXPECT_EQ(t.entries[2], entry(5, 0, 0, "    None"));
}

TEST(PlotterTableRead, FieldsNotConvertedKeepTheEntrysValues) {
    PlotterTable t;
    for (auto& e : t.entries) e = entry(4, 3, 105, "old.cfg");
    ASSERT_EQ(parse_plotter_table("5\n2\n2 1\n2 x 7 a.cfg\n\nabc\n", t).status, LoadStatus::Loaded);
    ASSERT_EQ(t.count, 5);
    // Port 3 and paper 105 survive from the filled table, but old.cfg does not: a line without a
    // name resets the name to the mark.
    EXPECT_EQ(t.entries[0], entry(2, 3, 105, "    None"));
    EXPECT_EQ(t.entries[1], entry(2, 1, 105, "    None"));
    // Scanning stops at the x, so neither the 7 nor a.cfg is seen.
    EXPECT_EQ(t.entries[2], entry(2, 3, 105, "    None"));
    // A blank line, like one starting with letters, still uses up an entry.
    EXPECT_EQ(t.entries[3], entry(4, 3, 105, "    None"));
    EXPECT_EQ(t.entries[4], entry(4, 3, 105, "    None"));
}

TEST(PlotterTableRead, CountDecidesWhichLinesAreRead) {
    struct Case {
        const char* text;
        int count;
    } cases[] = {
        {"0\n0 -1 0\n", 0},
        {"-3\n0 -1 0\n", 0},
        {"1\n2 0 0\n9 9 9 not-a-plotter\n", 1},   // lines after N+1 ignored
        {"1\n2 0 0\nthe rest is not read", 1},
        {"3\n2 0 0\n", 1},                        // a file shorter than its count
        {"99999999999\n", 0},                     // clamped to 32767, then 16, none present
    };
    for (const auto& c : cases) {
        PlotterTable t;
        LoadResult r = parse_plotter_table(c.text, t);
        EXPECT_EQ(r.status, LoadStatus::Loaded) << c.text;
        EXPECT_EQ(t.count, c.count) << c.text;
    }
    PlotterTable t = parse_ok("1\n2 0 0\n9 9 9 not-a-plotter\n");
    EXPECT_EQ(t.entries[0], entry(2, 0, 0, "    None"));
    // The entry past the count stays as constructed, so the extra line has not leaked into the
    // table.
    EXPECT_EQ(t.entries[1], PlotterEntry{});
}

TEST(PlotterTableRead, EmptyTableSelectsPlotterOneAndSaysOutOfRange) {
    PlotterTable t = parse_ok("0\n");
    PlotterSelection s;
    // Even plotter 1 is out of range in an empty table, though 1 is also the number reported.
    for (int n : {0, 1, 2, -1}) {
        EXPECT_FALSE(select_plotter(t, n, s)) << n;
        EXPECT_EQ(s.plotter_number, 1);
    }
    t = parse_ok("2\n0 -1 0\n5 1 0\n");
    EXPECT_FALSE(select_plotter(t, 3, s));
    EXPECT_EQ(s.plotter_number, 1);
    // The fallback copies plotter 1's own values, not just its number.
    EXPECT_EQ(s.device_type, 0);
    EXPECT_EQ(s.port, -1);
    EXPECT_TRUE(select_plotter(t, 2, s));
    EXPECT_EQ(s.device_type, 5);
    EXPECT_EQ(s.roll, 0);
}

TEST(PlotterTableRead, CountAboveSixteenKeepsTheFirstSixteen) {
    std::string text = "20\n";
    for (int i = 0; i < 20; ++i) text += "2 " + std::to_string(i % 6) + " 0 p" + std::to_string(i + 1) + ".cfg\n";
    PlotterTable t;
    LoadResult r = parse_plotter_table(text, t);
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(t.count, 16);
    EXPECT_EQ(t.entries[15].config_name, "p16.cfg");
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_EQ(r.notices[0], "TB-PLOT.CFG lists 20 plotters; only the first 16 are used.\n");
    // The count written is the 16 entries kept, not the 20 the file claimed.
    EXPECT_EQ(render_plotter_table(t).substr(0, 3), "16\n");

    PlotterEntry e;
    // Plotter 17 is within the file's 20 but past the limit of 16, so it gets plotter 1's entry,
    // and the caller gets the same notice as from the full read.
    EntryLoad one = parse_plotter_entry(text, 17, e);
    EXPECT_EQ(one.status, EntryStatus::OutOfRange);
    EXPECT_EQ(e.config_name, "p1.cfg");
    EXPECT_EQ(one.notices, r.notices);
    EXPECT_EQ(parse_plotter_entry(text, 16, e).status, EntryStatus::Found);
    EXPECT_EQ(e.config_name, "p16.cfg");
}

TEST(PlotterTableRead, InvalidFilesLeaveTheTableAlone) {
    // The longest name accepted and the shortest one refused.
    std::string name63(63, 'n'), name64(64, 'n');
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "TB-PLOT.CFG does not begin with the number of plotters.\n"},
        {"plotters: 2\n0 -1 0\n", "TB-PLOT.CFG does not begin with the number of plotters.\n"},
        {"2\n0 -1 0\n2 0 0 " + name64 + "\n",
         "TB-PLOT.CFG line 3: device configuration file name longer than 63 characters.\n"},
    };
    for (const auto& c : cases) {
        PlotterTable t = default_plotter_table();
        LoadResult r = parse_plotter_table(c.text, t);
        EXPECT_EQ(r.status, LoadStatus::Invalid) << c.text;
        EXPECT_EQ(r.error, c.error);
        // The last case fails on its third line, after a good entry, so the count of 2 must not
        // reach the table before every line needed has passed.
        EXPECT_EQ(t.count, 1);
        EXPECT_EQ(t.entries[0], default_plotter_table().entries[0]);
    }
    PlotterTable t = parse_ok("1\n2 0 0 " + name63 + "\n");
    EXPECT_EQ(t.entries[0].config_name, name63);
    // A long name on a line that is not read does not matter.
    parse_ok("1\n2 0 0\n2 0 0 " + name64 + "\n");
}

TEST(PlotterTableRead, LongLinesCountAsOneLine) {
    // Only 255 characters are scanned: a field starting beyond them is not seen,
    // a name reaching past them is measured in full, and the next line is the
    // next entry either way.
    std::string pad(260, ' ');
    // The name starts after 5 + 260 = 265 characters, beyond the scanned part, so the entry has
    // none.
    PlotterTable t = parse_ok("2\n2 0 0" + pad + "far.cfg\n5 1 0 near.cfg\n");
    EXPECT_EQ(t.entries[0], entry(2, 0, 0, "    None"));
    EXPECT_EQ(t.entries[1], entry(5, 1, 0, "near.cfg"));

    std::string line = "2 0 0" + std::string(240, ' ') + std::string(30, 'x');
    PlotterTable u;
    EXPECT_EQ(parse_plotter_table("1\n" + line + "\n", u).status, LoadStatus::Loaded);
    EXPECT_EQ(u.entries[0].config_name, std::string(30, 'x'));
    // The name starts at character 246, leaving 10 of its 64 characters within the first 255.
    // Measuring just those 10 would let it through.
    line = "2 0 0" + std::string(240, ' ') + std::string(64, 'x');
    EXPECT_EQ(parse_plotter_table("1\n" + line + "\n", u).status, LoadStatus::Invalid);
}

TEST(PlotterTableWrite, NamesAndNoneMarks) {
    PlotterTable t;
    t.count = 6;
    t.entries[0] = entry(0, -1, 0, "    None");
    t.entries[1] = entry(3, 0, 103, "calcomp.cfg");
    t.entries[2] = entry(2, 5, 0, "None");
    // Letter case does not matter in the mark, so this entry is written without a name too.
    t.entries[3] = entry(2, 1, 0, "    nONE");
    t.entries[4] = entry(5, 2, 0, "    Nonesuch");  // only the first eight characters count
    t.entries[5] = entry(4, 3, 101, "");
    EXPECT_EQ(render_plotter_table(t),
              "6\n0 -1 0\n3 0 103 calcomp.cfg\n2 5 0 None\n2 1 0\n5 2 0\n4 3 101\n");

    // A negative count is written as zero, with no entry lines.
    t.count = -2;
    EXPECT_EQ(render_plotter_table(t), "0\n");
}

TEST(PlotterTableWrite, WhatIsReadIsWrittenBackTheSame) {
    // Single blanks and bare line feeds are what the writer produces; other spacing would be read
    // but not come back the same.
    const char* text = "3\n0 -1 0\n3 0 103 calcomp.cfg\n2 5 0 None\n";
    EXPECT_EQ(render_plotter_table(parse_ok(text)), text);
    EXPECT_EQ(render_plotter_table(default_plotter_table()), "1\n0 -1 0\n");
}

TEST(PlotterTableWrite, StorableNames) {
    EXPECT_TRUE(valid_config_name("tb-hpgl.cfg"));
    EXPECT_TRUE(valid_config_name(std::string(63, 'a')));
    EXPECT_TRUE(valid_config_name("/opt/plot/pens.cfg"));
    // A blank or tab would end the name when the line is read again. The explicit length 3 keeps
    // the NUL inside the string, which would otherwise stop at a.
    for (std::string bad : {std::string(), std::string(64, 'a'), std::string("my pens.cfg"),
                            std::string("a\tb"), std::string("a\0b", 3)})
        EXPECT_FALSE(valid_config_name(bad)) << bad;
}

// Here a missing name comes back as an empty string, not as the blank-led mark that the table
// uses.
TEST(PlotterEntryRead, ResultsAndNames) {
    const char* text = "3\n0 -1 0\n3 0 103 calcomp.cfg\n2 4 0\n";
    struct Case {
        int n;
        EntryStatus status;
        PlotterEntry want;
    } cases[] = {
        {1, EntryStatus::Found, entry(0, -1, 0, "")},
        {2, EntryStatus::Found, entry(3, 0, 103, "calcomp.cfg")},
        {3, EntryStatus::Found, entry(2, 4, 0, "")},
        {4, EntryStatus::OutOfRange, entry(0, -1, 0, "")},
        {0, EntryStatus::OutOfRange, entry(0, -1, 0, "")},
        {-7, EntryStatus::OutOfRange, entry(0, -1, 0, "")},
    };
    for (const auto& c : cases) {
        // Stale values in every field show that the fallback to plotter 1 overwrites the whole
        // entry.
        PlotterEntry e{9, 9, 9, "stale"};
        EXPECT_EQ(parse_plotter_entry(text, c.n, e).status, c.status) << c.n;
        EXPECT_EQ(e, c.want) << c.n;
    }
}

// Without a line for plotter 1 there is nothing to fall back to, so the result is NotFound instead
// of OutOfRange.
TEST(PlotterEntryRead, NoPlotterOneAndShortFiles) {
    struct Case {
        const char* text;
        int n;
        EntryStatus status;
    } cases[] = {
        {"0\n2 0 0\n", 1, EntryStatus::NotFound},
        {"-1\n", 1, EntryStatus::NotFound},
        {"2\n", 1, EntryStatus::NotFound},           // count without lines
        {"3\n5 1 0\n", 2, EntryStatus::OutOfRange},  // plotter 2 missing: plotter 1
        {"x\n", 1, EntryStatus::Invalid},
        {"1\n2 0 0 " "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n", 1, EntryStatus::Invalid},
    };
    for (const auto& c : cases) {
        PlotterEntry e{9, 9, 9, "stale"};
        EntryLoad r = parse_plotter_entry(c.text, c.n, e);
        EXPECT_EQ(r.status, c.status) << c.text;
        // What the entry holds after NotFound or Invalid is left unchecked, so callers should not
        // rely on it.
        if (c.status == EntryStatus::OutOfRange) {
            EXPECT_EQ(e, entry(5, 1, 0, ""));
        }
        if (c.status == EntryStatus::Invalid) {
            EXPECT_FALSE(r.error.empty());
        }
    }
    // Partial line: unconverted fields keep the caller's values.
    PlotterEntry e{9, 8, 7, "stale"};
    EXPECT_EQ(parse_plotter_entry("1\n2\n", 1, e).status, EntryStatus::Found);
    // The name is the exception: stale is cleared although the line has no name.
    EXPECT_EQ(e, entry(2, 8, 7, ""));
}
