// tb-setup driven by piped answers: the dialogue, the files installed for each
// choice, and what happens when the target or the distribution disk fails.
#include <algorithm>

#include "setup_fixture.hpp"

namespace tb::test {
namespace {

// Ends in a blank because the tests append the disk's path, a slash and a newline. The
// unreadable-disk test expects this text ahead of its error, so the banner is printed before the
// disk is checked.
const char kBanner[] =
    "\n\nTAMBRIX PLOT Version 2.2 Installation Program.\n"
    "Copies the TAMBRIX PLOT programs and data files into a\n"
    "directory of your choice, from the distribution disk ";

// Two prompts stand back to back with no newline after the first arrow: the answers come from
// redirected input, so no typed line end shows up in the captured output.
const char kTargetQuestions[] =
    "\nPlease enter the drive letter (e.g. C) on which TAMBRIX\n"
    "PLOT is to be stored.\n\n"
    "Enter drive letter ----> "
    "\nPlease enter the name of the directory (omit the drive\n"
    "specification) in which TAMBRIX PLOT is to be stored\n"
    "(e.g. TB-PLOT or TAMBRIX\\PLOT).\n\n"
    "Enter directory name ----> ";

// The order of these questions fixes the order of the last three answers in the scripts below:
// host release, LAN, character set.
const char kVariantQuestions[] =
    "\nAre you using TAMBRIX PLOT with TAMBRIX 8800\n"
    "Version 8.8.2. or later ?\n\n"
    "Version 8.8.2 or later (y/n) ? "
    "\nAre you installing TAMBRIX PLOT on the fileserver\n"
    "of a Local Area Network (LAN) ?\n\n"
    "LAN fileserver Installation (y/n) ? "
    "\nDo you wish to use the Danish/Norwegian\n"
    "character set ?\n\n"
    "Danish/Norwegian character set (y/n) ? ";

// The target is shown as the translated host path, not as typed: the answers "c" and "PLOT" give
// the path of the drive directory followed by /PLOT. Checking this text therefore also checks the
// translation.
std::string confirmation(const std::string& target) {
    return "\n\nRequired TAMBRIX PLOT storage directory is :\n\n      " + target + "\n\nIs this correct (y/n) ? ";
}

// Expected just after the confirmation when the target does not exist yet. A script for a new
// directory thus needs one more "y" than a script for an existing one.
std::string creation(const std::string& target) {
    return "\nRequested directory does not exist. Do you wish\nto create it ?\n\nCreate new directory " + target +
           " (y/n) ? ";
}

// Names the target twice, so both places have to carry the translated path.
std::string completion(const std::string& target) {
    return "\n\nTAMBRIX PLOT installation is now complete. Please add\n"
           "the directory " + target + " to your PATH (see DOS manual), if it is\n"
           "not already referenced. TAMBRIX 1100 Version 3.1.5 users\n"
           "should also now copy the file hostlink from " + target + " to their\n"
           "TAMBRIX working directory (to facilitate use of the *PLOT\n"
           "command).\n";
}

const std::vector<std::string> kDefaultTree = {
    "calcomp",     "calcomp.exa", "dadtool",     "demoplot.tbx", "hostlink",    "longaxis.cfg", "tb-doc.exa",
    "tb-export",   "tb-hpgl.exa", "tb-plot",     "tb-plot.cfg",  "tb-plot.dat", "tb-plot.fnt",  "tb-plot.lib",
    "tb-prpl.cfg", "tb-prpl.exa", "tb-rude",     "tb-vaze",      "zavi2dad"};

// The answers in order: drive, directory, path correct, create it, then "n" to the three variant
// questions. "cdrive" counts as drive C by its first letter, and the leading backslash of "\PLOTS"
// adds nothing to the path.
TEST_F(SetupTest, FullDialogueCreatesTheDirectoryAndInstallsTheDisk) {
    make_disk();
    const SetupRun r = run("cdrive\n\\PLOTS\ny\ny\nn\nn\nn\n");
    const std::string target = (drive_ / "PLOTS").string();
    // Compares the complete output, and run() puts standard error into the same pipe, so one stray
    // warning or a changed order of questions fails here.
    EXPECT_EQ(r.out, kBanner + disk_.string() + "/\n" + kTargetQuestions + confirmation(target) +
                         creation(target) + kVariantQuestions + completion(target));
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(listing(target), kDefaultTree);
    // Each file on the disk has its own contents, so a file copied under another one's name is
    // noticed.
    for (const std::string& name : kDefaultTree) {
        EXPECT_EQ(read_file(target + "/" + name), read_file(disk_ / name)) << name;
    }
    for (const char* program : {"tb-plot", "tb-rude", "tb-vaze", "hostlink", "tb-export", "zavi2dad", "dadtool"}) {
        EXPECT_TRUE(executable(target + "/" + program)) << program;
    }
    // The execute bit has to follow the source file: tb-plot.dat is 0644 on the disk and must not
    // gain it.
    EXPECT_FALSE(executable(target + "/tb-plot.dat"));
}

TEST_F(SetupTest, ChoicesPickTheFontTheLibraryAndThePlotterTable) {
    make_disk();
    struct Case {
        // Blanks separate answers just as line ends do, so a whole script fits on one line.
        const char* answers;  // host release, LAN, character set
        const char* font_from;
        const char* library_from;
        bool table;
    };
    // The first row is the default, the next three change one answer each, and the last changes
    // all three and also shows that whole words in any mix of case are accepted.
    const Case cases[] = {
        {"n n n", "tb-plot.fnt", "tb-plot.lib", true},
        {"y n n", "tb-plot.fnt", "tb-plot.882", true},
        {"n y n", "tb-plot.fnt", "tb-plot.lib", false},
        {"n n y", "tb-plot.nor", "tb-plot.lib", true},
        {"Yes YES yes", "tb-plot.nor", "tb-plot.882", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh directory for each case, T1 to T5. Sharing one would let a tb-plot.cfg from an
        // earlier case survive and spoil the check that a LAN installation has none.
        const std::string dir = "T" + std::to_string(++n);
        const SetupRun r = run("c " + dir + " y y " + c.answers + "\n");
        SCOPED_TRACE(c.answers);
        EXPECT_EQ(r.status, 0) << r.out;
        const fs::path target = drive_ / dir;
        EXPECT_EQ(read_file(target / "tb-plot.fnt"), read_file(disk_ / c.font_from));
        EXPECT_EQ(read_file(target / "tb-plot.lib"), read_file(disk_ / c.library_from));
        EXPECT_EQ(fs::exists(target / "tb-plot.cfg"), c.table);
        // The variants replace the standard font and library under the standard names; their own
        // names must not turn up beside them.
        EXPECT_FALSE(fs::exists(target / "tb-plot.nor"));
        EXPECT_FALSE(fs::exists(target / "tb-plot.882"));
    }
}

// Three files stand for three rules: the plotter table is kept if present, a program is replaced,
// and a file unknown to the installer is left alone.
TEST_F(SetupTest, ReinstallKeepsTheConfiguredPlottersAndReplacesTheRest) {
    make_disk();
    const fs::path target = drive_ / "PLOT";
    fs::create_directories(target);
    spit(target / "tb-plot.cfg", "configured plotters\n");
    spit(target / "tb-plot", "old program\n");
    spit(target / "own.txt", "the user's\n");
    // One "y" confirms the path. The directory exists, so no creation question follows and the
    // three "n" go straight to the variant questions.
    const SetupRun r = run("c PLOT y n n n\n");
    EXPECT_EQ(r.status, 0) << r.out;
    // An existing directory is not offered for creation.
    EXPECT_EQ(r.out.find("Requested directory does not exist"), std::string::npos);
    EXPECT_EQ(read_file(target / "tb-plot.cfg"), "configured plotters\n");
    EXPECT_EQ(read_file(target / "tb-plot"), read_file(disk_ / "tb-plot"));
    // The old tb-plot was written with mode 0644, so this shows that replacing a file also renews
    // its permissions, not just its contents.
    EXPECT_TRUE(executable(target / "tb-plot"));
    EXPECT_EQ(read_file(target / "own.txt"), "the user's\n");
}

TEST_F(SetupTest, AnswersAreMappedAndUnusableOnesAskedAgain) {
    make_disk();
    // D leads to a real directory, while E has a setting whose directory is never made. That
    // separates "set but unusable" from "not set", which drive H covers.
    env_["TB_DRIVE_D"] = (root_ / "d").string();
    fs::create_directories(root_ / "d");
    env_["TB_DRIVE_E"] = (root_ / "nowhere").string();
    // A digit, a drive that is not there, a drive in the directory answer, a
    // climb out of the drive; then "n" to the confirmation asks both again.
    const SetupRun r = run("1 e d c:\\X ..\\up \\\\TAMBRIX\\\\PLOT\\ n\nh PLOT y y n n n\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\nThe drive must be given as a letter from A to Z.\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nDrive E is not available: " + (root_ / "nowhere").string() + " is not a directory.\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\nPlease give the directory name without the drive letter.\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nThe directory name must not contain \"..\".\n"), std::string::npos);
    EXPECT_NE(r.out.find(confirmation((root_ / "d/TAMBRIX/PLOT").string())), std::string::npos);
    // Drive H has no setting of its own: the home directory.
    EXPECT_NE(r.out.find(confirmation((home_ / "PLOT").string())), std::string::npos);
    EXPECT_EQ(listing(home_ / "PLOT"), kDefaultTree);
    // The "n" came at the confirmation, before the creation step, so the rejected path must have
    // left nothing on drive D.
    EXPECT_FALSE(fs::exists(root_ / "d/TAMBRIX"));
    EXPECT_FALSE(fs::exists(root_ / "up"));
}

// No disk files are needed, as copying is never reached. Q is refused and asked again, "c PLOT" is
// accepted, and "n" brings the drive question back. The answers then run out, which gives status
// 1.
TEST_F(SetupTest, DriveWithoutADirectoryIsRefused) {
    env_.erase("HOME");
    const SetupRun r = run("q c PLOT n");
    EXPECT_NE(r.out.find("\nDrive Q is not available: set TB_DRIVE_Q (or HOME) to its directory.\n"),
              std::string::npos);
    EXPECT_EQ(r.status, 1);
}

// Two endings with different status: declining the creation is the user's choice and gives 0,
// while a creation that fails gives 1.
TEST_F(SetupTest, RefusedOrFailedCreationEndsTheProgram) {
    make_disk();
    SetupRun r = run("c NEW y n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.ends_with(creation((drive_ / "NEW").string()) +
                                "\n\nCreation permission denied.\nProgram returning to DOS\n\n"));
    EXPECT_FALSE(fs::exists(drive_ / "NEW"));

