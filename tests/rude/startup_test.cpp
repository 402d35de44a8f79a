/*
 * Drives the configuration editor with scripted keystrokes and checks how it starts, finds or
 * creates its plotter table, and ends. Each test prepares files under home_, passes the keys to
 * run() and compares the returned exit status. Screens captured while the program waits for input
 * collect in waits_, console text in output_, and the table is read back from disk. Since waits_
 * is indexed by position, tests that inspect screens from repeated runs clear it before each one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rude_fixture.hpp"

using namespace tb;
using tb::test::row_text;
using tb::test::read_file;
using tb::test::write_file;
namespace fs = std::filesystem;

namespace {

// Builds a full 80-column window row: 78 columns of text between two borders. Shorter text is
// padded, so inner(" > ") holds 75 trailing blanks, and longer text is cut at 78. The count is in
// bytes, so the text must be plain ASCII; the multi-byte borders are added after the resize for
// that reason.
std::string inner(const std::string& text) {
    std::string s = text;
    s.resize(78, ' ');
    return "║" + s + "║";
}

class RudeStartup : public test::RudeTest {};

TEST_F(RudeStartup, BannerAndCommandWindow) {
    set_cfg("1\n0 -1 0\n");
    EXPECT_EQ(run("QUIT\n"), 0);
    const TextScreen& s = waits_.at(0);
    EXPECT_NE(row_text(s, 0).find("═ TAMBRIX RUDE, Version 1.1 ═"), std::string::npos);
    EXPECT_NE(row_text(s, 11).find("═ Main Command Window ═"), std::string::npos);
    EXPECT_EQ(row_text(s, 7), inner("  Compatible with TAMBRIX-PLOT Version 2.2 or later."));
    EXPECT_EQ(row_text(s, 12), inner(""));
    EXPECT_EQ(row_text(s, 13), inner(" > "));
    // Column comes first, then row. One sample lies in the banner above row 11 and the other in
    // the command window below it.
    EXPECT_EQ(cell_attr(s.at(40, 5)), 0x1F);
    EXPECT_EQ(cell_attr(s.at(40, 20)), 0x1F);
    // The border takes column 0 and " > " columns 1 to 3, so typing starts at column 4.
    EXPECT_EQ(s.cursor_col(), 4);
    EXPECT_EQ(s.cursor_row(), 13);
}

// The banner's bottom border names the file being edited, wherever it was
// found or made, its start cut off when the path is too long for the border.
TEST_F(RudeStartup, BannerShowsThePathOfTheFileBeingEdited) {
    const fs::path deep = home_ / "bin" / std::string(70, 'd');
    // The border holds 74 characters; a longer path keeps its last 71 after "...".
    // The scratch directory may itself be that long, wherever the build lies.
    const auto border_form = [](const fs::path& p) {
        // An 80-character path loses its first 9 characters and becomes "..." plus 71, which is 74
        // again. The size test also keeps the subtraction from going below zero.
        const std::string s = p.string();
        return s.size() <= 74 ? s : "..." + s.substr(s.size() - 71);
    };
    struct Case {
        std::string where;     // where tb-plot.cfg is put; empty: none, made at start-up
        std::string keys;
        std::string shown;     // expected between the blanks in the border
    } cases[] = {
        {"tb-plot.cfg", "QUIT\n", border_form(home_ / "tb-plot.cfg")},
        {"bin/tb-plot.cfg", "QUIT\n", border_form(home_ / "bin" / "tb-plot.cfg")},
        {"", "y\n\nQUIT\n", border_form(home_ / "tb-plot.cfg")},
        {"deep", "QUIT\n", border_form(deep / "tb-plot.cfg")},
    };
    // Declared outside the loop so that the changed PATH is still in force when run() is called
    // after the branch that sets it. It then stays set, so the "deep" case has to come last.
    std::optional<test::ScopedEnv> path;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Files left by the previous case would be found again, and the creation case would never
        // be asked its question. Removing a file that is not there is no error.
        fs::remove(home_ / "tb-plot.cfg");
        fs::remove(home_ / "bin" / "tb-plot.cfg");
        if (c.where == "deep") {
            fs::create_directories(deep);
            write_file(deep / "tb-plot.cfg", "1\n0 -1 0\n");
            path.emplace("PATH", deep.string());
        } else if (!c.where.empty()) {
            write_file(home_ / c.where, "1\n0 -1 0\n");
        }
        waits_.clear();
        EXPECT_EQ(run(c.keys), 0);
        // The last wait is the command prompt in every case; the creation case has two earlier
        // waits, for the answer and for the key. Row 10 is the banner's bottom border, directly
        // above the command window.
        const std::string border = row_text(waits_.back(), 10);
        EXPECT_NE(border.find("═ " + c.shown + " ═"), std::string::npos) << border;
        EXPECT_NE(row_text(waits_.back(), 0).find("═ TAMBRIX RUDE, Version 1.1 ═"), std::string::npos);
    }
}

TEST_F(RudeStartup, DecliningCreationEndsWithoutAFile) {
    // A leading blank before the y, an empty line and the end of the input all count as a refusal,
    // and refusing still exits with status 0.
    for (const char* answer : {"N\n", "no\n", "\n", " y\n", ""}) {
        SCOPED_TRACE(answer);
        waits_.clear();
        EXPECT_EQ(run(answer), 0);
        EXPECT_FALSE(fs::exists(home_ / "tb-plot.cfg"));
        EXPECT_EQ(output_, "\n\nProgram aborted by user - returning to DOS.\n\n");
    }
    // This is the screen of the last answer, the empty input, because the list was cleared before
    // that run.
    const TextScreen& w = waits_.at(0);
    EXPECT_NE(row_text(w, 0).find("═ TAMBRIX RUDE Warning Window ═"), std::string::npos);
    EXPECT_EQ(row_text(w, 2), inner("  Unable to find system configuration file"));
    EXPECT_EQ(row_text(w, 3), inner("  TB-PLOT.CFG. O.K. to create one in the current"));
    EXPECT_EQ(row_text(w, 4), inner("  DOS directory ? (y = yes, n = no) ....."));
    EXPECT_EQ(cell_attr(w.at(5, 2)), 0x60);
}

TEST_F(RudeStartup, AgreeingCreatesTheDefaultFileWhichQuitKeeps) {
    EXPECT_EQ(run("yes\n\nQUIT\n"), 0);
    EXPECT_EQ(cfg(), "1\n0 -1 0\n");
    ASSERT_EQ(waits_.size(), 3u);  // the answer, the key, the command
    EXPECT_EQ(row_text(waits_[1], 6), inner("  Default configuration (Plotter 1 = C.G.A.,  E.G.A. or V.G.A.) selected."));
    EXPECT_EQ(row_text(waits_[1], 8), inner("  Press any key to continue ....."));
    EXPECT_NE(row_text(waits_[2], 0).find(" TAMBRIX RUDE, Version 1.1 "), std::string::npos);  // the banner is back
    EXPECT_EQ(output_, "\n\nProgram aborted by user - returning to DOS.\n\n");

    // Without the file the next run asks again. The two 6s typed after ADD are stored as 5 5, and
    // the leading count rises to 2.
    fs::remove(home_ / "tb-plot.cfg");
    EXPECT_EQ(run("Y\n\nADD\n6\n6\nn\nEND\n"), 0);
    EXPECT_EQ(cfg(), "2\n0 -1 0\n5 5 0\n");
}

TEST_F(RudeStartup, CreationThatFailsSaysSoAndLeavesWhatIsThere) {
    // A dangling link: nothing to read, and nothing may be written through it.
    fs::create_symlink(home_ / "elsewhere" / "tb-plot.cfg", home_ / "tb-plot.cfg");
    EXPECT_EQ(run("y\n\n"), 2);
    // rfind with position 0 tests for a prefix, because the system's reason follows the message.
    EXPECT_EQ(output_.rfind("\n\nFailed to create configuration file - returning to DOS.\n\n", 0), 0u) << output_;
    EXPECT_NE(output_.find("File exists"), std::string::npos) << output_;
    // is_symlink looks at the link itself, whereas exists would follow it and report false for a
    // dangling one.
    EXPECT_TRUE(fs::is_symlink(home_ / "tb-plot.cfg"));
    EXPECT_FALSE(fs::exists(home_ / "elsewhere"));
}

TEST_F(RudeStartup, ADamagedFileIsShownAndLeftAlone) {
    struct Case {
        std::string text, error;
    } cases[] = {
        {"two\n0 -1 0\n", "TB-PLOT.CFG does not begin with the number of plotters."},
        {"2\n0 -1 0\n2 0 0 " + std::string(64, 'x') + "\n",
         "TB-PLOT.CFG line 3: device configuration file name longer than 63 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        set_cfg(c.text);
        waits_.clear();
        EXPECT_EQ(run("\nEND\n"), 2);
        EXPECT_EQ(cfg(), c.text);
        ASSERT_EQ(waits_.size(), 1u);  // the key of the Error Window, and no command read
        const TextScreen& e = waits_[0];
        EXPECT_NE(row_text(e, 0).find(" TAMBRIX RUDE Error Window "), std::string::npos);
        EXPECT_EQ(row_text(e, 2), inner("  TB-PLOT.CFG cannot be used as it stands:"));
        // The second error has 77 characters, 79 with its indent, so inner() cuts the expectation
        // to the 78 that fit on the first row.
        EXPECT_EQ(row_text(e, 3), inner("  " + c.error));
        EXPECT_EQ(cell_attr(e.at(5, 3)), 0x4F);
        // Indent, parentheses and at most 73 path characters make 77 columns, so the path never
        // wraps. The console text below carries the path uncut.
        const std::string path = (home_ / "tb-plot.cfg").string();
        // One line however long the path: its start cut off behind "...".
        const std::string shown = path.size() <= 73 ? path : "..." + path.substr(path.size() - 70);
        // The first error needs 2 + 55 = 57 columns, leaving the path on row 4; the second needs
        // 79, wraps, and pushes it to row 5.
        const int path_row = 2 + c.error.size() > 78 ? 5 : 4;  // after the error, wrapped when long
        EXPECT_EQ(row_text(e, path_row), inner("  (" + shown + ")"));
        EXPECT_EQ(output_, "\n\n" + c.error + "\n(" + path +
                               ")\nProgram aborted - TB-PLOT.CFG left unchanged - returning to DOS.\n\n");
    }

    // Found deep along PATH: the window still starts with its heading.
    fs::remove(home_ / "tb-plot.cfg");
    // The directory name and file name alone make 82 characters, so the path is certain to be
    // shortened and only the cut form is expected below.
    const fs::path deep = home_ / "bin" / std::string(70, 'd');
    fs::create_directories(deep);
    write_file(deep / "tb-plot.cfg", cases[0].text);
    test::ScopedEnv path("PATH", deep.string());
    waits_.clear();
    EXPECT_EQ(run("\nEND\n"), 2);
    ASSERT_EQ(waits_.size(), 1u);
    EXPECT_EQ(row_text(waits_[0], 2), inner("  TB-PLOT.CFG cannot be used as it stands:"));
    const std::string full = (deep / "tb-plot.cfg").string();
    EXPECT_EQ(row_text(waits_[0], 4), inner("  (..." + full.substr(full.size() - 70) + ")"));
}

TEST_F(RudeStartup, AFileFoundAlongPathIsRewrittenThere) {
    write_file(home_ / "bin" / "tb-plot.cfg", "2\n0 -1 0\n1 -1 0\n");
    // Deleting the first entry must lower the count to 1 and keep the other row, without a second
    // table appearing in home_.
    EXPECT_EQ(run("DEL 1\nEND\n"), 0);
    EXPECT_EQ(read_file(home_ / "bin" / "tb-plot.cfg"), "1\n1 -1 0\n");
    EXPECT_FALSE(fs::exists(home_ / "tb-plot.cfg"));
}

TEST_F(RudeStartup, AStoreThatFailsIsReportedAndTheOldFileKept) {
    fs::create_directory(home_ / "cfgdir");
    write_file(home_ / "cfgdir" / "tb-plot.cfg", "1\n0 -1 0\n");
    ::setenv("PATH", (home_ / "cfgdir").c_str(), 1);
    // The directory goes away while the table is being edited.
    on_wait_ = [this](std::size_t n) {
        // The rename must happen once only, as a repeat would find no source. Moving the directory
        // instead of deleting it keeps the old table available for comparison.
        if (n == 1) fs::rename(home_ / "cfgdir", home_ / "moved");
    };
    EXPECT_EQ(run("ADD\n2\nEND\n"), 2);
    EXPECT_EQ(read_file(home_ / "moved" / "tb-plot.cfg"), "1\n0 -1 0\n");
    EXPECT_EQ(output_.find("New parameters saved"), std::string::npos) << output_;
    EXPECT_NE(output_.find("Failed to store TB-PLOT.CFG in " + (home_ / "cfgdir" / "tb-plot.cfg").string()),
              std::string::npos)
        << output_;
    EXPECT_NE(output_.find("The new parameters were NOT saved; TB-PLOT.CFG is as it was - returning to DOS.\n\n"),
              std::string::npos)
        << output_;
}

TEST_F(RudeStartup, MoreThanSixteenPlottersAreCutWithANotice) {
    std::string text = "18\n";
    for (int i = 0; i < 18; ++i) text += "1 -1 0\n";
    set_cfg(text);
    EXPECT_EQ(run("END\n"), 0);
    // The notice takes row 13, where the prompt stands after an ordinary start.
    EXPECT_EQ(row_text(waits_.at(0), 13), inner("  TB-PLOT.CFG lists 18 plotters; only the first 16 are used."));
    // END writes back only what was kept, so both the count and the rows shrink from 18 to 16 on
    // disk.
    std::string kept = "16\n";
    for (int i = 0; i < 16; ++i) kept += "1 -1 0\n";
    EXPECT_EQ(cfg(), kept);
}

}  // namespace
