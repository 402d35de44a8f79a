// Drive letters and directory answers turned into the installation directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "setup/install_plan.hpp"
#include "setup/target_path.hpp"

namespace tb {
namespace {

// Either slash separates parts, and runs of them, leading and trailing ones collapse: "/c//" with
// "\\a\\b//c" gives "/c/a/b/c". An answer of a single backslash is the drive directory itself, and
// a root of "/" gains no second slash.
TEST(TargetPath, DirectoryAnswerJoinsTheDriveDirectory) {
    struct Case {
        const char* root;
        const char* answer;
        const char* target;
    };
    const Case cases[] = {
        {"/c", "\\PLOTS", "/c/PLOTS"},
        {"/c", "PLOTS", "/c/PLOTS"},
        {"/c/", "TAMBRIX\\PLOT\\", "/c/TAMBRIX/PLOT"},
        {"/c//", "\\\\a\\\\b//c", "/c/a/b/c"},
        {"/c", "\\", "/c"},
        {"/", "PLOT", "/PLOT"},
        {"rel", "x/y", "rel/x/y"},
        {"/c", "name with blanks\\ok", "/c/name with blanks/ok"},
    };
    for (const Case& c : cases) EXPECT_EQ(join_target(c.root, c.answer), c.target) << c.root << " " << c.answer;
}

TEST(TargetPath, UnusableDirectoryAnswers) {
    // An empty result means usable. Dots are refused only as a whole part "..", so "a..b" and
    // "..." pass, and "1:x" passes because no letter stands before the colon.
    for (const char* ok : {"PLOTS", "\\PLOTS", "a..b", "...", ".\\x", "1:x", "TB-PLOT"}) {
        EXPECT_EQ(directory_answer_problem(ok), "") << ok;
    }
    // Refused are a drive letter with colon, ".." at any position between separators, and control
    // characters.
    for (const char* bad : {"c:\\PLOTS", "C:", "..", "\\..\\x", "a/../b", "x\\..", "a\x01", "tab\there"}) {
        EXPECT_NE(directory_answer_problem(bad), "") << bad;
    }
    // The explicit length keeps the zero byte inside the string; as a plain literal it would end
    // after "a" and be usable.
    EXPECT_NE(directory_answer_problem(std::string("a\0b", 3)), "");
}

TEST(TargetPath, DriveLetterNamesItsSettingOrTheHomeDirectory) {
    const std::string here = std::filesystem::current_path().string();
    std::map<std::string, std::string> env = {{"TB_DRIVE_D", "/"}, {"HOME", here}, {"TB_DRIVE_E", ""}};
    // Captures the map by reference, so erasing HOME further down takes effect without a new
    // lookup. Null stands for a name that is not set.
    const EnvLookup lookup = [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(choose_drive("d", lookup).root, "/");
    // The first letter decides, in either case, and the rest of the answer is ignored.
    EXPECT_EQ(choose_drive("D:\\ignored", lookup).root, "/");
    EXPECT_EQ(choose_drive("cdrive", lookup).root, here);
    EXPECT_EQ(choose_drive("e", lookup).root, here);  // an empty setting counts as none
    // No letter from A to Z comes first in these, including a byte outside ASCII. Root stays empty
    // and a problem text explains why.
    for (const char* bad : {"", "1", ":", "\\", "\xe6"}) {
        const DriveChoice c = choose_drive(bad, lookup);
        EXPECT_EQ(c.root, "") << bad;
        EXPECT_NE(c.problem, "") << bad;
    }
    // With neither a setting for C nor a home directory there is nothing to fall back on.
    env.erase("HOME");
    EXPECT_EQ(choose_drive("c", lookup).root, "");
}

// Order matters as much as content, since the plan is flattened into one string. A renamed entry
// appears as source>name, so "tb-plot.nor>tb-plot.fnt" is the replacement font under the standard
// name.
TEST(InstallPlan, OrderAndVariants) {
    auto sources = [](const InstallChoices& c) {
        std::string text;
        for (const PlanEntry& e : install_plan(c)) {
            text += e.source + (e.installed_as.empty() ? "" : ">" + e.installed_as) + " ";
        }
        return text;
    };
    EXPECT_EQ(sources({}),
              "tb-plot tb-rude tb-vaze hostlink tb-export zavi2dad dadtool tb-prpl.* tb-hpgl.exa tb-doc.exa calcomp.* longaxis.cfg tb-plot.dat "
              "demoplot.tbx tb-plot.fnt tb-plot.cfg tb-plot.lib ");
    // With all choices on, both replacements appear and tb-plot.cfg is gone from the plan.
    EXPECT_EQ(sources({true, true, true}),
              "tb-plot tb-rude tb-vaze hostlink tb-export zavi2dad dadtool tb-prpl.* tb-hpgl.exa tb-doc.exa calcomp.* longaxis.cfg tb-plot.dat "
              "demoplot.tbx tb-plot.nor>tb-plot.fnt tb-plot.882>tb-plot.lib ");
    // The plotter table is the one entry whose existing copy is kept; it holds the user's own
    // configuration.
    for (const PlanEntry& e : install_plan({})) EXPECT_EQ(e.keep_existing, e.source == "tb-plot.cfg") << e.source;
}

}  // namespace
}  // namespace tb