    // A plain file where a parent directory is needed makes the creation fail for root too, which
    // removed permissions would not do.
    spit(drive_ / "FILE", "a file, not a directory\n");
    r = run("c FILE\\SUB y y");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with("\n\nError creating directory " + (drive_ / "FILE/SUB").string() +
                                "\nProgram aborted - returning to DOS.\n\n"))
        << r.out;
}

TEST_F(SetupTest, EndOfAnswersAbandonsTheInstallation) {
    make_disk();
    // The fifth answer settles the host release, so input ends at the LAN question, after the
    // directory was created.
    const SetupRun r = run("c PLOT y y n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with("\n\nNo more answers - installation abandoned.\n\n")) << r.out;
    // listing() throws for a missing directory, so this line checks two things: PLOT was created,
    // and no file is copied before the last question is answered.
    EXPECT_TRUE(listing(drive_ / "PLOT").empty());
}

TEST_F(SetupTest, MissingFilesAreNamedAndMissingProgramsFailTheInstallation) {
    make_disk();
    // The first two names belong to one plan entry, tb-prpl.*, so their absence is reported once,
    // for the pattern. The tb-prplx.cfg still on the disk must not count as a match.
    for (const char* name : {"tb-prpl.cfg", "tb-prpl.exa", "longaxis.cfg", "tb-plot.cfg"}) fs::remove(disk_ / name);
    SetupRun r = run("c A y y n n n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\nNo files tb-prpl.* on the distribution disk - none installed.\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nFile longaxis.cfg is not on the distribution disk - not installed.\n"),
              std::string::npos);
    EXPECT_NE(r.out.find(completion((drive_ / "A").string())), std::string::npos);

    // The four files removed above are still absent, yet the count expected below is 1: a missing
    // program fails the installation, whereas those files are merely reported.
    fs::remove(disk_ / "tb-vaze");
    r = run("c B y y n n n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\nFile tb-vaze is missing from the distribution disk.\n"), std::string::npos);
    EXPECT_EQ(r.out.find("installation is now complete"), std::string::npos);
    EXPECT_TRUE(r.out.ends_with("\n\nTAMBRIX PLOT installation is incomplete: 1 file(s) could not be installed in " +
                                (drive_ / "B").string() + "\n\n"));
    // The rest is installed all the same.
    EXPECT_EQ(read_file(drive_ / "B/tb-plot.lib"), read_file(disk_ / "tb-plot.lib"));
}

