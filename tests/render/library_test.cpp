/*
 * Runs the library machine inside a whole renderer: short record sources are assembled, a library
 * is loaded, a plot calls its subroutines, and the resulting polylines, texts and messages are
 * compared. A numeric record is written as a command, a count and its items; a negative count
 * means that the items are pairs of mode and value, worked out when the record runs. Loading has
 * to come first, and pushed arguments wait on the stack for the next call, so the order of records
 * in a source matters. The later tests cover refused libraries and then run the installed ones
 * through their subroutines.
 */
#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render_test_support.hpp"

namespace tb::render {
namespace {

using testing::MiniPlot;
using testing::Seen;

// The whole message must match, including its closing newline; part of a text is not enough.
bool has_message(const MiniPlot& p, const std::string& text) {
    for (const std::string& m : p.host.messages)
        if (m == text) return true;
    return false;
}

// Polyline records serve as markers: the arguments they arrived with.
std::vector<std::vector<int32_t>> markers(const MiniPlot& p) {
    // The order is that of drawing, so a test can read from it which records ran and in what
    // sequence.
    std::vector<std::vector<int32_t>> v;
    for (const Seen& s : p.of(dad::kPolyline)) v.push_back(s.args);
    return v;
}

// 8 subroutines, 8 texts, 8 labels, 8 registers, a stack of 64 items.
const char* kHeader = "31 6 4000 256 8 8 8 8\n";

// Each test gets a fresh plot and so a machine with no library, an empty stack and no messages.
class LibraryTest : public ::testing::Test {
protected:
    // The body holds only the definitions; the header goes before it and the page end record after
    // it, without which a library is refused. The assertion leaves only this helper when it fails,
    // not the calling test.
    void load(const std::string& body) { ASSERT_TRUE(plot.load_library(kHeader + body + "29 1 1\n")); }
    LibraryMachine& lib() { return plot.renderer.library(); }
    MiniPlot plot;
};

// Modes 0 to 2 give the value itself, a local register (a pushed argument, counted from 1) and a
// global register. Modes 3 to 5 add the x origin of the call to these, modes 6 to 8 the y origin.
// Modes 9 to 11 take the number of the local register from a global one, plain, with x and with y.
TEST_F(LibraryTest, ComputedArgumentsInEveryMode) {
    load("32 1 0\n"
         "1 -24 0 5 1 1 2 2 3 5 4 2 5 2 6 5 7 3 8 2 9 3 10 3 11 3\n"
         "34 0\n");
    // With the origin at 100, 200, mode 4 on local 2 gives 100 + 20 = 120 and mode 7 on local 3
    // gives 200 + 30 = 230. Global 3 holds 2, so mode 11 finds local 2 and gives 200 + 20 = 220.
    plot.run("39 2 2 7\n39 2 3 2\n35 3 10 20 30\n33 3 0 100 200\n29 1 1\n");
    EXPECT_EQ(markers(plot), (std::vector<std::vector<int32_t>>{
                                 {5, 10, 7, 105, 120, 107, 205, 230, 207, 20, 120, 220}}));
    EXPECT_EQ(lib().depth(), 0);
    EXPECT_EQ(lib().stack_size(), 0u);  // back to where it was before the pushes
    EXPECT_TRUE(plot.host.messages.empty());
}

TEST_F(LibraryTest, TextArgumentsLiveUntilTheCallReturns) {
    load("32 1 1\n"
         "2 3 10 20 0\n"                  // length 0: text table entry 0
         "2 -6 0 10 0 20 1 2\n"           // length from the second argument
         "34 0\n");
    // Both texts are stored before the call and drawn inside it. The text record after the call
    // also asks for entry 0, which the return has freed, so it draws an empty text and leaves a
    // message.
    plot.run("36 1 4 \"ABC\\x00\"\n36 1 3 \"CD\\x00\"\n33 3 1 0 0\n2 3 0 0 0\n29 1 1\n");
    EXPECT_EQ(plot.drawn_texts, (std::vector<std::string>{"ABC", "CD", ""}));
    EXPECT_EQ(lib().text_count(), 0u);
    EXPECT_TRUE(has_message(plot, "Library text table entry 0 is not defined: nothing drawn\n"));
}

// Subroutine 2 marks its origin, calls subroutine 3 at its own origin plus 1000 and marks again.
// The third marker is back at 10, 20 only if the return restores the caller's origin.
TEST_F(LibraryTest, NestedCallsKeepEachLevelsOrigin) {
    load("32 1 2\n"
         "1 -4 3 0 6 0\n"
         "33 -6 0 3 3 1000 6 1000\n"
         "1 -4 3 0 6 0\n"
         "34 0\n"
         "32 1 3\n"
         "1 -4 3 0 6 0\n"
         "34 0\n");
    // The last polyline stands in the plot file and has plain coordinates, so it shows that
    // reading continues there after the outer return.
    plot.run("33 3 2 10 20\n1 2 0 0\n29 1 1\n");
    EXPECT_EQ(markers(plot), (std::vector<std::vector<int32_t>>{{10, 20}, {1010, 1020}, {10, 20}, {0, 0}}));
}

// A taken jump skips the polyline 0, 0 and the return after it, and draws 1, 1 instead. Each call
// therefore leaves exactly one marker, whose first value tells which way it went.
TEST_F(LibraryTest, JumpIfConditions) {
    // Subroutine 0 jumps to label 4 when arguments 2 and 3 compare as argument 1 says.
    load("32 1 0\n"
         "37 -8 1 1 0 4 1 2 1 3\n"
         "1 2 0 0\n"
         "34 0\n"
         "45 1 4\n"
         "1 2 1 1\n"
         "34 0\n");
    struct Case {
        int32_t condition, a, b;
        bool jumps;
    };
    // Condition 0 jumps when a equals b, 1 when a >= b, 2 when a > b, 3 when they differ, -1 when
    // a <= b and -2 when a < b. The values 7 and -3 are no conditions and do not jump. INT_MIN - 1
    // wraps to INT_MAX, which is positive, so condition 2 jumps in the last case.
    std::vector<Case> cases = {{0, 5, 5, true},  {0, 5, 4, false},  {1, 5, 5, true},   {1, 4, 5, false},
                               {2, 5, 5, false}, {2, 6, 5, true},   {3, 5, 5, false},  {3, 5, 6, true},
                               {-1, 5, 5, true}, {-1, 6, 5, false}, {-2, 4, 5, true},  {-2, 5, 5, false},
                               {7, 0, 1, false}, {-3, 0, 0, false}, {2, INT_MIN, 1, true}};  // the difference wraps
    std::string source;
    for (const Case& c : cases)
        source += "35 3 " + std::to_string(c.condition) + " " + std::to_string(c.a) + " " + std::to_string(c.b) +
                  "\n33 3 0 0 0\n";
    plot.run(source + "29 1 1\n");
    std::vector<std::vector<int32_t>> m = markers(plot);
    // This must hold before the loop, which indexes the markers by case.
    ASSERT_EQ(m.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(m[i][0] == 1, cases[i].jumps) << cases[i].condition << " " << cases[i].a << " " << cases[i].b;
}

// The condition holds (5 >= 5) and label 4 is defined, yet the polyline after the jump is still
// drawn: labels are places in the library, and the plot file is read straight on.
TEST_F(LibraryTest, JumpIfInThePlotFileChangesNothing) {
    load("45 1 4\n32 1 0\n34 0\n");
    plot.run("37 4 1 4 5 5\n1 2 1 1\n29 1 1\n");
    EXPECT_EQ(markers(plot).size(), 1u);
}

TEST_F(LibraryTest, RegisterArithmeticWrapsAndTruncates) {
    load("");
    // Records 39 to 43 set, add, subtract, multiply and divide. The first line reaches -24 / 5,
    // which is cut towards zero to -4, not rounded to -5.
    plot.run("39 2 0 7\n40 2 0 5\n41 2 0 20\n42 2 0 3\n43 2 0 5\n"  // ((7 + 5 - 20) * 3) / 5 = -4
             "39 2 1 -2147483648\n43 2 1 -1\n"
             "39 2 2 2147483647\n40 2 2 1\n"
             "39 2 3 65536\n42 2 3 65536\n"
             "39 -4 0 4 2 0\n"  // computed: register 4 = register 0
             "29 1 1\n");
    // INT_MIN / -1 and INT_MAX + 1 both wrap to INT_MIN, and 65536 * 65536 is 2^32, of which the
    // low 32 bits are 0.
    auto r = lib().registers();
    EXPECT_EQ(std::vector<int32_t>(r.begin(), r.begin() + 5),
              (std::vector<int32_t>{-4, INT_MIN, INT_MIN, 0, -4}));
}

// A refused register record leaves the register as it was, while a refused argument counts as 0
// and its record is still drawn with its full number of items.
TEST_F(LibraryTest, RefusedRegisterRecordsAndArguments) {
    load("32 1 0\n"
         "1 -8 1 40 2 99 12 5 11 0\n"  // local 40 and global 99 do not exist, mode 12 is none
         "34 0\n");
    // The header allows registers 0 to 7, so 8 and -1 lie just outside. Register 0 must keep its 9
    // through the division by zero, because the mode 11 argument uses it as an index later.
    plot.run("39 2 0 9\n43 2 0 0\n39 2 8 1\n40 2 -1 1\n33 3 0 0 0\n1 2 7 7\n29 1 1\n");
    EXPECT_EQ(lib().registers()[0], 9);
    EXPECT_EQ(plot.host.messages, (std::vector<std::string>{
                                      "Library register 0: division by zero ignored\n",
                                      "Library register 8 out of range: record ignored\n",
                                      "Library register -1 out of range: record ignored\n",
                                      "Library local register 40 is not on the stack: 0 used\n",
                                      "Library global register 99 out of range: 0 used\n",
                                      "Library argument mode 12 unknown: 0 used\n",
                                      "Library local register 9 is not on the stack: 0 used\n",
                                  }));
    // Mode 11 reads the local register that global register 0 names: 9, absent.
    EXPECT_EQ(markers(plot), (std::vector<std::vector<int32_t>>{{0, 0, 0, 0}, {7, 7}}));
}

TEST_F(LibraryTest, RefusedCallsLeaveThePlotGoingOn) {
    load("32 1 0\n1 2 1 1\n34 0\n");
    // 70 values are more than the 64 items of the stack, even when it is empty.
    std::string pushes = "35 70";
    for (int i = 0; i < 70; ++i) pushes += " 1";
    // A refused push also spoils the call it was meant for: running the subroutine with some
    // arguments absent would draw something wrong. That call uses up the refusal, so the later
    // call to subroutine 0 works again.
    plot.run("35 2 1 2\n33 3 6 0 0\n"     // undefined subroutine: its arguments go too
             "33 3 99 0 0\n33 3 -1 0 0\n" +
             pushes + "\n33 3 0 0 0\n"      // more than the stack holds
             "34 0\n"                       // nothing to return from
             "33 3 0 0 0\n"                 // a good call still works
             "1 2 2 2\n29 1 1\n");
    EXPECT_EQ(plot.host.messages, (std::vector<std::string>{
                                      "Library call of undefined subroutine 6 ignored\n",
                                      "Library call of undefined subroutine 99 ignored\n",
                                      "Library call of undefined subroutine -1 ignored\n",
                                      "Library stack overflow: pushed values refused\n",
                                      "Library call of subroutine 0 ignored: an argument was refused\n",
                                      "Library return outside a subroutine ignored\n",
                                  }));
    // Only the last call and the polyline in the plot file draw; none of the refused calls reaches
    // the subroutine.
    EXPECT_EQ(markers(plot), (std::vector<std::vector<int32_t>>{{1, 1}, {2, 2}}));
    EXPECT_EQ(lib().stack_size(), 0u);
    EXPECT_EQ(lib().depth(), 0);
}

TEST_F(LibraryTest, EndlessRecursionStopsAtTheStack) {
    // The subroutine calls itself before it draws, so nothing appears until a call is refused and
    // the levels return one by one.
    load("32 1 5\n33 3 5 0 0\n1 2 9 9\n34 0\n");
    plot.run("33 3 5 0 0\n1 2 0 0\n29 1 1\n");
    // 64 stack items hold ten call frames of six.
    EXPECT_EQ(markers(plot).size(), 11u);
    // Ten frames take 60 items and the 4 left are too few for another. The refused call is
    // skipped, each of the ten levels draws its marker and returns, and the plot file adds one
    // more, which makes 11.
    EXPECT_EQ(plot.host.messages, (std::vector<std::string>{"Library stack overflow: call of subroutine 5 ignored\n"}));
    EXPECT_EQ(lib().depth(), 0);
    EXPECT_EQ(lib().stack_size(), 0u);
}

// The table has 8 entries, so the ninth text is refused and the call with it. The refused call
// still frees the eight stored texts; otherwise the text U would find no room.
TEST_F(LibraryTest, FullTextTableRefusesTheCall) {
    load("32 1 0\n1 2 1 1\n34 0\n");
    std::string texts;
    for (int i = 0; i < 9; ++i) texts += "36 1 2 \"T\\x00\"\n";
    plot.run(texts + "33 3 0 0 0\n36 1 2 \"U\\x00\"\n33 3 0 0 0\n29 1 1\n");
    EXPECT_EQ(plot.host.messages, (std::vector<std::string>{
                                      "Library text table full: text argument refused\n",
                                      "Library call of subroutine 0 ignored: an argument was refused\n",
                                  }));
    EXPECT_EQ(markers(plot).size(), 1u);  // the second call, once the table was free again
    EXPECT_EQ(lib().text_count(), 0u);
}

TEST_F(LibraryTest, JumpToUndefinedLabelReadsOn) {
    // Label 7 is within the header's range of 0 to 7 but no record defines it. The condition is
    // met (1 equals 1), so only the absent label stops the jump.
    load("32 1 0\n37 4 0 7 1 1\n1 2 1 1\n34 0\n");
    plot.run("33 3 0 0 0\n29 1 1\n");
    EXPECT_EQ(plot.host.messages, (std::vector<std::string>{"Library jump to undefined label 7 ignored\n"}));
    EXPECT_EQ(markers(plot).size(), 1u);
}

TEST_F(LibraryTest, PageResetReturnsToThePlotFile) {
    load("32 1 0\n1 2 1 1\n34 0\n");
    bool back_to_file = false;
    // The host is told where to read next: a memory source means the library, null means the plot
    // file.
    plot.host.on_source = [&](dad::ByteSource* memory) { back_to_file = memory == nullptr; };
    // The machine is driven directly here, since a plot that is run would return from the
    // subroutine before it could be reset halfway.
    lib().push(std::vector<int32_t>{5});
    lib().call(0, 0, 0);
    EXPECT_EQ(lib().depth(), 1);
    EXPECT_FALSE(back_to_file);
    // The reset must drop the open call and its arguments as well as switch the source, or the
    // next page would start with them on the stack.
    plot.renderer.reset();
    EXPECT_TRUE(back_to_file);
    EXPECT_EQ(lib().depth(), 0);
    EXPECT_EQ(lib().stack_size(), 0u);
}

TEST(LibraryWithout, CallsAreRefusedWithoutALibrary) {
    MiniPlot plot;
    plot.run("35 1 4\n33 3 0 0 0\n1 2 1 1\n29 1 1\n");
    EXPECT_EQ(plot.host.messages,
              (std::vector<std::string>{"Library call of subroutine 0 ignored: no library is loaded\n"}));
    EXPECT_EQ(markers(plot).size(), 1u);
}

// A refused library is reported by messages and leaves the machine unloaded, so that the plot can
// still be drawn without it.
TEST(LibraryLoad, RefusedLibrariesLeaveNoLibrary) {
    const std::vector<std::string> kRefused = {"Error reading library loadline\n", "Library failed to load\n"};
    struct Case {
        std::string source;
        std::string why;  // first message; the loadline cases give both of kRefused
    };
    // A record takes 4 bytes and 4 more for each item, so the polyline of four items needs 20 and
    // cannot fit in a data memory of 10. The negative stack size and the data size of 100000 are
    // refused from the header alone.
    std::vector<Case> cases = {
        {"31 5 100 100 1 1 1\n29 1 1\n", ""},  // only five header values
        {"1 4 0 0 1 1\n29 1 1\n", ""},
        {"", ""},
        {"31 6 10 100 1 1 1 1\n32 1 0\n1 4 0 0 1 1\n34 0\n29 1 1\n", "Library data memory too small for its records\n"},
        {"31 6 100 100 1 1 1 1\n32 1 0\n34 0\n", "Library file ends before its page end record\n"},
        {"31 6 100 -4 1 1 1 1\n29 1 1\n", "Library loadline asks for more than the library machine holds\n"},
        {"31 6 100000 100 1 1 1 1\n29 1 1\n", "Library loadline asks for more than the library machine holds\n"},
    };
    for (const Case& c : cases) {
        MiniPlot plot;
        std::string bytes = MiniPlot::assemble(c.source);
        // The result holds no value even though the library is refused, so success can only be
        // read from loaded().
        EXPECT_FALSE(plot.renderer.library().load_bytes(bytes).has_value());
        EXPECT_FALSE(plot.renderer.library().loaded()) << c.source;
        std::vector<std::string> expected = c.why.empty() ? kRefused
                                                          : std::vector<std::string>{c.why, "Library failed to load\n"};
        EXPECT_EQ(plot.host.messages, expected) << c.source;
    }
    // A record longer than a reader holds.
    MiniPlot plot;
    std::string bytes = MiniPlot::assemble("31 6 100 100 1 1 1 1\n");
    // The four bytes are command 1 and count 500 (0x01F4), low byte first. No items need to
    // follow, as the count itself is refused.
    bytes += std::string("\x01\x00\xf4\x01", 4);  // polyline with 500 items
    plot.renderer.library().load_bytes(bytes);
    ASSERT_EQ(plot.host.messages.size(), 2u);
    // The header record takes 4 + 6 * 4 = 28 bytes, so the damaged one starts at byte 28. Only the
    // start of the message is compared.
    EXPECT_EQ(plot.host.messages[0].rfind("Library file damaged: record at byte 28:", 0), 0u) << plot.host.messages[0];
}

TEST(LibraryLoad, DefinitionsOutOfRangeAreDropped) {
    MiniPlot plot;
    // The header allows subroutines 0 and 1 and labels 0 to 2, so subroutine 5 and label 3 are
    // dropped while the rest of the library still loads.
    ASSERT_TRUE(plot.load_library("31 6 400 100 2 1 3 1\n32 1 5\n45 1 3\n32 1 1\n45 1 2\n34 0\n29 1 1\n"));
    EXPECT_EQ(plot.host.messages, (std::vector<std::string>{"Library subroutine 5 is out of range: not defined\n",
                                                            "Library label 3 is out of range: not defined\n"}));
    LibraryMachine& lib = plot.renderer.library();
    // Definition records take no room in the data: subroutine 1 and label 2 both point at the
    // return record, at address 0. An undefined number gives -1, so 0 is a valid address.
    EXPECT_EQ(lib.subroutine_address(1), 0);
    EXPECT_EQ(lib.label_address(2), 0);
    EXPECT_EQ(lib.subroutine_address(0), -1);
    EXPECT_EQ(lib.data().size(), 4u + 8u);  // the return and the page end
    // Loading again while loaded changes nothing.
    EXPECT_FALSE(lib.load_bytes(MiniPlot::assemble("31 6 0 0 0 0 0 0\n29 1 1\n")).has_value());
    EXPECT_EQ(lib.header().subroutines, 2);
}

// The libraries we ship, run through their subroutines.
class ShippedLibrary : public ::testing::TestWithParam<const char*> {
protected:
    // A fatal failure here keeps the test body from running, so the body can rely on a loaded
    // library and an empty message list.
    void SetUp() override {
        std::ifstream in(std::string(TB_DIST_DIR) + "/" + GetParam(), std::ios::binary);
        ASSERT_TRUE(in) << GetParam();
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(plot.renderer.library().load_bytes(bytes).has_value());
        ASSERT_TRUE(plot.renderer.library().loaded());
        ASSERT_TRUE(plot.host.messages.empty());
    }
    MiniPlot plot;
};

TEST_P(ShippedLibrary, SubroutinesDrawWhatTheyPromise) {
    LibraryMachine& lib = plot.renderer.library();
    for (int n = 0; n <= 6; ++n) EXPECT_GE(lib.subroutine_address(n), 0) << n;
    // Each call is preceded by its own arguments, sizes first and then the text where there is
    // one. Any value left over would shift the arguments of the next call.
    plot.run("35 2 400 200\n36 1 7 \"Design\\x00\"\n33 3 0 1000 1000\n"  // box with text
             "35 2 400 200\n36 1 5 \"Test\\x00\"\n33 3 4 2000 1000\n"    // network node (nested box)
             "35 3 3 50 20\n33 3 6 500 500\n"                            // three tick marks
             "35 2 3 40\n33 3 1 100 100\n"                               // arrowhead pointing down
             "35 2 300 40\n33 3 5 0 0\n"                                 // arrow
             "29 1 1\n");
    EXPECT_TRUE(plot.host.messages.empty()) << plot.host.messages.front();
    EXPECT_EQ(plot.drawn_texts, (std::vector<std::string>{"Design", "Test"}));
    std::vector<Seen> rects = plot.of(dad::kRectangle);
    ASSERT_EQ(rects.size(), 3u);
    // The box runs from its origin by the pushed 400 by 200. The node draws a frame 10 units
    // larger on each side, then calls the box for the inner rectangle.
    EXPECT_EQ(rects[0].args, (std::vector<int32_t>{1000, 1000, 1400, 1200}));
    EXPECT_EQ(rects[1].args, (std::vector<int32_t>{1990, 990, 2410, 1210}));
    EXPECT_EQ(rects[2].args, (std::vector<int32_t>{2000, 1000, 2400, 1200}));
    EXPECT_EQ(plot.renderer.text().attributes().height, 100);  // half the box
    std::vector<std::vector<int32_t>> lines = markers(plot);
    ASSERT_EQ(lines.size(), 6u);
    // Three ticks of length 20 stand 50 apart, at x 500, 550 and 600.
    EXPECT_EQ(lines[0], (std::vector<int32_t>{500, 500, 500, 520}));
    EXPECT_EQ(lines[2], (std::vector<int32_t>{600, 500, 600, 520}));
    // The head is a closed outline that starts and ends at its tip: with size 40 the base lies 40
    // behind the tip and reaches 20 to either side. The y axis runs down the page, so a head
    // pointing down has its base at the smaller y.
    EXPECT_EQ(lines[3], (std::vector<int32_t>{100, 100, 80, 60, 120, 60, 100, 100}));
    EXPECT_EQ(lines[4], (std::vector<int32_t>{0, 0, 300, 0}));
    EXPECT_EQ(lines[5], (std::vector<int32_t>{300, 0, 260, -20, 260, 20, 300, 0}));
    // One filled area for each of the two arrowheads.
    EXPECT_EQ(plot.of(dad::kAreaStart).size(), 2u);
    EXPECT_EQ(lib.depth(), 0);
    EXPECT_EQ(lib.stack_size(), 0u);
    EXPECT_EQ(lib.text_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Render, ShippedLibrary, ::testing::Values("tb-plot.lib", "tb-plot.882"));

}  // namespace
}  // namespace tb::render
