#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/exit_request.hpp"
#include "kit_fixture.hpp"
#include "winkit/command_window.hpp"

using namespace tb;
using Rows = std::vector<std::string>;

namespace {

// A command language of two commands: "ok" is carried out, "quit" ends the
// loop; everything else is rejected with the text "no!\n".
class LoopFixture : public test::KitFixture {
public:
    explicit LoopFixture(const std::string& keys) : KitFixture(keys) {
        end_of_keys();
        open_main_windows(kit(), windows, " B ", {"banner\n"}, 2);
    }
    bool run() {
        return run_command_loop(kit(), windows.command, 16, " Err ", wait, [this](const std::string& line) {
            lines.push_back(line);
            LineOutcome outcome;
            if (line != "ok" && line != "quit") outcome.error = "no!\n";
            outcome.quit = line == "quit";
            return outcome;
        });
    }
    // The screens at the waits whose top row shows the Error Window's title.
    std::vector<TextScreen> error_windows() const {
        std::vector<TextScreen> out;
        for (const TextScreen& s : waits)
            if (s.text(0, 0, 80).find(" Err ") != std::string::npos) out.push_back(s);
        return out;
    }

    MainWindows windows;
    std::vector<std::string> lines;
    std::vector<TextScreen> waits;
    InputWait wait = [this](const TextScreen& s) { waits.push_back(s); };
};

}  // namespace

TEST(CommandWindow, RejectedLineIsMarkedAsTypedAndExplained) {
    // The rejected line holds what the kit would read as markup.
    LoopFixture f("ok\nx\u00aby\u00bbz\n\nEnd\nmore\n");
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.lines, (std::vector<std::string>{"ok", "x\xaey\xafz", "End"}));
    EXPECT_NE(f.rows(0, 11, 80, 1)[0].find(" Main Command Window "), std::string::npos);

    const std::vector<TextScreen> errors = f.error_windows();
    // "End" is rejected too, and ends the loop all the same.
    ASSERT_EQ(errors.size(), 2u);
    const TextScreen& e = errors[0];
    // The command window's inner rows start on screen row 12; its first line is blank.
    EXPECT_EQ(e.text(1, 13, 10), " > ok     ");
    EXPECT_EQ(e.text(1, 14, 10), " > x«y»z  ");
    for (int col = 4; col < 9; ++col) EXPECT_EQ(cell_attr(e.at(col, 14)), 0x4F) << col;
    EXPECT_EQ(cell_attr(e.at(9, 14)), 0x1F);
    EXPECT_EQ(cell_attr(e.at(4, 13)), 0x1F);
    // The Error Window over the banner: the text, "  Command ignored", four
    // blank lines and the key prompt.
    EXPECT_EQ(e.text(1, 1, 10), "no!       ");
    EXPECT_EQ(e.text(1, 2, 20), "  Command ignored   ");
    EXPECT_EQ(e.text(1, 7, 34), "  Press any key to continue ..... ");
    EXPECT_EQ(cell_attr(e.at(5, 2)), 0x4F);
    // Closed again, with the next prompt below the marked line.
    EXPECT_EQ(f.rows(1, 15, 8, 1), (Rows{" > End  "}));
    EXPECT_EQ(cell_attr(f.screen().at(4, 15)), 0x4F);
    EXPECT_EQ(f.rows(1, 1, 8, 1), (Rows{"banner  "}));
}

TEST(CommandWindow, QuitAndAnEmptyLineEndTheLoop) {
    LoopFixture quit("quit\nok\n");
    EXPECT_TRUE(quit.run());
    EXPECT_EQ(quit.lines, (std::vector<std::string>{"quit"}));

    LoopFixture empty("\nok\n");
    EXPECT_FALSE(empty.run());
    EXPECT_TRUE(empty.lines.empty());
}

TEST(CommandWindow, AWindowThatCannotBeOpenedEndsTheProgram) {
    test::KitFixture f;
    MainWindows windows;
    windows.banner = f.open(0, 79, 0, 10);
    for (int i = 1; i < WindowKit::kMaxWindows; ++i) f.open(0, 9, 12, 14);
    try {
        open_or_leave(f.kit(), windows, 11, 24, 0x1F, 7);
        ADD_FAILURE() << "no exit";
    } catch (const ExitRequest& r) {
        EXPECT_EQ(r.status, 7);
    }
    EXPECT_EQ(windows.banner, nullptr);
    EXPECT_EQ(f.kit().depth(), WindowKit::kMaxWindows - 1);  // the banner closed, the others left
    EXPECT_EQ(f.output(), "Error 1 opening window\n");
}