// One failing file must not stop the others from being tried, so the closing count has to equal
// the 19 files of the default tree.
TEST_F(SetupTest, TargetThatCannotBeWrittenFailsEveryFile) {
    make_disk();
    fs::path target = drive_ / "RO";
    std::string answers = "c RO y y n n n";
    if (::geteuid() == 0) {
        // Permissions do not stop root; nor does /proc stop anyone.
        env_["TB_DRIVE_C"] = "/proc";
        // The drive directory is now /proc, so the answer "self" becomes /proc/self, which exists
        // and takes no new files.
        target = "/proc/self";
        answers = "c self y y n n n";
    } else {
        fs::create_directories(target);
        // Read and search rights remain, so the directory can be examined but nothing created in
        // it. TearDown() gives the owner's rights back before deleting.
        fs::permissions(target, fs::perms(0555));
    }
    const SetupRun r = run(answers);
    EXPECT_EQ(r.status, 1);
    // tb-plot is the first file of the plan. The text stops at the colon because the reason behind
    // it differs between the two setups.
    EXPECT_NE(r.out.find("\nError copying cannot create " + target.string() + "/tb-plot: "), std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("installation is incomplete: " + std::to_string(kDefaultTree.size()) +
                                " file(s) could not be installed in " + target.string() + "\n\n"))
        << r.out;
}

TEST_F(SetupTest, NameTakenByADirectoryLeavesNoTemporaryFile) {
    make_disk();
    // The inner directory keeps tb-plot.dat from being empty, so it could not be removed as an
    // empty directory to make room for the file.
    fs::create_directories(drive_ / "P/tb-plot.dat/inside");
    const SetupRun r = run("c P y n n n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\nError copying cannot create " + (drive_ / "P/tb-plot.dat").string() + ": "),
              std::string::npos)
        << r.out;
    std::vector<std::string> expected = kDefaultTree;
    // The listing includes names that begin with a dot, so a temporary file left behind by the
    // failed copy would make it longer than expected.
    EXPECT_EQ(listing(drive_ / "P"), expected);  // tb-plot.dat is the directory; nothing else left over
}

// A FIFO met at a name is refused and stays; a link is followed to the
// file it names, as every writer does, and stays a link.
TEST_F(SetupTest, FifosAreRefusedAndLinksWrittenThrough) {
    make_disk();
    fs::create_directories(drive_ / "P");
    fs::create_directories(drive_ / "elsewhere");
    // Opening a FIFO for writing waits until someone reads it. An installer that did not check the
    // file type could hang here, and run() has no time limit.
    ASSERT_EQ(::mkfifo((drive_ / "P/tb-plot.dat").c_str(), 0644), 0);
    spit(drive_ / "elsewhere/real.exa", "mine\n");
    // A relative link is resolved from the directory that holds it, here P, hence the "..".
    fs::create_symlink("../elsewhere/real.exa", drive_ / "P/tb-hpgl.exa");
    const SetupRun r = run("c P y n n n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\nError copying " + (drive_ / "P/tb-plot.dat").string() + " is not a regular file"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::is_fifo(drive_ / "P/tb-plot.dat"));
    EXPECT_TRUE(fs::is_symlink(drive_ / "P/tb-hpgl.exa"));
    // The new contents must arrive in the file behind the link, replacing "mine".
    EXPECT_EQ(read_file(drive_ / "elsewhere/real.exa"), read_file(disk_ / "tb-hpgl.exa"));
    EXPECT_EQ(listing(drive_ / "P"), kDefaultTree);  // nothing left beside them
}

// What a killed earlier installer left under ".NAME.XXXXXX" is removed
// once it is old; a young one (an installer at work) and other names stay.
TEST_F(SetupTest, LeftoversOfKilledInstallersAreRemoved) {
    make_disk();
    const fs::path target = drive_ / "P";
    fs::create_directories(target);
    // One name for each condition: the first has six characters after the last dot and will be
    // made old, the second has six but stays young, the third has seven, and the fourth does not
    // carry the name of an installed file.
    for (const char* name : {".tb-plot.Ab12Cd", ".tb-plot.young1", ".tb-plot.Ab12Cd7", ".other.Ab12Cd"}) {
        spit(target / name, "left\n");
    }
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    // The young file is left out, so it keeps the time of its creation a moment ago. The other two
    // kept names are made old, so that their form alone must save them.
    for (const char* name : {".tb-plot.Ab12Cd", ".tb-plot.Ab12Cd7", ".other.Ab12Cd"}) {
        fs::last_write_time(target / name, old);
    }
    const SetupRun r = run("c P y n n n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(fs::exists(target / ".tb-plot.Ab12Cd"));
    for (const char* kept : {".tb-plot.young1", ".tb-plot.Ab12Cd7", ".other.Ab12Cd"}) {
        EXPECT_TRUE(fs::exists(target / kept)) << kept;
    }
}

TEST_F(SetupTest, UnreadableDistributionDiskIsRefusedBeforeAnyQuestion) {
    env_["TB_DIST"] = (root_ / "no-disk").string();
    const SetupRun r = run("c PLOT y y n n n");
    EXPECT_EQ(r.status, 1);
    // Comparing the complete output proves that no prompt was printed, although a full set of
    // answers was waiting.
    EXPECT_EQ(r.out, kBanner + (root_ / "no-disk/").string() + "\n\nThe distribution disk " +
                         (root_ / "no-disk/").string() + " cannot be read.\n\n");
}

// From the built distribution directory, found as the directory tb-setup lies
// in: every file installed is the one of dist/, byte for byte.
TEST_F(SetupTest, InstallsTheBuiltDistribution) {
    // Without this setting the installer has to find the disk from its own location. run() passes
    // the bare name "tb-setup" as argv[0] and starts it in the scratch directory, so neither of
    // these leads to the distribution.
    env_.erase("TB_DIST");
    // Links are resolved here because the path is compared as text with the one the installer
    // prints.
    const fs::path dist = fs::canonical(TB_DIST_DIR);
    // The same letter answers the host release and the character set, while LAN stays "n". The two
    // rounds thus cover the standard font and library and then both replacements.
    for (const char* later : {"n", "y"}) {
        SCOPED_TRACE(later);
        const std::string dir = std::string("PLOT") + later;
        const SetupRun r = run("c " + dir + " y y " + later + " n " + later + "\n");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("from the distribution disk " + dist.string() + "/\n"), std::string::npos);
        const fs::path target = drive_ / dir;
        for (const std::string& name : listing(target)) {
            // Maps an installed name back to its source: in the "y" round tb-plot.fnt must equal
            // tb-plot.nor, and tb-plot.lib must equal tb-plot.882.
            std::string from = name;
            if (name == "tb-plot.fnt" && *later == 'y') from = "tb-plot.nor";
            if (name == "tb-plot.lib" && *later == 'y') from = "tb-plot.882";
            EXPECT_EQ(read_file(target / name), read_file(dist / from)) << name;
            EXPECT_EQ(executable(target / name), executable(dist / from)) << name;
        }
        // The loop above goes by what was installed and would pass on an empty directory, so the
        // important names are required one by one.
        for (const char* needed : {"tb-plot", "tb-rude", "tb-vaze", "hostlink", "tb-plot.dat", "tb-plot.fnt",
                                   "tb-plot.lib", "tb-hpgl.exa"}) {
            EXPECT_TRUE(fs::exists(target / needed)) << needed;
        }
        for (const char* tool : {"tb-export", "zavi2dad", "dadtool", "tb-doc.exa"}) {
            EXPECT_TRUE(fs::exists(target / tool)) << tool;
        }
        // The installer lies in the distribution directory as well but is not part of what it
        // installs.
        EXPECT_FALSE(fs::exists(target / "tb-setup"));
    }
}

}  // namespace
}  // namespace tb::test
